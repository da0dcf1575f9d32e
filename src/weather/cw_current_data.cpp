/*
 * Fills one weather record from a forecast dictionary and a current-conditions dictionary, and
 * carries it to and from a keyed archive. updateYubao picks the dictionary to read, then takes the
 * header, the days and the life indexes in that order; the header goes straight into the fields,
 * while days and indexes are built aside and swapped in. updateSK works independently of it. The
 * date methods all start from strYangLiDate, so they give nothing until a header with a date has
 * been read. copy, isEqual, encodeWithCoder and initWithCoder each list the fields by hand and
 * have to stay in step.
 */
#include "weather/cw_current_data.h"

#include "common/collections/nsarray_exdata.h"
#include "common/dates/nsdate_ex.h"
#include "platform/foundation/file_manager.h"
#include "weather/nsdate_cweather.h"
#include "weather/nsdictionary_exc.h"
#include "weather/nsstring_cweather.h"
#include "weather/weather_text.h"

namespace qimu {

namespace {

// The forecast dictionary itself, or its "weatherinfo" member when it has one (nullptr when
// that member is no dictionary).
const Dictionary* forecastInfo(const Dictionary& dictionary) {
  // Once the key is there the outer dictionary is no longer considered: a "weatherinfo" of another
  // type makes updateYubao fail.
  if (isContainsKey(dictionary, "weatherinfo")) return dictionary.get("weatherinfo").dictionary();
  return &dictionary;
}

// A value as text: texts as they are, numbers by their description; nothing otherwise.
OptString textOf(const Value& value) {
  if (value.isString() || value.isNumber()) return value.stringValue();
  return std::nullopt;
}

OptString elementText(const Array& table, int64_t index) {
  if (const std::string* text = safe_stringAtIndex(table, index)) return *text;
  return std::nullopt;
}

// The temperature number in the text under `key` of a one-entry temperature dictionary.
OptString temperatureText(const Dictionary& temperatures, std::string_view key) {
  OptString text = textOf(temperatures.get(key));
  if (!text) return std::nullopt;
  // Takes the first run of digits and minus signs, so "-3℃" gives "-3".
  return weather_text::firstCapture(*text, "([-|0-9]+)");
}

}  // namespace

bool CWCurrentData::updateSK(const std::optional<Dictionary>& dictionary) {
  if (!dictionary) return false;
  // Built before the member is touched, so a dictionary that yields nothing leaves the old
  // conditions in place.
  auto sk = CWSKData::WSKData(dictionary);
  if (!sk) return false;
  mSKData = std::move(sk);
  return true;
}

bool CWCurrentData::updateYubao(const std::optional<Dictionary>& dictionary) {
  if (!dictionary) return false;
  const Dictionary* info = forecastInfo(*dictionary);
  if (!info) return false;
  // Has to come first: it refuses a dictionary without "cityid" before any field has changed.
  if (!kw_handleWeatherHeaderInfo(*info)) return false;
  if (!kw_handleWeatherYuBao(*info)) return false;
  kw_hanleLifeIndex(*info);
  bNightData = false;
  // Copies the dictionary that was read, which is the inner one when "weatherinfo" is present. It
  // runs last, so a failed update keeps the previous source.
  mOrgWeatherInfo = *info;
  return true;
}

bool CWCurrentData::kw_handleWeatherHeaderInfo(const Dictionary& info) {
  if (!isContainsKey(info, "cityid")) return false;
  strCityID = textOf(info.get("cityid"));
  if (OptString today = textOf(info.get("today"))) {
    // Tried from the most specific pattern to the loosest, and the first match wins:
    // "今天是2014年05月06日 星期二" gives "2014年05月06日" at the first pattern, "2014-05-06 08:00" gives
    // "2014-05-06" at the third. Without a match the earlier date stays.
    for (const char* pattern :
         {"今天是(\\d+年\\d+月\\d+日)", "(\\d+年\\d+月\\d+日)", "(\\d{1,4}-\\d{1,2}-\\d{1,2})"}) {
      if (auto date = weather_text::firstCapture(*today, pattern)) {
        strYangLiDate = *date;
        break;
      }
    }
    // The lunar date is the word after the weekday: "星期二 四月初八" gives "四月初八". A text that ends at
    // the weekday does not match and leaves strNongLiDate alone.
    if (auto lunar = weather_text::firstCapture(*today, "星期\\S+\\s+(\\S+)")) strNongLiDate = *lunar;
    if (auto week = weather_text::firstCapture(*today, "(星期\\S+)")) strWeek = *week;
  }
  // Only a fallback: a weekday found in "today" takes precedence over the "week" key.
  if (!strWeek) {
    if (OptString week = textOf(info.get("week"))) strWeek = *week;
  }
  if (OptString release = textOf(info.get("DataReleaseTime"))) {
    // The hour needs white space before it and a colon after it, so "2014-05-06 08:00" gives "08".
    if (auto hour = weather_text::firstCapture(*release, "\\s+(\\d{1,2}):")) strIssueTime = *hour;
  }
  kw_setCurrentDateFromServer();
  return true;
}

void CWCurrentData::kw_setCurrentDateFromServer() {
  strLocalDate = localFullStringToChinaDate(0);
}

bool CWCurrentData::kw_handleWeatherYuBao(const Dictionary& info) {
  bNightData = false;
  return kw_handleDayTimeWeatherYuBao(info);
}

// Reads each table by position: 1 is the label of the first half, 2 its weather word, 3 its
// temperature, 4 its direction and 5 its force; 7 to 10 hold the same four values for the second
// half. A forecast that begins at night has only the night half in its first row, so the code has
// to detect that and store elements 2, 4 and 5 as the night values.
bool CWCurrentData::kw_handleDayTimeWeatherYuBao(const Dictionary& info) {
  bool night = false;
  bool shifted = false;
  std::vector<std::shared_ptr<CWData>> days;
  std::shared_ptr<CWData> firstDay, secondDay;
  for (int i = 0; i <= 5; ++i) {
    const Array* table = info.get("Table_" + std::to_string(i)).array();
    if (!table) continue;
    // Once set, the flag holds for the remaining tables; their labels are not looked at again.
    if (!night) {
      OptString label = elementText(*table, 1);
      night = label && weather_text::contains(*label, "夜间");
    }
    OptString highText, lowText;
    if (const Dictionary* first = safe_dictionaryAtIndex(*table, 3)) {
      // The key decides between high and low, not the position, because in a night-only row
      // element 3 holds the low.
      if (isContainsKey(*first, "高温")) {
        highText = temperatureText(*first, "高温");
      } else if (isContainsKey(*first, "低温")) {
        lowText = temperatureText(*first, "低温");
      }
    }
    if (const Dictionary* second = safe_dictionaryAtIndex(*table, 8)) {
      if (isContainsKey(*second, "高温")) {
        highText = temperatureText(*second, "高温");
      } else if (isContainsKey(*second, "低温")) {
        lowText = temperatureText(*second, "低温");
      }
    }
    float low = lowText && !lowText->empty() ? weather_text::floatValue(*lowText) : kCWMissingLow;
    float high = kCWMissingHigh;
    if (highText && !highText->empty()) {
      high = weather_text::floatValue(*highText);
    } else if (!night && lowText) {
      night = !lowText->empty();
    }

    auto day = std::make_shared<CWData>();
    // Counted from the table number, so a gap stays visible: with "Table_1" missing, "Table_2"
    // still gets 3.
    day->dOffset = i + 1;
    day->fHighTemp = high;
    day->fLowTemp = low;
    // shifted limits this branch to one row; later rows are read as full days although night stays
    // true.
    if (night && !shifted) {
      // Only the night half of this day is left.
      day->strPMWeather = elementText(*table, 2);
      day->strPMfl = elementText(*table, 5);
      day->strPMfx = elementText(*table, 4);
      shifted = true;
    } else {
      day->strAMWeather = elementText(*table, 2);
      day->strAMfl = elementText(*table, 5);
      day->strAMfx = elementText(*table, 4);
      day->strPMWeather = elementText(*table, 7);
      day->strPMfl = elementText(*table, 10);
      day->strPMfx = elementText(*table, 9);
    }
    days.push_back(day);
    // Chosen by table number, not by place in the list. Both pointers share their objects with
    // days, so the changes made after the loop show up in the list.
    if (i == 0) firstDay = day;
    if (i == 1) secondDay = day;
  }
  // At night the first day shows the next day's high and day half; with no second day it
  // keeps its own values.
  if (night && firstDay && secondDay) {
    // With a low of 15 tonight and 24 / 14 tomorrow, the first day ends up as 24 / 15. Its own low
    // and night half are kept.
    firstDay->fHighTemp = secondDay->fHighTemp;
    firstDay->strAMWeather = secondDay->strAMWeather;
    firstDay->strAMfl = secondDay->strAMfl;
    firstDay->strAMfx = secondDay->strAMfx;
  }
  // Leaves the previous days in place when no table could be read.
  if (days.empty()) return false;
  mCWDataArray = std::move(days);
  return true;
}

// Replaces the whole list, so a forecast without "dayLiveing" empties it. An item that is no
// dictionary or lacks "ItemImage" still adds a blank CWLife, which keeps list positions equal to
// those in the source.
void CWCurrentData::kw_hanleLifeIndex(const Dictionary& info) {
  std::vector<std::shared_ptr<CWLife>> list;
  if (const Array* items = info.get("dayLiveing").array()) {
    for (const Value& item : *items) {
      auto life = std::make_shared<CWLife>();
      const Dictionary* entry = item.dictionary();
      if (entry && isContainsKey(*entry, "ItemImage")) {
        life->lKey = textOf(entry->get("ItemImage"));
        life->lValue = textOf(entry->get("itemTitle"));
        if (isContainsKey(*entry, "itemDetail")) life->lNotes = textOf(entry->get("itemDetail"));
      }
      list.push_back(std::move(life));
    }
  }
  mLifeIndexs = std::move(list);
}

std::optional<Data> CWCurrentData::objectArchiverData() const {
  Dictionary root;
  // A deep copy goes into the root, so the archived record shares no day or life objects with this
  // one.
  root.set(kCWCurrentDataArchiveKey, Value(ObjectPtr(copy())));
  return archivedDataWithRootObject(Value(std::move(root)));
}

std::shared_ptr<CWCurrentData> CWCurrentData::wcurrentDataForUnarchiver(
    const std::optional<Data>& data) {
  if (!data) return nullptr;
  auto root = unarchiveObjectWithData(*data);
  if (!root) return nullptr;
  return (*root)[kCWCurrentDataArchiveKey].objectAs<CWCurrentData>();
}

bool CWCurrentData::writeToFile(const std::string& path) const {
  auto data = objectArchiverData();
  return data && writeFileAtomically(path, *data);
}

std::shared_ptr<CWCurrentData> CWCurrentData::wcurrentDataForInfo(
    const std::optional<Dictionary>& info, const std::optional<Dictionary>& sk) {
  auto record = std::make_shared<CWCurrentData>();
  // Both results are taken before they are combined; calling the updates inside the || would skip
  // updateSK whenever the forecast succeeded.
  bool forecast = record->updateYubao(info);
  bool current = record->updateSK(sk);
  return forecast || current ? record : nullptr;
}

std::optional<Date> CWCurrentData::YuBaoIssueDate() const {
  if (!strYangLiDate) return std::nullopt;
  // Joins date and hour into a text such as "2014年05月06日 08:".
  if (strIssueTime) return dateRS222HourFromString(*strYangLiDate + " " + *strIssueTime + ":");
  return dateRS222FromString(*strYangLiDate);
}

std::optional<Date> CWCurrentData::dateTimeOfIndex(int i) const {
  if (!strYangLiDate) return std::nullopt;
  auto date = dateRS222FromString(*strYangLiDate);
  if (!date) return std::nullopt;
  // A day is a fixed 86400 seconds, so i = 2 adds 172800; a negative i goes back in time.
  return date->byAddingTimeInterval(i * 86400.0);
}

std::string CWCurrentData::stringWeekZW(int day) const {
  return stringZHOUWeekFromInt(day);
}

OptString CWCurrentData::offSetDateTime(int i) const {
  // Negative offsets are refused because the cast to unsigned would turn -1 into a huge day count.
  if (!strYangLiDate || i < 0) return std::nullopt;
  return dateSSS2String(*strYangLiDate, static_cast<unsigned>(i));
}

OptString CWCurrentData::offSetWeek(int i) const {
  auto date = dateTimeOfIndex(i);
  if (!date) return std::nullopt;
  return stringCHWeekFromInt(weekdayNumber(*date));
}

// Copies days and life indexes one by one, so changing the copy leaves this record alone. Null
// entries stay null to keep the positions.
std::shared_ptr<CWCurrentData> CWCurrentData::copy() const {
  auto other = std::make_shared<CWCurrentData>();
  other->mSKData = mSKData ? mSKData->copy() : nullptr;
  other->bNightData = bNightData;
  other->strCityID = strCityID;
  other->strNongLiDate = strNongLiDate;
  other->strYangLiDate = strYangLiDate;
  other->strIssueTime = strIssueTime;
  other->strWeek = strWeek;
  other->strLocalDate = strLocalDate;
  for (const auto& day : mCWDataArray) other->mCWDataArray.push_back(day ? day->copy() : nullptr);
  for (const auto& life : mLifeIndexs) other->mLifeIndexs.push_back(life ? life->copy() : nullptr);
  other->mOrgWeatherInfo = mOrgWeatherInfo;
  return other;
}

namespace {

template <class T>
bool sameRecords(const std::vector<std::shared_ptr<T>>& a, const std::vector<std::shared_ptr<T>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // When either side is null the pointers are compared, so two nulls match and a null never
    // equals a record; otherwise the contents decide.
    if (!a[i] || !b[i] ? a[i] != b[i] : !(*a[i] == *b[i])) return false;
  }
  return true;
}

}  // namespace

