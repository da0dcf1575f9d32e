/*
 * Holds the checks by which a request to the local display is recognised: its host and origin
 * against the port, and its path against a session token. Beside them it keeps a list of
 * short-lived keys that can each be redeemed once. Session token and keys come from the same
 * generator and go through the same comparison. The key list is shared between threads under a
 * mutex, while the address checks only read the port and token.
 */
#include "platform/display/display_access.h"

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/secure_random.h"

namespace qimu {

namespace {

constexpr size_t kTokenBytes = 32;

std::string freshToken() {
  return secureRandomHex(kTokenBytes);
}

// Compares in a time that tells nothing of where they differ.
bool sameSecret(std::string_view candidate, std::string_view secret) {
  // An empty secret matches nothing, not even an empty candidate.
  if (candidate.size() != secret.size() || secret.empty()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < secret.size(); ++i) {
    // Differences are gathered with OR, so a bit once set stays set: 'a' against 'b' leaves 3,
    // whatever follows.
    diff |= static_cast<unsigned char>(candidate[i] ^ secret[i]);
  }
  return diff == 0;
}

constexpr std::string_view kOneTimePrefix = "/open/";

}  // namespace

DisplayAccess::DisplayAccess(int port) : DisplayAccess(port, freshToken()) {}

// A token of the wrong form is replaced by a fresh one without notice, so callers must take the
// token in use from address().
DisplayAccess::DisplayAccess(int port, std::string token)
    : port_(port), token_(isWellFormedToken(token) ? std::move(token) : freshToken()) {}

std::string DisplayAccess::address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + token_ + "/";
}

bool DisplayAccess::isAllowedHost(std::string_view host) const {
  const std::string h = asciiLowercase(trimAscii(host, " \t"));
  const std::string port = ":" + std::to_string(port_);
  // The port has to be there: for port 8080, "LOCALHOST:8080" passes and "localhost" alone does
  // not.
  return h == "127.0.0.1" + port || h == "localhost" + port;
}

bool DisplayAccess::isAllowedOrigin(std::string_view origin) const {
  const std::string o = asciiLowercase(trimAscii(origin, " \t"));
  const std::string port = ":" + std::to_string(port_);
  return o == "http://127.0.0.1" + port || o == "http://localhost" + port;
}

bool DisplayAccess::isToken(std::string_view candidate) const {
  return sameSecret(candidate, token_);
}

std::optional<std::string_view> DisplayAccess::sessionPath(std::string_view path) const {
  // The length test comes first because it keeps both index reads in range. With a 64-character
  // token the path needs at least 66 characters.
  if (path.size() < token_.size() + 2 || path[0] != '/' || path[token_.size() + 1] != '/') {
    return std::nullopt;
  }
  if (!isToken(path.substr(1, token_.size()))) return std::nullopt;
  // The rest is a view into the caller's path and lives no longer than it. A path that ends at the
  // second slash gives an empty view, which differs from no match.
  return path.substr(token_.size() + 2);
}

bool DisplayAccess::isWellFormedToken(std::string_view token) {
  // Two hex digits to a byte, so 32 bytes make 64 characters; capitals are refused because tokens
  // are compared byte by byte.
  if (token.size() != kTokenBytes * 2) return false;
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string DisplayAccess::oneTimeAddress(std::string_view key) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(kOneTimePrefix) + std::string(key);
}

std::optional<std::string_view> DisplayAccess::oneTimeKeyOf(std::string_view path) {
  if (!path.starts_with(kOneTimePrefix)) return std::nullopt;
  return path.substr(kOneTimePrefix.size());
}

std::string DisplayOneTimeKeys::issue(Clock::time_point now, std::function<void()> whenUsed) {
  std::string key = freshToken();
  const auto lifetime = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kLifetimeSeconds));
  std::lock_guard lock(mutex_);
  // Unused keys leave the list here, at the next issue, and their callbacks are dropped uncalled.
  // A key expiring exactly now counts as expired, as it does in find.
  std::erase_if(keys_, [now](const Issued& entry) { return entry.expires <= now; });
  keys_.push_back({key, now + lifetime, std::move(whenUsed)});
  return key;
}

// The caller must hold the mutex, and keep it for as long as it uses the iterator.
std::vector<DisplayOneTimeKeys::Issued>::const_iterator DisplayOneTimeKeys::find(std::string_view key,
                                                                                 Clock::time_point now) const {
  auto found = keys_.end();
  // Every key is compared (in constant time), so the time taken tells nothing.
  for (auto it = keys_.begin(); it != keys_.end(); ++it) {
    if (sameSecret(key, it->key) && it->expires > now) found = it;
  }
  return found;
}

// Uses nothing up, and the answer can be outdated once the lock is released; redeem decides.
bool DisplayOneTimeKeys::isGood(std::string_view key, Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  return find(key, now) != keys_.end();
}

bool DisplayOneTimeKeys::redeem(std::string_view key, Clock::time_point now) {
  std::function<void()> whenUsed;
  {
    // Finding and erasing share one lock, so of two threads bringing the same key only one gets
    // true.
    std::lock_guard lock(mutex_);
    auto found = find(key, now);
    if (found == keys_.end()) return false;
    whenUsed = std::move(keys_[static_cast<size_t>(found - keys_.begin())].whenUsed);
    keys_.erase(found);
  }
  // Called after the lock is released, so that a callback may use this object again without
  // waiting for a mutex its own thread holds.
  if (whenUsed) whenUsed();
  return true;
}

}  // namespace qimu
