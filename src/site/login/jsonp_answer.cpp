/*
 * Makes the time texts for the passport's JSONP queries and reads the object out of the wrapped
 * answers.
 */
#include "site/login/jsonp_answer.h"

#include <cstdint>

#include "common/text/icu_regex.h"
#include "common/app/utility.h"
#include "platform/foundation/date.h"
#include "site/parse/site_scrape.h"

namespace qimu::site {

std::string wholeSecondsText() {
  // The cast drops the fraction: 1700000000.9 gives "1700000000", and jsonpTimeValue makes
  // "0.1700000000" of it.
  return std::to_string(static_cast<uint64_t>(Date::now().timeIntervalSince1970()));
}

std::string jsonpTimeValue() {
  return "0." + wholeSecondsText();
}

std::optional<Dictionary> jsonpObject(std::string_view body) {
  // The greedy match keeps nested objects whole: cb({"a":{"b":1}}) gives {"a":{"b":1}}.
  static const std::optional<IcuRegex> wrapped = IcuRegex::compile("(\\{.*\\})");
  std::optional<std::string> json = capture(wrapped, std::string(body));
  if (!json) return std::nullopt;
  Value parsed = Utility::ParserJSONString(*json);
  if (const Dictionary* object = parsed.dictionary()) return *object;
  return std::nullopt;
}

}  // namespace qimu::site
