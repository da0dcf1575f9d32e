#pragma once
// A range of a text in UTF-16 units, as the platform counts characters (see ustring.h), and
// the replacement of such a range.
#include <cstddef>
#include <string>
#include <string_view>

namespace qimu {

struct NSRange {
  size_t location = 0;
  size_t length = 0;
  bool operator==(const NSRange&) const = default;
};

inline NSRange NSMakeRange(size_t location, size_t length) { return {location, length}; }

// `stringByReplacingCharactersInRange:withString:`: the range is cut to the text (and moved
// off the middle of a surrogate pair, as ustring.h does) before it is replaced.
std::string stringByReplacingCharactersInRange(std::string_view text, NSRange range,
                                               std::string_view replacement);

}  // namespace qimu
