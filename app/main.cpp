// qimu: the forum client's command.
//   qimu [--port N] [--open]       the application, shown in the browser (the display)
//   qimu demo [--site HOST:PORT]   walks the engine's main road and prints each step
//   qimu --help | --version
// The demo starts the bundled sample site on a free loopback port unless --site names where
// the site's hosts are to be reached; either way URLs keep the site's own host names and the
// connections go there through the network layer's connect-to map.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>

#include "app/road/main_road.h"
#include "platform/foundation/app_context.h"
#include "platform/net/curl_transport.h"
#include "sample-site/forum_routes.h"
#include "sample-site/sample_site.h"

namespace {

// "HOST:PORT" sends every site host there; a text holding "::" is taken as a list of
// connect-to rules as they stand ("::127.0.0.1:8080", "bbs.example.com:80:127.0.0.1:8080").
std::vector<std::string> connectToFor(const std::string& site) {
  if (site.find("::") != std::string::npos || site.find(',') != std::string::npos) {
    return qimu::parseConnectToList(site);
  }
  return {"::" + site};
}

int runDemo(const std::string& site) {
  std::unique_ptr<qimu::sample::SampleSite> sample;
  std::string target = site;
  if (site.empty()) {
    sample = std::make_unique<qimu::sample::SampleSite>();
    qimu::sample::installForumRoutes(*sample);
    if (!sample->start()) {
      std::cerr << "qimu demo: cannot start the sample site on loopback\n";
      return 1;
    }
    target = "127.0.0.1:" + std::to_string(sample->port());
    std::cout << "qimu demo: sample site listening on " << target << "\n";
  }
  qimu::setConnectToEntries(connectToFor(target));
  std::cout << "qimu demo: the site's hosts are reached at " << target << "\n";

  qimu::MainRoad road;
  const bool ok = road.run(std::cout);
  std::cout.flush();
  if (sample) sample->stop();
  if (!ok) {
    std::cerr << "qimu demo: " << road.report().error << "\n";
    return 1;
  }
  std::cout << "qimu demo: the main road ran to its end\n";
  return 0;
}

// The application in the person's browser. The display (platform/display) serves whatever
// windows the application shows; the application shell, which launches the application and
// opens its first screen, is not built yet, so there is no screen to serve.
int runApplication(int port, bool openInBrowser) {
  (void)port;
  (void)openInBrowser;
  std::cerr << "qimu: the application shell (the application delegate that opens the first "
               "screen) is not built yet, so there is no screen to show in the browser.\n"
               "qimu: `qimu demo` walks the engine's main road against the sample site.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"qimu: a client of the forum site (headless)"};
  app.set_version_flag("--version", std::string("qimu ") + QIMU_VERSION);
  std::string site;
  app.add_option("--site", site,
                 "where the site's hosts are reached: HOST:PORT, or connect-to rules "
                 "(default for demo: a sample site started on a free loopback port)");
  int port = 0;
  bool openInBrowser = false;
  app.add_option("--port", port, "the display's port on 127.0.0.1 (default: a free port)")
      ->check(CLI::Range(0, 65535));
  app.add_flag("--open", openInBrowser, "also hand the display's address to the browser (xdg-open)");
  CLI::App* demo = app.add_subcommand(
      "demo", "walk the main road: board tree, a board's topic list, a thread to its last page");
  demo->fallthrough();
  CLI11_PARSE(app, argc, argv);

  // The run's application state: settings, user defaults, run loop, transport, stores ...
  qimu::AppContext context;

  if (demo->parsed()) return runDemo(site);
  return runApplication(port, openInBrowser);
}
