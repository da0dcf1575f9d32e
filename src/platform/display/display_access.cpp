#include "platform/display/display_access.h"

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/data.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/secure_random.h"

namespace qimu {

namespace {

constexpr size_t kTokenBytes = 32;

std::string freshToken() {
  Data bytes(kTokenBytes);
  fillSecureRandom(bytes);
  return hexString(bytes);
}

}  // namespace

DisplayAccess::DisplayAccess(int port) : DisplayAccess(port, freshToken()) {}

DisplayAccess::DisplayAccess(int port, std::string token)
    : port_(port), token_(isWellFormedToken(token) ? std::move(token) : freshToken()) {}

std::string DisplayAccess::address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + token_ + "/";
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

std::optional<std::string_view> DisplayAccess::sessionPath(std::string_view path) const {
  if (path.size() < token_.size() + 2 || path[0] != '/' || path[token_.size() + 1] != '/') {
    return std::nullopt;
  }
  if (!isToken(path.substr(1, token_.size()))) return std::nullopt;
  return path.substr(token_.size() + 2);
}

bool DisplayAccess::isWellFormedToken(std::string_view token) {
  if (token.size() != kTokenBytes * 2) return false;
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace qimu
