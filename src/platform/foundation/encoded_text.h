#pragma once
// Text held as bytes in a known encoding and searched where it lies: an ASCII needle is looked
// for in the bytes themselves, without decoding the whole text. In the Chinese, Japanese and
// Korean double-byte encodings an ASCII byte can also be the second byte of a character, so a
// match counts only where the reading of the text is at a character boundary (as the reading
// that replaces invalid sequences with U+FFFD finds them, which equals the strict reading on
// valid text). Other encodings, and needles that are not ASCII or cannot anchor the search,
// are decoded whole (strictly, else as ISO Latin 1, as a response's text is).
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/foundation/string_encoding.h"

namespace qimu {

class EncodedText {
 public:
  EncodedText(std::span<const uint8_t> bytes, CFStringEncoding encoding)
      : bytes_(bytes), encoding_(encoding) {}

  std::span<const uint8_t> bytes() const { return bytes_; }
  CFStringEncoding encoding() const { return encoding_; }

  // Whether the text holds `needle` (UTF-8); an empty needle is never held.
  bool contains(std::string_view needle) const;

 private:
  bool containsWhole(std::string_view needle) const;
  bool containsAtBoundaries(std::string_view needle) const;

  std::span<const uint8_t> bytes_;
  CFStringEncoding encoding_;
};

}  // namespace qimu
