/*
 * Cuts, matches and measures text for the weather code. The cutting functions return copies, so a
 * result may outlive the text it came from. Only firstCapture keeps state between calls, a
 * mutex-guarded cache of compiled patterns.
 */
#include "weather/weather_text.h"

#include <map>
#include <mutex>

#include "common/text/icu_regex.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/ustring.h"
#include "platform/foundation/value.h"

namespace qimu::weather_text {

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  // An empty separator would be found without `start` ever moving on, and the loop would not end.
  if (separator.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) break;
    parts.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  // The rest is added even when empty: "a,,b," gives "a", "", "b" and "", and an empty text gives
  // one empty part.
  parts.emplace_back(text.substr(start));
  return parts;
}

std::string trimSpacesTabs(std::string_view text) {
  return std::string(trimAscii(text, " \t"));
}

std::string before(std::string_view text, std::string_view separator) {
  size_t at = text.find(separator);
  return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

std::string after(std::string_view text, std::string_view separator) {
  size_t at = text.find(separator);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at + separator.size()));
}

std::optional<std::string> firstCapture(std::string_view text, const std::string& pattern,
                                        size_t group) {
  // A pattern that does not compile is cached as nullopt and not tried again. Entries are never
  // removed, so patterns should come from a small fixed set.
  static std::mutex mutex;
  static std::map<std::string, std::optional<IcuRegex>> compiled;
  std::optional<IcuRegex> regex;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = compiled.find(pattern);
    if (it == compiled.end()) it = compiled.emplace(pattern, IcuRegex::compile(pattern)).first;
    // The copy lets the matching run after the lock is released.
    regex = it->second;
  }
  if (!regex) return std::nullopt;
  auto match = regex->firstMatch(text);
  // A group can stay out of a successful match: "(a)|(b)" on "b" leaves group 1 unmatched.
  if (!match || group >= match->groups.size() || !match->groups[group].matched()) {
    return std::nullopt;
  }
  return match->groups[group].text;
}

float floatValue(std::string_view text) {
  return static_cast<float>(Value(std::string(text)).doubleValue());
}

// Counts code points, not bytes: "北京" is 2 although it takes six bytes.
size_t characterCount(std::string_view text) {
  return codePointCount(text);
}

}  // namespace qimu::weather_text
