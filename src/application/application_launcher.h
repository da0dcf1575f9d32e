#pragma once
// The platform's application loop as the program enters it: the main interface file is
// loaded, its application delegate becomes the shared application's delegate, and the
// application launches (the delegate's launch sequence, then becoming active). The program
// then runs the main run loop (the display serves it) and ends through terminate(), which
// the stop signals (SIGINT, SIGTERM, SIGHUP) reach as well, so the stores are written.
#include <memory>

#include "platform/foundation/value.h"

namespace qimu {

class BBSDelegate;

class ApplicationLauncher {
 public:
  ApplicationLauncher() = delete;

  // Loads the main interface file and launches. Null, with one log line, when the file gives
  // no application delegate or the delegate refuses to launch. The user defaults are written
  // once for the start: when the launch and the requests it started have ended (the start's
  // settled state), or at terminate(), whichever comes first.
  static std::shared_ptr<BBSDelegate> launch(const Dictionary& launchOptions = Dictionary());
  // The end of the process: the delegate's termination (stores written, services released);
  // the user defaults are written once at its end, and not at all when nothing changed.
  static void terminate();
};

}  // namespace qimu
