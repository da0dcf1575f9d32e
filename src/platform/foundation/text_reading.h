#pragma once
// Judging bytes as text in an encoding, without keeping the text (string_encoding.cpp).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/foundation/string_encoding.h"

namespace qimu {

// How `bytes` read as text in `encoding`, in one pass and without keeping the text:
// - characters: the characters read;
// - undecodable: the byte sequences the encoding does not hold (invalid, incomplete or
//   unassigned; each skipped);
// - nonText: the characters read that no text holds, the control characters (C0 but tab,
//   line feed, form feed, carriage return and escape; DEL; C1);
// - privateUse: the private-use characters read (U+E000..U+F8FF). They are text (the
//   user-defined areas of the Chinese encodings decode to them: old phones' emoji live
//   there), but bytes that are no text read as GB 18030 give one in ten;
// - densestStrays, densestPrivateUse: the most strays (undecodable + nonText), and the most
//   private-use characters, within any `stretch` consecutive UTF-16 units of the text (the
//   whole text when it is shorter).
// nullopt when the encoding is not available here or is a UTF-16 or UTF-32 form with no
// byte order of its own.
struct TextReading {
  size_t characters = 0;
  size_t undecodable = 0;
  size_t nonText = 0;
  size_t privateUse = 0;
  size_t densestStrays = 0;
  size_t densestPrivateUse = 0;
};
std::optional<TextReading> readAsText(std::span<const uint8_t> bytes, CFStringEncoding encoding,
                                      size_t stretch);

}  // namespace qimu
