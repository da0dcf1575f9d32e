#include "platform/foundation/uuid.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/foundation/secure_random.h"

namespace qimu {

namespace {

// Identifiers come many at a time (one per post of a page): the random bytes are asked of the
// system for a number of them at once, each thread drawing from its own.
class UuidBytes {
 public:
  std::array<uint8_t, 16> next() {
    if (used_ == pool_.size()) {
      fillSecureRandom(std::span<uint8_t>(pool_));
      used_ = 0;
    }
    std::array<uint8_t, 16> out;
    std::copy_n(pool_.begin() + static_cast<std::ptrdiff_t>(used_), out.size(), out.begin());
    used_ += out.size();
    return out;
  }

 private:
  std::array<uint8_t, 16 * 32> pool_{};
  size_t used_ = pool_.size();
};

}  // namespace

std::string uuidString() {
  thread_local UuidBytes bytes;
  std::array<uint8_t, 16> b = bytes.next();
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4: random
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // variant of RFC 4122
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kDigits[b[i] >> 4];
    out += kDigits[b[i] & 0x0F];
  }
  return out;
}

}  // namespace qimu
