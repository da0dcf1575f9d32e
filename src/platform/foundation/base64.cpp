/*
 * Turns bytes into padded Base64 text and back, three bytes to four characters, through a 24-bit
 * group held in a 32-bit integer. Decoding looks characters up in a table built at compile time
 * from the encoding alphabet, so the two directions cannot disagree.
 */
#include "platform/foundation/base64.h"

#include <array>

namespace qimu {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each alphabet character, -1 for every other byte.
constexpr std::array<int8_t, 256> makeDecodeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr std::array<int8_t, 256> kDecode = makeDecodeTable();

}  // namespace

std::string base64Encode(std::span<const uint8_t> bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (rest == 2) v |= uint32_t(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<Data> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  // The length is a multiple of 4 here, so text that is not empty has a second-last character to
  // look at.
  if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
  Data out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const size_t chars = last ? 4 - pad : 4;
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      v <<= 6;
      if (k >= chars) continue;  // padding position
      // The cast to an unsigned byte keeps characters above 0x7F from becoming negative indexes.
      int8_t d = kDecode[static_cast<uint8_t>(text[i + k])];
      if (d < 0) return std::nullopt;  // "=" in the middle lands here too
      v |= static_cast<uint32_t>(d);
    }
    // "TQ==" has chars = 2 and v = 0x4D0000, which gives the single byte 0x4D. "TR==" gives v =
    // 0x4D1000, whose leftover bits fail the check below.
    out.push_back(static_cast<uint8_t>(v >> 16));
    if (chars >= 3) out.push_back(static_cast<uint8_t>(v >> 8));
    if (chars == 4) out.push_back(static_cast<uint8_t>(v));
    // The bits cut off by the padding must be zero, so every byte string has one text.
    if ((chars == 2 && (v & 0xFFFF) != 0) || (chars == 3 && (v & 0xFF) != 0)) return std::nullopt;
  }
  return out;
}

}  // namespace qimu
