#include "platform/display/display_runner.h"

#include <signal.h>

#include <memory>
#include <optional>
#include <string>
#include <ostream>

#include "platform/display/browser_opener.h"
#include "platform/display/browser_opening_page.h"
#include "platform/display/display_http_server.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/stop_signal_watch.h"

namespace qimu {

namespace {

// Starts the display, on the kept address when there is one; null (having said why) when it
// cannot start.
std::unique_ptr<DisplayServer> startDisplay(DisplayServer::Options options, std::ostream& err,
                                            const DisplayAddressStore* keptAddress) {
  auto kept = keptAddress ? keptAddress->load() : std::nullopt;
  const bool keptPort = kept && options.port == 0;
  if (kept) {
    options.token = kept->token;
    if (keptPort) options.port = kept->port;
  }
  std::string why;
  auto display = std::make_unique<DisplayServer>(options);
  if (!display->start(&why) && keptPort) {
    err << "qimu: the display's last port " << options.port << " is not free (" << why
        << "); an open page must be opened again at the new address\n";
    options.port = 0;
    display = std::make_unique<DisplayServer>(options);
    why.clear();
    display->start(&why);
  }
  if (!display->isRunning()) {
    const bool taken = why.find("in use") != std::string::npos;
    err << "qimu: cannot serve the display on 127.0.0.1"
        << (options.port ? ":" + std::to_string(options.port) : std::string()) << ": " << why
        << (taken ? " (another program listens on that port; choose another with --port, or "
                    "leave --port out for a free one)"
                  : "")
        << "\n";
    return nullptr;
  }
  if (keptAddress && !keptAddress->save({display->port(), display->token()}, &why)) {
    err << "qimu: the display's address is not kept for the next run: " << why << "\n";
  }
  return display;
}

}  // namespace

int runDisplayUntilStopped(const DisplayServer::Options& options, bool openBrowser,
                           std::ostream& out, std::ostream& err,
                           const DisplayAddressStore* keptAddress) {
  // Each connection of the display takes a file handle.
  raiseOpenFileLimit();
  std::unique_ptr<DisplayServer> started = startDisplay(options, err, keptAddress);
  if (!started) return 1;
  DisplayServer& display = *started;
  // What a qimu killed before it could remove its page for the browser left behind.
  BrowserOpeningPage::removeLeftOvers(BrowserOpeningPage::folderBase());
  std::unique_ptr<BrowserOpeningPage> openingPage;
  {
    // Caught from before the address is printed: whoever acts on that line (a person, a
    // script) may stop the program at once, and it still ends as a stop ends it. A closed
    // terminal (SIGHUP) ends it as Ctrl-C and a stop request do, so that what it keeps is
    // written.
    StopSignalWatch stopSignals(RunLoop::main(), {SIGINT, SIGTERM, SIGHUP});
    out << "qimu: the application is at " << display.address() << "\n"
        << "qimu: open it in a browser on this machine; Ctrl-C stops it" << std::endl;
    std::unique_ptr<BrowserOpener> opener;
    if (openBrowser) openingPage = BrowserOpeningPage::write(display, err);
    if (openingPage) {
      opener = BrowserOpener::start(openingPage->path(), [page = openingPage.get()] { return page->addressUsed(); }, err);
      if (!opener) openingPage.reset();
    }
    // The loop sleeps until there is work or a stop signal; the opener is watched beside it,
    // and a stop does not wait for it.
    RunLoop::main().run();
  }
  display.stop();
  openingPage.reset();
  out << "qimu: the display stopped" << std::endl;
  return 0;
}

}  // namespace qimu
