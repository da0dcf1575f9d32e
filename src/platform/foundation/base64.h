#pragma once
// Base64 with the standard alphabet and "=" padding.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/data.h"

namespace qimu {

// One line of text, no line breaks; empty bytes give "".
std::string base64Encode(std::span<const uint8_t> bytes);
inline std::string base64Encode(std::string_view text) {
  return base64Encode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}
inline std::string base64Encode(const Data& bytes) {
  return base64Encode(std::span<const uint8_t>(bytes));
}

// Strict decoding: the length must be a multiple of 4, only alphabet characters, at most two
// "=" and only at the end, and the unused bits before the padding must be zero. Anything
// else (white space included) gives nullopt.
std::optional<Data> base64Decode(std::string_view text);

}  // namespace qimu
