/*
 * Wraps ICU regular expressions behind UTF-8 and UTF-16 calls. compile builds a pattern once, and
 * each search or replacement then makes its own matcher from it, so no match state carries over
 * between calls. ICU works on UTF-16, so the UTF-8 overloads convert on the way in, and text
 * results are converted back. Once a pattern has compiled, an ICU failure is not reported: it
 * shows up as fewer or no matches, zero groups or the unchanged text.
 */
#include "common/icu_regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "platform/foundation/ustring.h"

namespace qimu {

struct IcuRegex::Impl {
  // RegexPattern is safe to share between threads once built; matchers are made per call.
  std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// Copies the units, so the result stays valid after the viewed string is gone; firstMatch relies
// on this when it passes a temporary.
icu::UnicodeString unicodeOf(std::u16string_view text) {
  return icu::UnicodeString(text.data(), static_cast<int32_t>(text.size()));
}

std::u16string u16Of(const icu::UnicodeString& text) {
  return std::u16string(text.getBuffer(), static_cast<size_t>(text.length()));
}

uint32_t flagsOf(unsigned options) {
  uint32_t flags = 0;
  if (options & IcuRegex::kCaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
  if (options & IcuRegex::kDotMatchesLineEnds) flags |= UREGEX_DOTALL;
  if (options & IcuRegex::kMultiline) flags |= UREGEX_MULTILINE;
  return flags;
}

// Every match of the pattern over the text, in order.
std::vector<IcuRegex::Match> collectMatches(const icu::RegexPattern& pattern,
                                            const icu::UnicodeString& text, bool firstOnly) {
  std::vector<IcuRegex::Match> result;
  UErrorCode status = U_ZERO_ERROR;
  // The matcher refers to the text instead of copying it, so the text must outlive the matcher.
  std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
  if (U_FAILURE(status) || !matcher) return result;
  const int32_t groupCount = matcher->groupCount();
  while (matcher->find(status) && U_SUCCESS(status)) {
    IcuRegex::Match match;
    // Slot 0 is the whole match and slots 1 to groupCount are the capture groups. For (a)(b)? on
    // "a" there are three slots, and the last keeps its default values because that group took no
    // part.
    match.groups.resize(static_cast<size_t>(groupCount) + 1);
    for (int32_t g = 0; g <= groupCount; ++g) {
      const int32_t start = matcher->start(g, status);
      const int32_t end = matcher->end(g, status);
      // Drops the match being built but keeps the complete ones found before it.
      if (U_FAILURE(status)) return result;
      if (start < 0) continue;  // the group took no part in this match
      IcuRegex::Group& group = match.groups[static_cast<size_t>(g)];
      // Positions count UTF-16 units, even when the caller passed UTF-8: in "é1" the digit is at
      // location 1, although it is the third byte.
      group.location = static_cast<size_t>(start);
      group.length = static_cast<size_t>(end - start);
      group.text = fromUTF16(
          std::u16string_view(text.getBuffer() + start, static_cast<size_t>(end - start)));
    }
    result.push_back(std::move(match));
    if (firstOnly) break;
  }
  return result;
}

}  // namespace

std::optional<IcuRegex> IcuRegex::compile(std::string_view pattern, unsigned options,
                                          std::string* error) {
  const std::u16string units = toUTF16(pattern);
  UParseError parseError{};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> compiled(
      icu::RegexPattern::compile(unicodeOf(units), flagsOf(options), parseError, status));
  if (U_FAILURE(status) || !compiled) {
    // The caller's string is written only on failure; a successful compile leaves its old content
    // in place.
    if (error) {
      *error = std::string(u_errorName(status)) + " at offset " + std::to_string(parseError.offset);
    }
    return std::nullopt;
  }
  auto impl = std::make_shared<Impl>();
  impl->pattern = std::move(compiled);
  return IcuRegex(std::move(impl));
}

size_t IcuRegex::numberOfCaptureGroups() const {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(impl_->pattern->matcher(status));
  if (U_FAILURE(status) || !matcher) return 0;
  // Group 0 is not counted, so (a)(b) gives 2 while a Match of it holds 3 groups.
  return static_cast<size_t>(matcher->groupCount());
}

bool IcuRegex::isFound(std::u16string_view text) const {
  const icu::UnicodeString unicode = unicodeOf(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(impl_->pattern->matcher(unicode, status));
  if (U_FAILURE(status) || !matcher) return false;
  const bool found = matcher->find(status);
  return U_SUCCESS(status) && found;
}

bool IcuRegex::isFound(std::string_view text) const {
  // The converted string is a temporary that lives until the whole expression ends, so the view
  // stays valid during the call.
  return isFound(std::u16string_view(toUTF16(text)));
}

std::optional<IcuRegex::Match> IcuRegex::firstMatch(std::string_view text) const {
  const icu::UnicodeString unicode = unicodeOf(toUTF16(text));
  auto matches = collectMatches(*impl_->pattern, unicode, true);
  if (matches.empty()) return std::nullopt;
  return std::move(matches.front());
}

std::vector<IcuRegex::Match> IcuRegex::allMatches(std::u16string_view text) const {
  return collectMatches(*impl_->pattern, unicodeOf(text), false);
}

std::vector<IcuRegex::Match> IcuRegex::allMatches(std::string_view text) const {
  return allMatches(std::u16string_view(toUTF16(text)));
}

std::u16string IcuRegex::replaceAll(std::u16string_view text,
                                    std::u16string_view replacement) const {
  const icu::UnicodeString unicode = unicodeOf(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(impl_->pattern->matcher(unicode, status));
  if (U_FAILURE(status) || !matcher) return std::u16string(text);
  // The replacement follows ICU syntax, where $1 inserts group 1 and a literal dollar sign needs a
  // backslash: with (\d+) and "<$1>", "a12" becomes "a<12>". A reference to a group the pattern
  // lacks is an error, so the text comes back unchanged.
  const icu::UnicodeString result = matcher->replaceAll(unicodeOf(replacement), status);
  if (U_FAILURE(status)) return std::u16string(text);
  return u16Of(result);
}

std::string IcuRegex::replaceAll(std::string_view text, std::string_view replacement) const {
  return fromUTF16(
      replaceAll(std::u16string_view(toUTF16(text)), std::u16string_view(toUTF16(replacement))));
}

}  // namespace qimu
