#pragma once
// The system's hand-off of an address to the application that handles it (browser, mail,
// telephone, messages, maps, the application store). Headless, nothing is launched: every
// address opened is recorded, in order, for tests and the application to read, and a web
// address is noted for the display, which opens it in the person's browser
// (browser_hand_offs.h).
//
// Which schemes can be opened is configuration: every scheme can, unless it was turned off
// with setCanOpenScheme. An address without a scheme cannot be opened. All calls are
// thread-safe.
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/url.h"

namespace qimu {

class URLOpener {
 public:
  URLOpener() = delete;

  // Whether some application would take the address (its scheme is not turned off).
  static bool canOpenURL(const URL& url);
  // Hands the address over: records it and answers true; false, and nothing recorded, when
  // canOpenURL answers false.
  static bool openURL(const URL& url);

  // Turns a scheme ("tel", "mailto" ...; any case) on or off.
  static void setCanOpenScheme(std::string_view scheme, bool canOpen);

  // The absolute texts of the addresses opened so far, oldest first.
  static std::vector<std::string> openedURLs();

  // Makes the shared application's openURL:/canOpenURL: hand addresses to this opener.
  // Start-up calls it once per application context.
  static void installIntoApplication();
};

}  // namespace qimu
