// Arbitrary text as the style and the class attribute of a post's element (the first byte
// picks the element). What a style keeps is checked declaration by declaration against a list
// written here, apart from the allow list's own: only properties of that list, no number with
// a minus sign, nothing that loads or hides; and kept again unchanged. A class kept is one of
// the site's the page leaves alone, or prefixed.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/parse/post_style_allow_list.h"
#include "platform/foundation/ascii_text.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view style) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(style.size()), style.data());
  std::abort();
}

const std::set<std::string, std::less<>>& propertiesAPostMaySet() {
  static const std::set<std::string, std::less<>> properties = {
      "color", "background", "background-color", "font", "font-family", "font-size",
      "font-style", "font-variant", "font-weight", "line-height", "letter-spacing",
      "word-spacing", "text-align", "text-indent", "text-transform", "text-decoration",
      "text-decoration-line", "text-decoration-style", "text-decoration-color", "white-space",
      "word-wrap", "word-break", "overflow-wrap", "vertical-align", "margin", "margin-top",
      "margin-right", "margin-bottom", "margin-left", "padding", "padding-top", "padding-right",
      "padding-bottom", "padding-left", "border", "border-top", "border-right", "border-bottom",
      "border-left", "border-width", "border-top-width", "border-right-width",
      "border-bottom-width", "border-left-width", "border-style", "border-color",
      "border-collapse", "border-spacing", "border-radius", "width", "min-width", "max-width",
      "min-height", "height", "max-height", "display", "list-style-type"};
  return properties;
}

bool nameCharacter(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '_' || c >= 0x80;
}

// Whether a minus sign starts a number anywhere outside quotes: a "-" before a digit (or a
// point and a digit) that is not inside a word ("sans-serif2" is a word, "0-3px" two numbers).
bool holdsNegativeNumber(std::string_view value) {
  char quote = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (c != '-' || i + 1 >= value.size()) continue;
    const auto next = static_cast<unsigned char>(value[i + 1]);
    const bool digitNext = std::isdigit(next) ||
        (next == '.' && i + 2 < value.size() && std::isdigit(static_cast<unsigned char>(value[i + 2])));
    if (!digitNext) continue;
    size_t start = i;
    while (start > 0 && nameCharacter(static_cast<unsigned char>(value[start - 1]))) --start;
    const auto first = static_cast<unsigned char>(value[start]);
    const bool inWord = start < i && (std::isalpha(first) || first == '_' || first >= 0x80 ||
                                      (first == '-' && start + 1 < i));
    if (!inWord) return true;
  }
  return false;
}

void checkStyle(std::string_view element, std::string_view style) {
  const std::optional<std::string> kept = qimu::keptPostStyle(element, style);
  if (!kept) return;
  const std::string lower = qimu::asciiLowercase(*kept);
  for (std::string_view bad : {"url(", "expression", "\\", "/*", "position", "javascript"}) {
    if (lower.find(bad) != std::string::npos) fail("A style kept what loads or hides", *kept);
  }
  std::string_view rest = lower;
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    const std::string_view declaration = qimu::trimAscii(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (declaration.empty()) continue;
    const size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) fail("A style kept a declaration without a value", *kept);
    const std::string_view property = qimu::trimAscii(declaration.substr(0, colon));
    if (!propertiesAPostMaySet().contains(property)) fail("A style kept a property off the list", *kept);
    if (holdsNegativeNumber(declaration.substr(colon + 1))) fail("A style kept a negative number", *kept);
  }
  if (qimu::keptPostStyle(element, *kept) != kept) fail("A kept style is not kept again as it is", *kept);
}

void checkClasses(std::string_view classes) {
  const std::string kept = qimu::keptPostClasses(classes);
  const std::set<std::string_view> pagesLeftAlone = {"append", "c999", "inner-txt", "quote", "sign"};
  std::string_view rest = kept;
  while (!rest.empty()) {
    const size_t space = rest.find(' ');
    const std::string_view name = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    if (name.empty() || name.find_first_of(qimu::kAsciiWhitespace) != std::string_view::npos) {
      fail("The classes kept are not separated by single spaces", kept);
    }
    if (!name.starts_with("post-") && !pagesLeftAlone.contains(name)) {
      fail("A class reaches the page's rules", kept);
    }
  }
  if (qimu::keptPostClasses(kept) != kept) fail("Kept classes are not kept again as they are", kept);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::string_view kElements[] = {"span", "div", "p", "img", "td", "a", "font", "video"};
  if (size == 0) return 0;
  const std::string_view element = kElements[data[0] % std::size(kElements)];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  checkStyle(element, text);
  checkClasses(text);
  return 0;
}
