/*
 * Replaces a UTF-16 range of a UTF-8 text by joining the text before it, the replacement and the
 * text after it.
 */
#include "platform/foundation/ns_range.h"

#include <algorithm>

#include "platform/foundation/ustring.h"

namespace qimu {

std::string stringByReplacingCharactersInRange(std::string_view text, NSRange range,
                                               std::string_view replacement) {
  const size_t length = utf16Length(text);
  const size_t from = std::min(range.location, length);
  // Comparing with length - from avoids an overflowing sum: length 5, from 3 and range.length 10
  // give to = 5.
  const size_t to = range.length > length - from ? length : from + range.length;
  std::string out = utf16SubstringTo(text, from);
  out += replacement;
  out += utf16SubstringFrom(text, to);
  return out;
}

}  // namespace qimu
