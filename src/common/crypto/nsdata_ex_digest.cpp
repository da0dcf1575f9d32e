/*
 * Turns bytes into digests, hexadecimal text and Base64 text, and reads Base64 back. Digests,
 * plain hexadecimal and Base64 encoding are passed to the platform helpers; the unpadded
 * hexadecimal and the lenient decoding are worked out here. Both base64Decoded overloads share
 * decodeLenient, which walks the input once and collects 6-bit values in groups of four.
 */
#include "common/crypto/nsdata_ex_digest.h"

#include <array>
#include <cstdint>
#include <span>

#include "platform/foundation/base64.h"
#include "platform/foundation/digest.h"

namespace qimu {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The value of a Base64 alphabet character, or -1 for any other byte.
int base64Value(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

Data decodeLenient(std::span<const uint8_t> bytes) {
  Data out;
  // Three bytes for each possible whole group and two for a padded one, so the output never
  // outgrows it.
  out.reserve(bytes.size() / 4 * 3 + 2);
  std::array<uint32_t, 4> group{};
  size_t collected = 0;
  for (const uint8_t c : bytes) {
    // Tested before base64Value, which answers -1 for "=" as well and would have it skipped like a
    // blank.
    if (c == '=') {
      // Padding ends the text: a partial group of two or three characters still carries one
      // or two whole bytes; one character alone carries none.
      if (collected >= 2) out.push_back(static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4)));
      // "TWE=" collects 19, 22 and 4: the first byte is 76 | 1 = 77 ("M"), this one 96 | 1 = 97
      // ("a"). "TQ==" stops after "M".
      if (collected == 3) {
        out.push_back(static_cast<uint8_t>(((group[1] & 0x0F) << 4) | (group[2] >> 2)));
      }
      return out;
    }
    const int value = base64Value(c);
    if (value < 0) continue;
    group[collected++] = static_cast<uint32_t>(value);
    if (collected == 4) {
      // "TWFu" collects 19, 22, 5 and 46, which give 77, 97 and 110: "Man".
      out.push_back(static_cast<uint8_t>((group[0] << 2) | (group[1] >> 4)));
      out.push_back(static_cast<uint8_t>(((group[1] & 0x0F) << 4) | (group[2] >> 2)));
      out.push_back(static_cast<uint8_t>(((group[2] & 0x03) << 6) | group[3]));
      collected = 0;
    }
  }
  // An unfinished group without padding is dropped.
  return out;
}

}  // namespace

Data md5Digest(const Data& self) {
  const Md5Digest digest = md5(self);
  return Data(digest.begin(), digest.end());
}

Data sha1Digest(const Data& self) {
  const Sha1Digest digest = sha1(self);
  return Data(digest.begin(), digest.end());
}

std::string md5DigestString(const Data& self) {
  return md5Hex(self);
}

std::string hexStringValue(const Data& self) {
  return hexString(self);
}

std::string normalStringValue(const Data& self) {
  std::string out;
  out.reserve(self.size() * 2);
  for (const uint8_t byte : self) {
    // Dropping the zero makes the text ambiguous: 0x01 0x23 and 0x12 0x03 both give "123", so it
    // cannot be turned back into bytes. A zero byte still gives "0".
    if (byte >= 0x10) out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0F]);
  }
  return out;
}

std::string base64Encoded(const Data& self) {
  return base64Encode(self);
}

Data base64Decoded(const Data& self) {
  return decodeLenient(self);
}

Data base64Decoded(std::string_view text) {
  return decodeLenient(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace qimu
