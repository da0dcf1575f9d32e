#include "platform/display/display_access.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/data.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/secure_random.h"

namespace qimu {

namespace {

std::string freshToken() {
  Data bytes(32);
  fillSecureRandom(bytes);
  return hexString(bytes);
}

}  // namespace

DisplayAccess::DisplayAccess(int port) : DisplayAccess(port, freshToken()) {}

DisplayAccess::DisplayAccess(int port, std::string token) : port_(port), token_(std::move(token)) {}

std::string DisplayAccess::address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?t=" + token_;
}

std::string DisplayAccess::cookieHeader() const {
  return std::string(kCookieName) + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict";
}

bool DisplayAccess::isAllowedHost(std::string_view host) const {
  const std::string h = asciiLowercase(trimAscii(host, " \t"));
  const std::string port = ":" + std::to_string(port_);
  return h == "127.0.0.1" + port || h == "localhost" + port;
}

bool DisplayAccess::isAllowedOrigin(std::string_view origin) const {
  const std::string o = asciiLowercase(trimAscii(origin, " \t"));
  const std::string port = ":" + std::to_string(port_);
  return o == "http://127.0.0.1" + port || o == "http://localhost" + port;
}

bool DisplayAccess::isToken(std::string_view candidate) const {
  if (candidate.size() != token_.size() || token_.empty()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < token_.size(); ++i) {
    diff |= static_cast<unsigned char>(candidate[i] ^ token_[i]);
  }
  return diff == 0;
}

std::string DisplayAccess::tokenFromCookie(std::string_view header) {
  const std::string_view name = kCookieName;
  while (!header.empty()) {
    const size_t semicolon = header.find(';');
    std::string_view pair = trimAscii(header.substr(0, semicolon), " \t");
    header = semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (trimAscii(pair.substr(0, eq), " \t") == name)
      return std::string(trimAscii(pair.substr(eq + 1), " \t"));
  }
  return {};
}

}  // namespace qimu
