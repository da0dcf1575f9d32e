#pragma once
// The web addresses the system was handed to open in its browser, as whatever shows the
// application to a person (the display) needs them: how many so far and the last one. The
// system's URL opener notes each address it takes; only http and https addresses are kept.
// Any thread.
#include <cstdint>
#include <string>

#include "platform/net/url.h"

namespace qimu {

class BrowserHandOffs {
 public:
  BrowserHandOffs() = delete;

  // Notes an address handed to the system; anything but an http(s) address is passed over.
  static void note(const URL& address);
  // How many web addresses were noted in this application context.
  static uint64_t count();
  // The last one noted; "" while none was.
  static std::string last();
};

}  // namespace qimu
