#pragma once
// What the qimu command runs once its options are read: the application in the display, or
// the demo's walk of the main road, against the site that --site names or, without it, the
// bundled sample site started on a free loopback port.
#include <ostream>
#include <string>

namespace qimu {

struct QimuCommand {
  std::string site;       // --site; empty: the bundled sample site
  int port = 0;           // --port of the display
  bool openInBrowser = false;
  std::string threadURL;  // --thread
  bool demo = false;

  // The exit status: 0 after a whole run, 1 when the site or the display cannot be reached
  // or started, 2 for an option that cannot be used.
  int run(std::ostream& out, std::ostream& err) const;
};

}  // namespace qimu
