/*
 * Turns answer bytes into dictionaries, with jsonObject as the shared test for a JSON object.
 * currentConditions answers nullopt at the first step that fails, while forecast falls back to the
 * page parser and so has a dictionary to return in either case.
 */
#include "weather/weather_response.h"

#include <string_view>

#include "platform/foundation/json.h"
#include "platform/foundation/ustring.h"
#include "weather/chtml_weather_xml.h"
#include "weather/weather_text.h"

namespace qimu::weather_response {

namespace {

// Valid JSON of another kind, such as an array, also answers nullopt.
std::optional<Dictionary> jsonObject(std::string_view text) {
  auto value = jsonParse(text);
  if (!value) return std::nullopt;
  if (const Dictionary* dictionary = value->dictionary()) return *dictionary;
  return std::nullopt;
}

}  // namespace

std::optional<Dictionary> currentConditions(const std::optional<Data>& body) {
  if (!body) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(body->data()), body->size());
  if (!isValidUTF8(text)) return std::nullopt;
  // Only white space may stand between the name and "=", so "dataSKx = 1" does not match.
  auto assigned = weather_text::firstCapture(text, "dataSK\\s*=\\s*(.+)");
  if (!assigned) return std::nullopt;
  return jsonObject(*assigned);
}

Dictionary forecast(const OptString& cityID, const std::optional<Data>& body) {
  if (body) {
    std::string_view text(reinterpret_cast<const char*>(body->data()), body->size());
    if (auto dictionary = jsonObject(text)) return *dictionary;
  }
  // An absent body comes here too; the parser must run before its result is read.
  CHTMLWeatherXML parser(cityID, body);
  parser.startParser();
  return parser.parserResult();
}

}  // namespace qimu::weather_response
