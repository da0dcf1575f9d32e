#pragma once
// Judging bytes as text in an encoding, without keeping the text (string_encoding.cpp).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/foundation/string_encoding.h"

namespace qimu {

// How `bytes` read as text in `encoding`, in one pass and without keeping the text: the
// characters read, the byte sequences the encoding does not hold (invalid, incomplete or
// unassigned; each skipped), and the characters read that no text holds (controls other than
// tab, line feed, form feed, carriage return and escape, and private-use characters). nullopt
// when the encoding is not available here or is a UTF-16 or UTF-32 form.
struct TextReading {
  size_t characters = 0;
  size_t undecodable = 0;
  size_t nonText = 0;
};
std::optional<TextReading> readAsText(std::span<const uint8_t> bytes, CFStringEncoding encoding);

}  // namespace qimu
