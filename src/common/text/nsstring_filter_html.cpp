// HTML clean-up and text fields of the string category filter.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "common/text/icu_regex.h"
#include "common/text/nsstring_filter.h"
#include "platform/foundation/ustring.h"

namespace qimu {

namespace {

// Both expressions are compiled on first use, once per process, and only read afterwards.
const IcuRegex* doubleBRPattern() {
  static const std::optional<IcuRegex> pattern =
      IcuRegex::compile("<br[^>]*>\\s*<br[^>]*>", IcuRegex::kCaseInsensitive);
  return pattern ? &*pattern : nullptr;
}

const IcuRegex* tableWidthPattern() {
  static const std::optional<IcuRegex> pattern =
      IcuRegex::compile("<table.*width(.?)['|\"].*>", IcuRegex::kCaseInsensitive);
  return pattern ? &*pattern : nullptr;
}

}  // namespace

std::string StringFlattenHTML(std::string_view html) {
  // Each tag text is the run from a "<" up to (not including) the next ">"; every occurrence
  // of that text followed by ">" becomes one space, tag by tag in the order met. A tag text
  // met again has nothing left to replace, so it is done once.
  std::string result(html);
  std::unordered_set<std::string_view> done;
  size_t from = 0;
  while (from < html.size()) {
    const size_t open = html.find('<', from);
    if (open == std::string_view::npos) break;
    const size_t close = html.find('>', open);
    if (close == std::string_view::npos) break;  // a "<" with no ">" after it stays
    const std::string_view tag = html.substr(open, close - open + 1);
    if (done.insert(tag).second) result = replaceOccurrences(result, tag, " ");
    from = close;
  }
  return result;
}

std::optional<std::string> RemoveHTMLTag(std::optional<std::string_view> tagName,
                                         std::optional<std::string_view> html) {
  if (!html) return std::nullopt;
  if (!tagName) return std::string(*html);
  const std::string pattern = "</?\\s*" + std::string(*tagName) + "[^>]*>";
  const auto regex = IcuRegex::compile(pattern, IcuRegex::kCaseInsensitive);
  if (!regex) return std::string(*html);  // a name that makes no pattern removes nothing
  return regex->replaceAll(*html, "");
}

std::optional<std::string> removeHTMLTag(std::string_view self,
                                         std::optional<std::string_view> tagName) {
  return RemoveHTMLTag(tagName, self);
}

std::optional<std::string> RemoveDoubleBRTagInHtml(std::optional<std::string_view> html) {
  if (!html) return std::nullopt;
  const IcuRegex* pattern = doubleBRPattern();
  if (!pattern) return std::string(*html);
  return pattern->replaceAll(*html, "<br>");
}

std::string RemoveDoubleBRTag(std::string_view self) {
  return *RemoveDoubleBRTagInHtml(self);
}

std::optional<std::string> RemoveExtraLineBreaksInHtml(std::optional<std::string_view> html) {
  if (!html) return std::nullopt;
  std::string text = replaceOccurrences(*html, "\n", " ");
  text = replaceOccurrences(text, "\t", " ");
  text = replaceOccurrences(text, ">\u00A0<", "><");
  text = replaceOccurrences(text, "  ", " ");
  return RemoveDoubleBRTagInHtml(text);
}

std::string removeExtraLineBreaks(std::string_view self) {
  return *RemoveExtraLineBreaksInHtml(self);
}

std::optional<std::string> SimplifyTablesInHtml(std::optional<std::string_view> html) {
  if (!html) return std::nullopt;
  const IcuRegex* pattern = tableWidthPattern();
  if (!pattern) return std::string(*html);
  std::u16string text = toUTF16(*html);
  const auto matches = pattern->allMatches(std::u16string_view(text));
  // Matched widths are cut from the last to the first, so each cut leaves the positions of
  // the earlier matches where they were.
  constexpr size_t kWidthLength = 5;  // "width", which group 1 follows
  for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
    const IcuRegex::Group& group = (*it)[1];
    if (!group.matched() || group.length == 0 || group.location < kWidthLength) continue;
    text.erase(group.location - kWidthLength, group.length);
  }
  return fromUTF16(text);
}

std::string SimplifyTables(std::string_view self) {
  return *SimplifyTablesInHtml(self);
}

std::optional<std::string> subStringFrom(std::string_view self,
                                         std::optional<std::string_view> startMarker,
                                         std::optional<std::string_view> endMarker,
                                         bool includeAll) {
  if (!startMarker || !endMarker || startMarker->empty() || endMarker->empty()) {
    return std::nullopt;
  }
  const size_t start = self.find(*startMarker);
  const size_t end = self.find(*endMarker);
  if (start == std::string_view::npos || end == std::string_view::npos) return std::nullopt;
  if (end <= start) return std::nullopt;
  if (includeAll) return std::string(self.substr(start, end + endMarker->size() - start));
  const size_t afterStart = start + startMarker->size();
  if (end < afterStart) return std::nullopt;
  return std::string(self.substr(afterStart, end - afterStart));
}

}  // namespace qimu
