/*
 * Turns a current-conditions dictionary into a record of texts, and gives that record a Fahrenheit
 * reading, equality, a log text and keyed storage. WSKData drives the parsing: it finds the
 * dictionary that holds the values, requires the city and the temperature, and passes the rest
 * through optionalText and observationTime. A value of the wrong kind throws DataError, which
 * WSKData catches, so a caller gets a complete record or nullptr. The temperature stays as the
 * text received and is converted on each call of strSKTempF.
 */
#include "weather/cw_sk_data.h"

#include <cstdio>

#include "common/dates/nsdate_ex.h"
#include "platform/foundation/log.h"
#include "weather/cw_unit.h"
#include "weather/nsdictionary_exc.h"
#include "weather/weather_text.h"

namespace qimu {

namespace {

// A value read as text: a text as it is, a number by its description; nothing otherwise.
std::optional<std::string> skTextOf(const Value& value) {
  if (value.isString() || value.isNumber()) return value.stringValue();
  return std::nullopt;
}

// Thrown by the reading code inside WSKData's try block to give up the whole record at once; it
// does not leave that method.
struct DataError {};

// The text under `key`: "" when the key is absent; a DataError when it holds no text.
std::string optionalText(const Dictionary& dictionary, std::string_view key) {
  if (!isContainsKey(dictionary, key)) return "";
  auto text = skTextOf(dictionary.get(key));
  if (!text) throw DataError{};
  return *text;
}

// The observation time: today's China date (yesterday's when the hour is later than the China
// hour) and the time text; China time an hour ago for a text of 0 or more than 5 characters.
std::string observationTime(const std::string& time) {
  size_t length = weather_text::characterCount(time);
  // Five characters are just enough for a time such as "23:50".
  if (length == 0 || length > 5) return localFullStringToChinaDate(-1);
  int hour = Value(weather_text::before(time, ":")).intValue();
  Date china = localToChinaDate();
  int chinaHour = static_cast<int>(getHour(china));
  // An hour later than China's present one must belong to yesterday. At 01:10 in China a text of
  // "23:50" moves the date back 22 hours, to 03:10 the day before; only the date is used, so the
  // odd hour does no harm. An hour above 24 leaves the date alone, as a large number would move it
  // back several days.
  if (hour <= 24 && chinaHour >= 0 && chinaHour <= 23 && chinaHour < hour) {
    china = china.byAddingTimeInterval(-3600.0 * (hour - chinaHour));
  }
  return std::to_string(getYear(china)) + "年" + std::to_string(getMonth(china)) + "月" +
         std::to_string(getDay(china)) + "日 " + time;
}

}  // namespace

std::shared_ptr<CWSKData> CWSKData::WSKData(const std::optional<Dictionary>& dictionary) {
  if (!dictionary) return nullptr;
  // Points into the caller's dictionary instead of copying it, so that it can step down to the
  // nested one.
  const Dictionary* source = &*dictionary;
  if (isContainsKey(*source, "weatherinfo")) {
    source = source->get("weatherinfo").dictionary();
    if (!source) return nullptr;
  }
  try {
    // A missing city or temperature ends quietly with nullptr, while one that is present but
    // unreadable is logged as a data error.
    if (!isContainsKey(*source, "city") || !isContainsKey(*source, "temp")) return nullptr;
    auto city = skTextOf(source->get("city"));
    auto temp = skTextOf(source->get("temp"));
    if (!city || !temp) throw DataError{};
    auto record = std::make_shared<CWSKData>();
    record->strFID = *city;
    record->strSKTemp = *temp;
    record->strFL = optionalText(*source, "WS");
    record->strFX = optionalText(*source, "WD");
    record->strSD = optionalText(*source, "SD");
    record->strAP = optionalText(*source, "qy");
    record->strSM = optionalText(*source, "wse");
    // Without "time" strTime stays nothing, unlike the other optional fields, which become an
    // empty text.
    if (isContainsKey(*source, "time")) {
      auto time = skTextOf(source->get("time"));
      if (!time) throw DataError{};
      record->strTime = observationTime(*time);
    }
    return record;
  } catch (const DataError&) {
    qlog("Data error...");
    return nullptr;
  }
}

OptString CWSKData::strSKTempF() const {
  if (!strSKTemp) return std::nullopt;
  const std::string& text = *strSKTemp;
  // A minus sign is skipped only at the front: "-5" is checked from the 5 and becomes "23.0",
  // while "5-" is returned unchanged.
  size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  bool digit = false;
  for (size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '.') {
      return text;
    }
  }
  // Texts such as "", "-" or "." pass the loop without a digit and are returned as they are, not
  // converted as a number.
  if (!digit) return text;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f",
                static_cast<double>(celsiusToFahrenheit(weather_text::floatValue(text))));
  return std::string(buffer);
}

bool CWSKData::operator==(const CWSKData& other) const {
  return strFID == other.strFID &&
         strSKTemp == other.strSKTemp &&
         strFX == other.strFX &&
         strFL == other.strFL &&
         strSD == other.strSD &&
         strAP == other.strAP &&
         strTime == other.strTime &&
         strSM == other.strSM;
}

bool CWSKData::isEqual(const Object& other) const {
  auto* sk = dynamic_cast<const CWSKData*>(&other);
  return sk && *sk == *this;
}

std::string CWSKData::description() const {
  auto text = [](const OptString& s) { return s.value_or("(null)"); };
  return "SK-START city:" + text(strFID) + " temp:" + text(strSKTemp) + " WD:" + text(strFX) +
         " WS:" + text(strFL) + " SD:" + text(strSD) + " qy:" + text(strAP) +
         " time:" + text(strTime) + " wse:" + text(strSM) + " SKEND!!!";
}

void CWSKData::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(textValue(strFID), "strFID");
  coder.encodeObject(textValue(strSKTemp), "strSKTemp");
  coder.encodeObject(textValue(strFX), "strFX");
  coder.encodeObject(textValue(strFL), "strFL");
  coder.encodeObject(textValue(strSD), "strSD");
  coder.encodeObject(textValue(strAP), "strAP");
  coder.encodeObject(textValue(strTime), "strTime");
  coder.encodeObject(textValue(strSM), "strSM");
}

void CWSKData::initWithCoder(KeyedUnarchiver& coder) {
  strFID = decodeText(coder, "strFID");
  strSKTemp = decodeText(coder, "strSKTemp");
  strFX = decodeText(coder, "strFX");
  strFL = decodeText(coder, "strFL");
  strSD = decodeText(coder, "strSD");
  strAP = decodeText(coder, "strAP");
  strTime = decodeText(coder, "strTime");
  strSM = decodeText(coder, "strSM");
}

}  // namespace qimu
