#pragma once
// Who may talk to the display's server: only a browser on this machine that was handed the
// session's address. The server listens on 127.0.0.1 only; a request must name the server
// by its own address in its Host header (127.0.0.1:PORT or localhost:PORT, so a page of
// another site whose name was rebound to 127.0.0.1 is refused).
//
// The credential is the session's random token, and it lives in addresses only, never in a
// cookie (cookies ignore ports: every other server on 127.0.0.1 would receive it, and could
// overwrite it):
// - the page and what it loads are under "/TOKEN/" (the address a person opens is
//   "http://127.0.0.1:PORT/TOKEN/"; a reload or a reopened tab finds the session again);
// - each web view's frame is under a path of its own holding the frame's random key (the
//   frame shows a post's content and never sees the token);
// - requests that change anything are POSTs that also carry the token in a header of their
//   own (a page of another origin cannot set one without asking first, and the server never
//   says yes) and, when the browser names their origin, come from the server's own.
// Answers carry no Referer onward (Referrer-Policy), so the address leaks nowhere.
//
// A browser started by another program (xdg-open) is led to the page by a one-time address,
// "http://127.0.0.1:PORT/open/KEY", good once and for a minute; it is never a program's
// argument (every local user sees those in the process list) but written in a page only the
// person can read, which the browser is started on (display_runner.cpp).
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qimu {

class DisplayAccess {
 public:
  // A fresh random token (32 bytes, hex) for the server on `port`.
  explicit DisplayAccess(int port);
  // A given token (kept from an earlier run, or a test's); a fresh one when it is no token
  // (isWellFormedToken).
  DisplayAccess(int port, std::string token);

  int port() const { return port_; }
  const std::string& token() const { return token_; }
  // "http://127.0.0.1:PORT/TOKEN/": the address a person opens.
  std::string address() const;

  // The header that carries the token on state-changing requests.
  static constexpr const char* kTokenHeader = "X-Qimu-Token";

  // Whether the Host header names this server ("127.0.0.1:PORT", "localhost:PORT", the name
  // without case).
  bool isAllowedHost(std::string_view host) const;
  // Whether the Origin header (when the browser sent one) is this server's own.
  bool isAllowedOrigin(std::string_view origin) const;
  // Whether `candidate` is the token (compared in constant time).
  bool isToken(std::string_view candidate) const;
  // The rest of a path under the session's "/TOKEN/" ("" for the page itself, "api/event",
  // "img/..."); nothing when the path is not under it.
  std::optional<std::string_view> sessionPath(std::string_view path) const;

  // 64 lower-case hex digits.
  static bool isWellFormedToken(std::string_view token);

  // "http://127.0.0.1:PORT/open/KEY" for a key of DisplayOneTimeKeys.
  std::string oneTimeAddress(std::string_view key) const;
  // The key of a one-time address's path ("/open/KEY"); nothing for another path.
  static std::optional<std::string_view> oneTimeKeyOf(std::string_view path);

 private:
  int port_;
  std::string token_;
};

// The keys of one-time addresses: each good once, for kLifetimeSeconds. Any thread.
class DisplayOneTimeKeys {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr double kLifetimeSeconds = 60;

  // A fresh key (32 random bytes, hex); `whenUsed` (may be empty) runs once it is redeemed, on
  // the thread that redeems it.
  std::string issue(Clock::time_point now = Clock::now(), std::function<void()> whenUsed = {});
  // Whether `key` is good (issued, not used, not expired); redeem() also uses it up.
  bool isGood(std::string_view key, Clock::time_point now = Clock::now()) const;
  bool redeem(std::string_view key, Clock::time_point now = Clock::now());

 private:
  struct Issued {
    std::string key;
    Clock::time_point expires;
    std::function<void()> whenUsed;
  };
  // The good key's entry; the lock is held for each call.
  std::vector<Issued>::const_iterator find(std::string_view key, Clock::time_point now) const;
  mutable std::mutex mutex_;
  std::vector<Issued> keys_;
};

}  // namespace qimu
