#include "platform/foundation/uuid.h"

#include <array>
#include <cstdint>

#include "platform/foundation/secure_random.h"

namespace qimu {

std::string uuidString() {
  std::array<uint8_t, 16> b;
  fillSecureRandom(std::span<uint8_t>(b));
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
