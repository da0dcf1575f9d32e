/*
 * Gives the parsers small steps that take optional input and hand on nothing, or an empty list,
 * when it is missing, so calls can be nested without a check between them. The pattern helpers
 * build on each other: hostPattern quotes a host through regexLiteral, and digitsAfter falls back
 * on capture where its own scan could differ from the regular expression.
 */
#include "site/parse/site_scrape.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "platform/foundation/ascii_text.h"

namespace qimu::site {

std::optional<HTMLNode> firstNode(const std::optional<HTMLNode>& root, std::string_view query) {
  // An optional can hold a node that is itself empty, so both layers are tested.
  if (!root || !*root) return std::nullopt;
  return root->nodeForXPath(query);
}

std::vector<HTMLNode> allNodes(const std::optional<HTMLNode>& root, std::string_view query) {
  if (!root || !*root) return {};
  std::optional<std::vector<HTMLNode>> nodes = root->nodesForXPath(query);
  if (!nodes) return {};
  return std::move(*nodes);
}

std::optional<std::string> firstText(const std::optional<HTMLNode>& node) {
  if (!node || !*node) return std::nullopt;
  return node->contents();
}

std::optional<std::string> wholeText(const std::optional<HTMLNode>& node) {
  if (!node || !*node) return std::nullopt;
  return node->allContents();
}

std::optional<std::string> attribute(const std::optional<HTMLNode>& node, std::string_view name) {
  if (!node || !*node) return std::nullopt;
  return node->getAttributeNamed(name);
}

std::optional<std::string> capture(const std::optional<IcuRegex>& regex,
                                   const std::optional<std::string>& text, size_t group) {
  if (!regex || !text) return std::nullopt;
  std::optional<IcuRegex::Match> match = regex->firstMatch(*text);
  // A group number beyond the match's groups, or a group that took no part in the match, answers
  // nothing instead of being read.
  if (!match || match->groups.size() <= group || !(*match)[group].matched()) return std::nullopt;
  if ((*match)[group].text.empty()) return std::nullopt;
  return (*match)[group].text;
}

// Read by hand as far as the text is ASCII, where the pattern means ASCII letters and
// digits alone, and up to a character after the digits that is no digit of any script; where
// a match could meet other characters (digits of other scripts, letters folding to ASCII ones),
// the regular expression reads the text.
std::optional<std::string> digitsAfter(const std::optional<IcuRegex>& regex,
                                       std::string_view prefix, std::string_view text) {
  if (!regex) return std::nullopt;
  auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const size_t nonAscii =
      static_cast<size_t>(std::find_if_not(text.begin(), text.end(), ascii) - text.begin());
  // Tries each start in turn, leaving room for at least one digit. With prefix "space/" and text
  // "/space/1234", start 0 sees "/" at index 6 and moves on; start 1 sees "1" at index 7, the
  // prefix fits, and "1234" is returned.
  for (size_t at = 0; at + prefix.size() < text.size(); ++at) {
    const size_t first = at + prefix.size();
    // All earlier starts have been ruled out by now, so the regular expression can take over from
    // the beginning of the text without changing the answer.
    if (first >= nonAscii) return capture(regex, std::string(text));
    if (!digit(text[first])) continue;
    if (!asciiEqualsIgnoringCase(text.substr(at, prefix.size()), prefix)) continue;
    size_t end = first;
    while (end < text.size() && digit(text[end])) ++end;
    // The pattern's \d also takes digits of other scripts. "12" followed by a full-width digit
    // would match further, so the regular expression decides; "12楼" ends at "12" here. Broken
    // UTF-8 gives a negative c and is handed over too.
    if (end < text.size() && !ascii(text[end])) {
      int32_t next = static_cast<int32_t>(end);
      UChar32 c = 0;
      U8_NEXT(text.data(), next, static_cast<int32_t>(text.size()), c);
      if (c < 0 || u_isdigit(c)) return capture(regex, std::string(text));
    }
    return std::string(text.substr(first, end - first));
  }
  return std::nullopt;
}

std::string regexLiteral(std::string_view text) {
  // Letters and digits must stay out of this set, since a backslash would give them a meaning, as
  // in \d. "bbs.example.com" becomes "bbs\.example\.com".
  static constexpr std::string_view kSpecial = "\\^$.|?*+()[]{}-/#&~<>=!:,'\" ";
  std::string quoted;
  quoted.reserve(text.size() * 2);
  for (char c : text) {
    if (kSpecial.find(c) != std::string_view::npos) quoted += '\\';
    quoted += c;
  }
  return quoted;
}

std::optional<IcuRegex> hostPattern(std::string_view host, std::string_view suffix) {
  // Quoted parentheses open no group, so the first group in the suffix is group 1 of the whole
  // pattern.
  std::string pattern = regexLiteral(host);
  pattern += suffix;
  return IcuRegex::compile(pattern);
}

std::string httpOrigin(std::string_view host) {
  std::string origin = "http://";
  origin += host;
  return origin;
}

}  // namespace qimu::site
