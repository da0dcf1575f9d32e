#pragma once
// The display as a program runs it: raise the limit of open files (each connection takes
// one), start it, print the address to open (and, when asked, start the browser with
// xdg-open on a page only the person can read that leads it on to a one-time address:
// display_access.h, browser_opening_page.h), run the main loop until the process is asked to
// stop (SIGINT, SIGTERM, or SIGHUP when its terminal closes), then stop it, without waiting
// for the browser it started (browser_opener.h). The application is set up before and lives
// on after. Each start removes the pages for a browser that killed runs left behind.
//
// With a store, the address is kept: the port and token of the last run are taken again
// (the port only when none is asked for; when it is taken meanwhile, another is found and
// said), and what was served is kept for the next run.
#include <iosfwd>

#include "platform/display/display_address_store.h"
#include "platform/display/display_server.h"

namespace qimu {

// The program's exit status: 0 after a stop signal, 1 when the display cannot start (the
// port is taken). Main thread.
int runDisplayUntilStopped(const DisplayServer::Options& options, bool openInBrowser,
                           std::ostream& out, std::ostream& err,
                           const DisplayAddressStore* keptAddress = nullptr);

}  // namespace qimu
