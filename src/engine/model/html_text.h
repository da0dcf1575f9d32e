#pragma once
// Text helpers of the forum records: the visible text of a piece of HTML, and escaping of
// untrusted text for HTML.
#include <string>
#include <string_view>

#include "platform/foundation/html_escape.h"  // escapeHTML

namespace qimu {

// The visible text of `html`: tags and comments dropped, the contents of script and style
// elements dropped, character references decoded (named ones of HTML's common set, decimal
// and hexadecimal), and every run of white space made one space. A "<" that starts no tag
// is kept as text.
std::string htmlToText(std::string_view html);

}  // namespace qimu