bool CWCurrentData::isEqual(const Object& other) const {
  auto* o = dynamic_cast<const CWCurrentData*>(&other);
  if (!o) return false;
  bool sameSK = !mSKData || !o->mSKData ? mSKData == o->mSKData : *mSKData == *o->mSKData;
  return sameSK && bNightData == o->bNightData && strCityID == o->strCityID &&
         strNongLiDate == o->strNongLiDate && strYangLiDate == o->strYangLiDate &&
         strIssueTime == o->strIssueTime && strWeek == o->strWeek &&
         strLocalDate == o->strLocalDate && sameRecords(mCWDataArray, o->mCWDataArray) &&
         sameRecords(mLifeIndexs, o->mLifeIndexs) && mOrgWeatherInfo == o->mOrgWeatherInfo;
}

std::string CWCurrentData::description() const {
  std::string text = "CWCurrentData:";
  auto field = [&text](const char* name, const OptString& value) {
    if (value) text += std::string(" ") + name + ":" + *value;
  };
  field("cityID", strCityID);
  field("nongli", strNongLiDate);
  field("yangli", strYangLiDate);
  field("issue", strIssueTime);
  field("week", strWeek);
  field("local", strLocalDate);
  text += bNightData ? " night" : " day";
  if (mSKData) text += "\n" + mSKData->description();
  for (const auto& day : mCWDataArray) {
    if (day) text += "\n" + day->description();
  }
  for (const auto& life : mLifeIndexs) {
    if (life) text += "\n" + life->description();
  }
  return text + "\nCWDATA-END!!!";
}

