#pragma once
// ASCII-only text helpers for protocol and markup text (header names, schemes, hosts, tag
// names, cookie attributes): bytes outside ASCII pass through untouched, whatever the locale.
// Text a person reads is case-mapped with lowercaseString (ustring.h) instead.
#include <string>
#include <string_view>

namespace qimu {

// The characters std::isspace accepts in the "C" locale.
inline constexpr std::string_view kAsciiWhitespace = " \t\n\v\f\r";

// `text` with "A"-"Z" turned into "a"-"z".
std::string asciiLowercase(std::string_view text);

// Whether the two texts are equal once "A"-"Z" are taken as "a"-"z".
bool asciiEqualsIgnoringCase(std::string_view a, std::string_view b);

// `text` without the leading and trailing characters that are in `characters`.
std::string_view trimAscii(std::string_view text, std::string_view characters = kAsciiWhitespace);

}  // namespace qimu
