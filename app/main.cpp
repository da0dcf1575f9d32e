// qimu: the forum client's command.
//   qimu [--site HOST:PORT] [--port N] [--open] [--thread URL]
//                                  the application, shown in the browser (the display)
//   qimu demo [--site HOST:PORT]   walks the main road and prints each step
//   qimu --help | --version
// Without --site the bundled sample site is started on a free loopback port and used; either
// way URLs keep the site's own host names and the connections go there through the network
// layer's connect-to map.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "app/qimu_command.h"

int main(int argc, char** argv) {
  // Every piece of output reaches the terminal (or the pipe) when it is written, so that what
  // goes to stdout and stderr keeps its order and nothing waits in a buffer at the end.
  std::cout << std::unitbuf;
  qimu::QimuCommand command;
  CLI::App app{"qimu: a client of the forum site, shown in a browser on this machine"};
  app.set_version_flag("--version", std::string("qimu ") + QIMU_VERSION,
                       "print the version and exit");
  app.set_help_flag("-h,--help", "print this help and exit");
  const std::string siteHelp =
      "where the site's hosts are reached: HOST:PORT, or connect-to rules "
      "(default: the bundled sample site, started on a free loopback port)";
  app.add_option("--site", command.site, siteHelp);
  app.add_option("--port", command.port, "the display's port on 127.0.0.1 (default: a free port)")
      ->check(CLI::Range(0, 65535));
  app.add_flag("--open", command.openInBrowser,
               "also hand the display's address to the browser (xdg-open)");
  app.add_option("--thread", command.threadURL, "open this thread of the site in the reader");
  CLI::App* demo = app.add_subcommand(
      "demo", "walk the main road through the screens: the tabs, a board's topic list and its second "
      "page, a thread to its last page, and back");
  demo->set_help_flag("-h,--help", "print this help and exit");
  demo->add_option("--site", command.site, siteHelp);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();  // the subcommand's own help after "demo"
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "qimu: " << e.what() << " (qimu --help lists the options)\n";
    return 2;
  }
  command.demo = demo->parsed();
  return command.run(std::cout, std::cerr);
}
