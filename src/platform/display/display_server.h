#pragma once
// The display: serves the application's screen to a person's browser on 127.0.0.1 and feeds
// what they do back into it.
//
// start() binds a port on 127.0.0.1 only, takes the session's token (a fresh one, or the one
// it is given: a restarted application keeps its address, so an open tab finds it again)
// and begins following the screen: while a page follows the feed, each time the main run
// loop ran work and is about to wait, it lays out and draws what is marked, makes the display
// tree and publishes what changed (nothing runs while the application is idle). The server's
// own thread (display_http_server.h) answers the page, its change feed, its pictures and the
// web views' frames from what was published, and hands each event to the main run loop,
// where it reaches the screens through the touch injection (display_routes.h says what is
// served where, display_access.h who may ask). The application code knows nothing of it.
//
// start(), stop(), refresh() and the destructor run on the main thread; the main run loop
// must run (RunLoop::run, runUntil) for the display to follow the screen and deliver events.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/display/display_access.h"

namespace qimu {

class DisplayFeed;

class DisplayServer {
 public:
  struct Options {
    // 0: a free port.
    int port = 0;
    // The session's token; "" (or anything but a token) for a fresh one.
    std::string token;
  };

  DisplayServer();
  explicit DisplayServer(Options options);
  ~DisplayServer();
  DisplayServer(const DisplayServer&) = delete;
  DisplayServer& operator=(const DisplayServer&) = delete;

  // False (with *error saying why) when the port cannot be bound or the display already runs.
  bool start(std::string* error = nullptr);
  // Stops serving and following the screen; open pages are told the feed ended.
  void stop();
  bool isRunning() const;

  int port() const;
  // The address to open ("http://127.0.0.1:PORT/TOKEN/"); "" when not running.
  std::string address() const;
  // A new one-time address that leads to the page ("http://127.0.0.1:PORT/open/KEY", good
  // once and for a minute; display_access.h): what is handed to a browser another program
  // starts. `whenUsed` (may be empty) runs once the address was used, on the server's thread.
  // "" when not running.
  std::string oneTimeAddress(std::function<void()> whenUsed = {});
  // The session's token; "" when not running.
  std::string token() const;

  // Looks at the screen now and publishes what changed; answers the feed's version.
  uint64_t refresh();
  // The feed's version (how many different trees were published).
  uint64_t version() const;
  // The change feed (tests); null when not running.
  const DisplayFeed* feed() const;

 private:
  struct Core;
  Options options_;
  std::unique_ptr<Core> core_;
};

}  // namespace qimu
