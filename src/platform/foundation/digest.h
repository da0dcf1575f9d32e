#pragma once
// MD5 and SHA-1 digests of bytes, and their lower-case hexadecimal text.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/data.h"

namespace qimu {

using Md5Digest = std::array<uint8_t, 16>;
using Sha1Digest = std::array<uint8_t, 20>;

Md5Digest md5(std::span<const uint8_t> bytes);
Md5Digest md5(std::string_view text);  // the text's bytes as they are (UTF-8)
Sha1Digest sha1(std::span<const uint8_t> bytes);
Sha1Digest sha1(std::string_view text);

// Byte vectors directly.
inline Md5Digest md5(const Data& bytes) {
  return md5(std::span<const uint8_t>(bytes));
}
inline Sha1Digest sha1(const Data& bytes) {
  return sha1(std::span<const uint8_t>(bytes));
}

// Every byte as two lower-case hexadecimal digits, in order.
std::string hexString(std::span<const uint8_t> bytes);

// 32 and 40 lower-case hexadecimal digits.
inline std::string md5Hex(std::string_view text) {
  return hexString(md5(text));
}
inline std::string md5Hex(const Data& bytes) {
  return hexString(md5(bytes));
}
inline std::string sha1Hex(std::string_view text) {
  return hexString(sha1(text));
}
inline std::string sha1Hex(const Data& bytes) {
  return hexString(sha1(bytes));
}

}  // namespace qimu
