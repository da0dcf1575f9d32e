/*
 * Compares, lowercases and trims text byte by byte, with a case mapping that touches "A" to "Z"
 * alone and so never changes a text's length.
 */
#include "platform/foundation/ascii_text.h"

namespace qimu {

namespace {

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string asciiLowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiLower(c);
  return out;
}

bool asciiEqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// The result is a view into `text`, which must outlive it. Text made up entirely of `characters`
// gives an empty view.
std::string_view trimAscii(std::string_view text, std::string_view characters) {
  const size_t begin = text.find_first_not_of(characters);
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(characters);
  return text.substr(begin, end - begin + 1);
}

}  // namespace qimu