// The key strings are the stored format: initWithCoder reads the same ones, and renaming one would
// lose that field from existing archives.
void CWCurrentData::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(mSKData ? Value(ObjectPtr(mSKData)) : Value(), "mSKData");
  coder.encodeBool(bNightData, "bNightData");
  coder.encodeObject(textValue(strCityID), "strCityID");
  coder.encodeObject(textValue(strNongLiDate), "strNongLiDate");
  coder.encodeObject(textValue(strYangLiDate), "strYangLiDate");
  coder.encodeObject(textValue(strIssueTime), "strIssueTime");
  coder.encodeObject(textValue(strWeek), "strWeek");
  coder.encodeObject(textValue(strLocalDate), "strLocalDate");
  coder.encodeObject(recordListValue(mCWDataArray), "mCWDataArray");
  // An empty list is written as an empty value; initWithCoder turns that back into an empty list.
  coder.encodeObject(mLifeIndexs.empty() ? Value() : recordListValue(mLifeIndexs), "mLifeIndexs");
  coder.encodeObject(mOrgWeatherInfo ? Value(*mOrgWeatherInfo) : Value(), "mOrgWeatherInfo");
}

void CWCurrentData::initWithCoder(KeyedUnarchiver& coder) {
  mSKData = coder.decodeObject("mSKData").objectAs<CWSKData>();
  bNightData = coder.decodeBool("bNightData");
  strCityID = decodeText(coder, "strCityID");
  strNongLiDate = decodeText(coder, "strNongLiDate");
  strYangLiDate = decodeText(coder, "strYangLiDate");
  strIssueTime = decodeText(coder, "strIssueTime");
  strWeek = decodeText(coder, "strWeek");
  strLocalDate = decodeText(coder, "strLocalDate");
  mCWDataArray = recordListFrom<CWData>(coder.decodeObject("mCWDataArray")).value_or(
      std::vector<std::shared_ptr<CWData>>{});
  mLifeIndexs = recordListFrom<CWLife>(coder.decodeObject("mLifeIndexs")).value_or(
      std::vector<std::shared_ptr<CWLife>>{});
  // Cleared first, so that decoding into a used record does not keep its old dictionary when the
  // archive has none.
  mOrgWeatherInfo.reset();
  if (coder.containsValueForKey("mOrgWeatherInfo")) {
    Value info = coder.decodeObject("mOrgWeatherInfo");
    if (const Dictionary* dictionary = info.dictionary()) mOrgWeatherInfo = *dictionary;
  }
}

}  // namespace qimu
