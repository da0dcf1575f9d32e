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

// The value of a hexadecimal digit of either case ("0"-"9", "a"-"f", "A"-"F"); -1 for any other
// character or code unit (a byte above 0x7F included).
constexpr int hexValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

}  // namespace qimu
