#pragma once
// Small text helpers the weather records, parser and display texts share: splitting at a
// separator as the platform's componentsSeparatedByString does (every occurrence, empty parts
// kept), trimming, tests, and the first capture group of a regular expression.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qimu::weather_text {

std::vector<std::string> split(std::string_view text, std::string_view separator);
// Trimmed of spaces and tabs at both ends.
std::string trimSpacesTabs(std::string_view text);
inline bool contains(std::string_view text, std::string_view part) {
  return !part.empty() && text.find(part) != std::string_view::npos;
}
inline bool hasPrefix(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
inline bool hasSuffix(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
// The part before the first occurrence of `separator` (the whole text when there is none).
std::string before(std::string_view text, std::string_view separator);
// The part after the first occurrence of `separator` ("" when there is none).
std::string after(std::string_view text, std::string_view separator);
// Capture group `group` of the first match of `pattern` (ICU syntax; compiled once per
// pattern text); nullopt when nothing matches or the group took no part.
std::optional<std::string> firstCapture(std::string_view text, const std::string& pattern,
                                        size_t group = 1);
// The leading decimal number of a text, as the platform's floatValue reads it ("12abc" 12,
// "-5" -5, "abc" 0).
float floatValue(std::string_view text);
// Number of characters (code points).
size_t characterCount(std::string_view text);

}  // namespace qimu::weather_text
