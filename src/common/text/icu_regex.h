#pragma once
// A compiled regular expression (ICU syntax) that any thread may use at the same time.
//
// Compile a pattern once (typically into a function-local static) and match it as often as
// needed: each call makes its own matcher, so the compiled form is never changed after
// construction. Positions and lengths are in UTF-16 units, as the platform's ranges were;
// the texts of a match are UTF-8.
//
// Replacement templates use "$n" for group n and "\" to quote the next character.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qimu {

class IcuRegex {
 public:
  // Options, combined with "|".
  enum Options : unsigned {
    kNoOptions = 0,
    kCaseInsensitive = 1u << 0,     // letters match without regard to case
    kDotMatchesLineEnds = 1u << 1,  // "." also matches line ends
    kMultiline = 1u << 2,           // "^" and "$" match at every line start and end
  };

  // The location of a group that took no part in the match.
  static constexpr size_t kNoGroup = static_cast<size_t>(-1);

  struct Group {
    size_t location = kNoGroup;  // UTF-16 units from the start of the text
    size_t length = 0;
    std::string text;  // "" for a group that did not take part
    bool matched() const { return location != kNoGroup; }
  };
  // groups[0] is the whole match, groups[n] capture group n.
  struct Match {
    std::vector<Group> groups;
    const Group& operator[](size_t n) const { return groups[n]; }
  };

  // nullopt (and the reason in *error) when the pattern does not compile.
  static std::optional<IcuRegex> compile(std::string_view pattern, unsigned options = kNoOptions,
                                         std::string* error = nullptr);

  size_t numberOfCaptureGroups() const;

  // Whether the pattern occurs anywhere in the text.
  bool isFound(std::string_view text) const;
  bool isFound(std::u16string_view text) const;

  // The first match, or every match left to right (matches never overlap).
  std::optional<Match> firstMatch(std::string_view text) const;
  std::vector<Match> allMatches(std::string_view text) const;
  std::vector<Match> allMatches(std::u16string_view text) const;

  // Every match replaced by the template, in one pass.
  std::string replaceAll(std::string_view text, std::string_view replacement) const;
  std::u16string replaceAll(std::u16string_view text, std::u16string_view replacement) const;

 private:
  struct Impl;
  explicit IcuRegex(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};

}  // namespace qimu
