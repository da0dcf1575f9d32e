#pragma once
// Percent escaping of URL texts in a chosen encoding: each character that has to be escaped is
// written in the encoding and every byte of that form becomes "%" and two upper-case
// hexadecimal digits. Unescaping reads the bytes of the escapes back in the encoding.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/string_encoding.h"

namespace qimu {

// The legacy URL escaping: escapes every character that may not stand in a URL (controls,
// space, '"', '%', '<', '>', '[', '\\', ']', '^', '`', '{', '|', '}', DEL and every non-ASCII
// character) and leaves the rest as it is: letters, digits, "-_.!~*'()", the reserved
// characters ";/?:@&=+$," and '#'. nullopt when `text` is not valid UTF-8 or a character to be
// escaped has no form in `encoding`.
std::optional<std::string> addPercentEscapes(std::string_view text, CFStringEncoding encoding);

// The same with two adjustments: a character that would be escaped is kept when it is in
// `leaveUnescaped`, and a character that the legacy escaping keeps is escaped when it is in
// `escapeAlso` (e.g. "?=&+" so that a value cannot add query parameters). Both are texts whose
// characters form the set.
std::optional<std::string> addPercentEscapes(std::string_view text, CFStringEncoding encoding,
                                             std::string_view leaveUnescaped,
                                             std::string_view escapeAlso);

// Escaping for one query component (a name or a value): everything except the unreserved
// characters A-Z, a-z, 0-9, '-', '_', '.' and '~' is escaped.
std::optional<std::string> addPercentEscapesToQueryComponent(std::string_view text,
                                                             CFStringEncoding encoding);

// Every "%" followed by two hexadecimal digits (either case) replaced by that byte; each run of
// consecutive escapes is read as text in `encoding`, the rest of the text is kept as it is.
// nullopt when a "%" is not followed by two hexadecimal digits, when the bytes of a run are
// not valid in the encoding, or when `text` is not valid UTF-8.
std::optional<std::string> replacePercentEscapes(std::string_view text, CFStringEncoding encoding);

}  // namespace qimu
