#include "common/text/icu_regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "platform/foundation/ustring.h"

namespace qimu {

struct IcuRegex::Impl {
  // RegexPattern is safe to share between threads once built; each thread matches with its
  // own matchers (see MatcherLease).
  std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// A matcher of one pattern, kept by the thread that uses it so that a pattern matched again and
// again (a row's floor, a member id) does not build a matcher each time. A thread keeps the
// matchers of its most recently used patterns; an entry owns its pattern, so a matcher never
// outlives the pattern it was made from.
struct CachedMatcher {
  std::shared_ptr<const void> owner;  // declared first: destroyed after the matcher
  const icu::RegexPattern* pattern = nullptr;
  std::unique_ptr<icu::RegexMatcher> matcher;
  bool inUse = false;
};

constexpr size_t kMatchersPerThread = 16;

std::vector<CachedMatcher>& threadMatchers() {
  thread_local std::vector<CachedMatcher> matchers;
  return matchers;
}

// The thread's matcher of a pattern, reset to a text, for the length of one call; a fresh one
// when the thread's matcher is already in use further up the stack. `Owner` is the shared
// pointer that keeps the pattern alive.
class MatcherLease {
 public:
  template <typename Owner>
  MatcherLease(const Owner& owner, const icu::UnicodeString& text) {
    const icu::RegexPattern* pattern = owner->pattern.get();
    std::vector<CachedMatcher>& matchers = threadMatchers();
    bool busy = false;
    for (size_t i = 0; i < matchers.size(); ++i) {
      if (matchers[i].pattern == pattern) {
        busy = matchers[i].inUse;
        if (!busy) index_ = i;
        break;
      }
    }
    UErrorCode status = U_ZERO_ERROR;
    if (index_ == kNone && !busy) {
      std::unique_ptr<icu::RegexMatcher> made(pattern->matcher(status));
      if (U_FAILURE(status) || !made) return;
      if (matchers.size() == kMatchersPerThread) {
        // Evict the least recently added entry that is not in use further up the stack.
        for (auto it = matchers.begin(); it != matchers.end(); ++it) {
          if (!it->inUse) {
            matchers.erase(it);
            break;
          }
        }
      }
      matchers.push_back(CachedMatcher{owner, pattern, std::move(made), false});
      index_ = matchers.size() - 1;
    }
    if (index_ != kNone) {
      matchers[index_].inUse = true;
      matcher_ = matchers[index_].matcher.get();
      matcher_->reset(text);
    } else {
      own_.reset(pattern->matcher(text, status));
      if (U_FAILURE(status)) own_.reset();
      matcher_ = own_.get();
    }
  }
  ~MatcherLease() {
    if (index_ == kNone) return;
    // Forget the caller's text, which goes away after the call.
    static const icu::UnicodeString kEmpty;
    matcher_->reset(kEmpty);
    for (CachedMatcher& entry : threadMatchers()) {
      if (entry.matcher.get() == matcher_) entry.inUse = false;
    }
  }
  MatcherLease(const MatcherLease&) = delete;
  MatcherLease& operator=(const MatcherLease&) = delete;

  // nullptr when no matcher could be made.
  icu::RegexMatcher* get() const { return matcher_; }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t index_ = kNone;
  icu::RegexMatcher* matcher_ = nullptr;
  std::unique_ptr<icu::RegexMatcher> own_;
};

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
template <typename Owner>
std::vector<IcuRegex::Match> collectMatches(const Owner& impl,
                                            const icu::UnicodeString& text, bool firstOnly) {
  std::vector<IcuRegex::Match> result;
  UErrorCode status = U_ZERO_ERROR;
  MatcherLease lease(impl, text);
  icu::RegexMatcher* matcher = lease.get();
  if (!matcher) return result;
  const int32_t groupCount = matcher->groupCount();
  while (matcher->find(status) && U_SUCCESS(status)) {
    IcuRegex::Match match;
    match.groups.resize(static_cast<size_t>(groupCount) + 1);
    for (int32_t g = 0; g <= groupCount; ++g) {
      const int32_t start = matcher->start(g, status);
      const int32_t end = matcher->end(g, status);
      if (U_FAILURE(status)) return result;
      if (start < 0) continue;  // the group took no part in this match
      IcuRegex::Group& group = match.groups[static_cast<size_t>(g)];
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
  return static_cast<size_t>(matcher->groupCount());
}

bool IcuRegex::isFound(std::u16string_view text) const {
  const icu::UnicodeString unicode = unicodeOf(text);
  UErrorCode status = U_ZERO_ERROR;
  MatcherLease lease(impl_, unicode);
  icu::RegexMatcher* matcher = lease.get();
  if (!matcher) return false;
  const bool found = matcher->find(status);
  return U_SUCCESS(status) && found;
}

bool IcuRegex::isFound(std::string_view text) const {
  return isFound(std::u16string_view(toUTF16(text)));
}

std::optional<IcuRegex::Match> IcuRegex::firstMatch(std::string_view text) const {
  const icu::UnicodeString unicode = unicodeOf(toUTF16(text));
  auto matches = collectMatches(impl_, unicode, true);
  if (matches.empty()) return std::nullopt;
  return std::move(matches.front());
}

std::vector<IcuRegex::Match> IcuRegex::allMatches(std::u16string_view text) const {
  return collectMatches(impl_, unicodeOf(text), false);
}

std::vector<IcuRegex::Match> IcuRegex::allMatches(std::string_view text) const {
  return allMatches(std::u16string_view(toUTF16(text)));
}

std::u16string IcuRegex::replaceAll(std::u16string_view text,
                                    std::u16string_view replacement) const {
  const icu::UnicodeString unicode = unicodeOf(text);
  UErrorCode status = U_ZERO_ERROR;
  MatcherLease lease(impl_, unicode);
  icu::RegexMatcher* matcher = lease.get();
  if (!matcher) return std::u16string(text);
  const icu::UnicodeString result = matcher->replaceAll(unicodeOf(replacement), status);
  if (U_FAILURE(status)) return std::u16string(text);
  return u16Of(result);
}

std::string IcuRegex::replaceAll(std::string_view text, std::string_view replacement) const {
  return fromUTF16(
      replaceAll(std::u16string_view(toUTF16(text)), std::u16string_view(toUTF16(replacement))));
}

}  // namespace qimu
