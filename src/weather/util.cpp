/*
 * Forwards to the platform's JSON, Base64 and date functions.
 */
#include "weather/util.h"

#include "common/dates/nsdate_ex.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"

namespace qimu {

std::optional<Dictionary> Util::parseJsonData(const std::optional<Data>& data) {
  if (!data) return std::nullopt;
  auto value = jsonParse(*data);
  if (!value) {
    qlog("JSON DATA FAILED!\n");
    return std::nullopt;
  }
  // Valid JSON with another top level, such as [1,2], falls through to nullopt without a log line.
  if (const Dictionary* dictionary = value->dictionary()) return *dictionary;
  return std::nullopt;
}

std::string Util::base64forData(const Data& data) {
  return base64Encode(data);
}

std::optional<Date> Util::dateFromRFC1123String(std::string_view text) {
  // The qualifier picks the free function; without it the name would find this member and recurse.
  return qimu::dateFromRFC1123String(text);
}

}  // namespace qimu
