#pragma once
// Who may talk to the display's server: only a browser on this machine that was handed the
// session's address. The server listens on 127.0.0.1 only; a request must name the server
// by its own address in its Host header (127.0.0.1:PORT or localhost:PORT, so a page of
// another site whose name was rebound to 127.0.0.1 is refused), and carry the session's
// random token: in the address the first time (`/?t=TOKEN`), in the cookie the answer sets
// after that. Requests that change anything are POSTs that also carry the token in a header
// of their own (a page of another origin cannot set one without asking first, and the server
// never says yes) and, when the browser names their origin, come from the server's own.
#include <string>
#include <string_view>

namespace qimu {

class DisplayAccess {
 public:
  // A fresh random token (32 bytes, hex) for the server on `port`.
  explicit DisplayAccess(int port);
  // A given token (tests).
  DisplayAccess(int port, std::string token);

  int port() const { return port_; }
  const std::string& token() const { return token_; }
  // "http://127.0.0.1:PORT/?t=TOKEN": the address a person opens.
  std::string address() const;

  // The cookie that carries the token.
  static constexpr const char* kCookieName = "qimu_display";
  // The header that carries the token on state-changing requests.
  static constexpr const char* kTokenHeader = "X-Qimu-Token";
  // The Set-Cookie value handing the token to the browser.
  std::string cookieHeader() const;

  // Whether the Host header names this server ("127.0.0.1:PORT", "localhost:PORT", the name
  // without case).
  bool isAllowedHost(std::string_view host) const;
  // Whether the Origin header (when the browser sent one) is this server's own.
  bool isAllowedOrigin(std::string_view origin) const;
  // Whether `candidate` is the token (compared in constant time).
  bool isToken(std::string_view candidate) const;
  // The token in a Cookie header; "" when absent.
  static std::string tokenFromCookie(std::string_view cookieHeader);

 private:
  int port_;
  std::string token_;
};

}  // namespace qimu
