#pragma once
// Util: small helpers of the weather records: the Celsius sign, a JSON reader that answers
// dictionaries only, Base64, the RFC 1123 date reader and the plausible-temperature test.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/data.h"
#include "platform/foundation/date.h"
#include "platform/foundation/value.h"

namespace qimu {

class Util {
 public:
  static std::string TempFlag() { return "℃"; }
  // The bytes read as UTF-8 JSON: the dictionary, or nullopt for anything else (logged
  // "JSON DATA FAILED!\n" when the text is not JSON).
  static std::optional<Dictionary> parseJsonData(const std::optional<Data>& data);
  // Standard Base64 with "=" padding.
  static std::string base64forData(const Data& data);
  // An RFC 1123 date ("Sun, 06 Nov 1994 08:49:37 GMT"; the weekday and the seconds optional).
  static std::optional<Date> dateFromRFC1123String(std::string_view text);
  // −120 < x < 120.
  static bool availabilityTemp(float x) { return x > -120 && x < 120; }
};

}  // namespace qimu
