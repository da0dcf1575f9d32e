// The display texts of a user city's weather: every getter answers a fixed placeholder when
// the data is missing, so the views never test for nothing.
#include <cstdio>

#include "common/dates/nsdate_ex.h"
#include "weather/cw_unit.h"
#include "weather/n_calendar.h"
#include "weather/nsdate_cweather.h"
#include "weather/u_city_info.h"
#include "weather/wd_setting.h"
#include "weather/wd_utility.h"
#include "weather/weather_text.h"

namespace qimu {

namespace {

constexpr char kNoForecast[] = "暂无预报";
constexpr char kNoObservation[] = "暂无实况";
constexpr char kNone[] = "暂无";
constexpr char kNotAvailable[] = "N/A";
// Padded with spaces, unlike kNotAvailable; weatherSKTemp is its one user here.
constexpr char kNoCurrentTemp[] = "    N/A    ";
constexpr char kLightWind[] = "微风";
constexpr char kNoSteadyWind[] = "无持续风向";

// Whole degrees, cut toward zero.
int wholeDegrees(float value) {
  return static_cast<int>(value);
}

// A missing direction becomes empty text, so callers can join and compare the result without
// testing the optional again.
std::string withoutSteadyWind(const OptString& direction) {
  if (direction && *direction == kNoSteadyWind) return kLightWind;
  return direction.value_or("");
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since an empty one matches at every
// position.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

}  // namespace

// The pointer is borrowed from mCWDataArray and lasts only as long as that entry. Null covers
// missing weather data, an index past the end and an empty slot, so callers need just one test.
const CWData* UCityInfo::dayAt(unsigned i) const {
  if (!mCWData || i >= mCWData->mCWDataArray.size()) return nullptr;
  return mCWData->mCWDataArray[i].get();
}

// Gives for example "5月3日" followed by the weekday in brackets; month and day are not padded. The
// weekday comes from mCWData, so without it the brackets are left out. The year is not part of the
// label, which matters where labels are compared as text.
std::string UCityInfo::dateLabel(Date date) const {
  std::string week = mCWData ? mCWData->stringWeekZW(weekdayNumber(date)) : "";
  std::string label = std::to_string(getMonth(date)) + "月" + std::to_string(getDay(date)) + "日";
  if (!week.empty()) label += "(" + week + ")";
  return label;
}

// Finds today's entry by comparing display labels, so weatherDateOfIndex has to use exactly the
// format of dateLabel. The result is 0 when there is no data or no issue date, and the array size
// when no entry is today. Callers must therefore check the result against the size before using it
// as an index.
int UCityInfo::justtingSetOff() const {
  if (!mCWData || !mCWData->YuBaoIssueDate() || mCWData->mCWDataArray.empty()) return 0;
  std::string today = dateLabel(WDUtility::currentChinaDate());
  int count = static_cast<int>(mCWData->mCWDataArray.size());
  for (int i = 0; i < count; ++i) {
    if (weatherDateOfIndex(static_cast<unsigned>(i)) == today) return i;
  }
  return count;
}

std::string UCityInfo::wDateOfIndex(unsigned i) const {
  if (!dayAt(i)) return "";
  auto date = mCWData->dateTimeOfIndex(static_cast<int>(i));
  if (!date) return "";
  return dateLabel(*date);
}

// The month and day fit in uint8_t, so the narrowing casts lose nothing.
std::string UCityInfo::wNONGLIDateOfIndex(unsigned i) const {
  if (!dayAt(i)) return "";
  auto date = mCWData->dateTimeOfIndex(static_cast<int>(i));
  if (!date) return "";
  return NCalendar::nongForYear(getYear(*date), static_cast<uint8_t>(getMonth(*date)),
                                static_cast<uint8_t>(getDay(*date)));
}

// A missing day gives an empty string, while a day without a morning text gives an empty optional;
// a caller can tell the two apart.
OptString UCityInfo::weatherAMStateOfIndex(unsigned i) const {
  const CWData* day = dayAt(i);
  if (!day) return std::string();
  return day->strAMWeather;
}

OptString UCityInfo::weatherPMStateOfIndex(unsigned i) const {
  const CWData* day = dayAt(i);
  if (!day) return std::string();
  return day->strPMWeather;
}

OptString UCityInfo::weatherSKState(bool isDay, unsigned i) const {
  return isDay ? weatherAMStateOfIndex(i) : weatherPMStateOfIndex(i);
}

// Equal halves are shown once and different ones are joined: "晴" and "多云" give "晴转多云". With one
// half missing the other stands alone. The day flag has no effect here.
std::string UCityInfo::weatherStateOfIndex(unsigned i, bool) const {
  const CWData* day = dayAt(i);
  if (!day) return kNoForecast;
  const OptString& am = day->strAMWeather;
  const OptString& pm = day->strPMWeather;
  if (am && pm) return *am == *pm ? *pm : *am + "转" + *pm;
  if (am) return *am;
  if (pm) return *pm;
  return kNoForecast;
}

// The afternoon text stands alone only at night and only when both halves are known; every other
// case falls back to the combined text.
std::string UCityInfo::weatherSKStateOfIndex(unsigned i, bool isDay) const {
  const CWData* day = dayAt(i);
  if (day && day->strAMWeather && day->strPMWeather && !isDay) return *day->strPMWeather;
  return weatherStateOfIndex(i, isDay);
}

// Joins both halves of the day and leaves out what repeats. "北风" with "3-4级" and then "4-5级" gives
// "北风3-4级转4-5级"; with equal forces it is just "北风3-4级". The checks at the end work on the finished
// text, so they cover whichever branch built it.
std::string UCityInfo::weatherWindOfIndex(unsigned i) const {
  const CWData* day = dayAt(i);
  if (!day) return kNoForecast;
  std::string a = withoutSteadyWind(day->strAMfx);
  std::string b = withoutSteadyWind(day->strPMfx);
  std::string amForce = day->strAMfl.value_or("");
  std::string pmForce = day->strPMfl.value_or("");
  std::string text;
  if (a == b) {
    if (a == kLightWind) {
      text = kLightWind;
    } else if (amForce == pmForce) {
      text = a + amForce;
    } else {
      text = a + amForce + "转" + pmForce;
    }
  } else if (a == kLightWind) {
    text = b + pmForce;
  } else if (b == kLightWind) {
    text = a + amForce;
  } else {
    // Neither half is a light wind here, so the raw directions are the same as a and b.
    text = day->strAMfx.value_or("") + amForce + "转" + day->strPMfx.value_or("") + pmForce;
  }
  // The text can start with "小于" when the directions are missing and the force alone is left, as
  // in "小于3级"; that is shown as light wind.
  if (weather_text::hasPrefix(text, "小于")) return kLightWind;
  if (weather_text::contains(text, kNone)) return kNoObservation;
  return text;
}

// A direction of no steady wind decides the result alone, and the force is then ignored. Otherwise
// direction and force are joined, and a missing one adds nothing.
std::string UCityInfo::halfWind(unsigned i, bool am) const {
  const CWData* day = dayAt(i);
  if (!day) return kNoForecast;
  const OptString& direction = am ? day->strAMfx : day->strPMfx;
  const OptString& force = am ? day->strAMfl : day->strPMfl;
  if (direction && *direction == kNoSteadyWind) return kLightWind;
  std::string text = direction.value_or("") + force.value_or("");
  if (weather_text::contains(text, kNone)) return kNoObservation;
  return text;
}

std::string UCityInfo::weatherAMWindOfIndex(unsigned i) const {
  return halfWind(i, true);
}

std::string UCityInfo::weatherPMWindOfIndex(unsigned i) const {
  return halfWind(i, false);
}

std::string UCityInfo::halfDirection(unsigned i, bool am) const {
  const CWData* day = dayAt(i);
  // Points at the stored optional instead of copying it. A null pointer means no day and an empty
  // optional means no value; the next line treats both alike.
  const OptString* direction = day ? (am ? &day->strAMfx : &day->strPMfx) : nullptr;
  if (!direction || !*direction) return kNoForecast;
  return withoutSteadyWind(*direction);
}

std::string UCityInfo::halfForce(unsigned i, bool am) const {
  const CWData* day = dayAt(i);
  const OptString* force = day ? (am ? &day->strAMfl : &day->strPMfl) : nullptr;
  if (!force || !*force) return kNoForecast;
  // A force given in words is turned into a level, to read like the other forces.
  if (**force == kLightWind) return "<3级";
  return **force;
}

std::string UCityInfo::weatherAMFXOfIndex(unsigned i) const {
  return halfDirection(i, true);
}

std::string UCityInfo::weatherPMFXOfIndex(unsigned i) const {
  return halfDirection(i, false);
}

std::string UCityInfo::weatherAMFLOfIndex(unsigned i) const {
  return halfForce(i, true);
}

std::string UCityInfo::weatherPMFLOfIndex(unsigned i) const {
  return halfForce(i, false);
}

std::string UCityInfo::temperatureString(unsigned i, bool unit, bool high) const {
  const CWData* day = dayAt(i);
  if (!day) return "";
  // A value the forecast did not give is known by its stored Celsius sentinel, whatever the
  // unit shown.
  float celsius = high ? day->fHighTemp : day->fLowTemp;
  // Both sides are cut to whole degrees, so the sentinel test does not depend on exact float
  // equality.
  int stored = wholeDegrees(celsius);
  if (stored == wholeDegrees(kCWMissingLow) || stored == wholeDegrees(kCWMissingHigh)) {
    return kNotAvailable;
  }
  // True means Celsius as stored, false the converted Fahrenheit value. The same degree sign is
  // added for both.
  float value = unit ? celsius : (high ? day->fHighTempf() : day->fLowTempf());
  return std::to_string(wholeDegrees(value)) + CWUnit::duFlag();
}

std::string UCityInfo::weatherAMTempStringOfIndex(unsigned i, bool unit) const {
  return temperatureString(i, unit, true);
}

std::string UCityInfo::weatherPMTempStringOfIndex(unsigned i, bool unit) const {
  return temperatureString(i, unit, false);
}

// By day the high comes first, by night the low.
std::string UCityInfo::weatherTempOfIndex(unsigned i, bool isDay, bool unit) const {
  return isDay ? weatherTempH2LOfIndex(i, unit) : weatherTempL2HOfIndex(i, unit);
}

// Shows both ends, one end or none, depending on which lie within the limits for the unit. In
// Celsius with the low first, 12.6 and 25.3 become 12 and 25 with the transfer text between them.
// A missing day gives "暂无", a day with no usable value "N/A".
std::string UCityInfo::temperatureRange(unsigned i, bool isC, bool lowFirst) const {
  const CWData* day = dayAt(i);
  if (!day) return kNone;
  float low = isC ? day->fLowTemp : day->fLowTempf();
  float high = isC ? day->fHighTemp : day->fHighTempf();
  float minimum = isC ? -70 : -20;
  float maximum = isC ? 50 : 160;
  // Both limits are included. A NaN fails the comparisons and so counts as missing.
  auto valid = [&](float v) { return v >= minimum && v <= maximum; };
  std::string unitText = isC ? CWUnit::CWStringCUnit() : CWUnit::CWStringFUnit();
  float first = lowFirst ? low : high;
  float second = lowFirst ? high : low;
  bool firstValid = valid(first);
  bool secondValid = valid(second);
  if (firstValid && secondValid) {
    return std::to_string(wholeDegrees(first)) + CWUnit::CWStringTransfer() +
           std::to_string(wholeDegrees(second)) + unitText;
  }
  if (firstValid) return std::to_string(wholeDegrees(first)) + unitText;
  if (secondValid) return std::to_string(wholeDegrees(second)) + unitText;
  return kNotAvailable;
}

std::string UCityInfo::weatherTempL2HOfIndex(unsigned i, bool isC) const {
  return temperatureRange(i, isC, true);
}

std::string UCityInfo::weatherTempH2LOfIndex(unsigned i, bool isC) const {
  return temperatureRange(i, isC, false);
}

// 180 stands for a missing day, and weatherCurrentTempDataSourceAtUnit drops points by that value.
// The two temperatures are compared rather than relied on, so the maximum is right even if high
// and low arrive swapped.
float UCityInfo::PrivateWeatherTempOfIndex(unsigned i, bool isMax, bool unit) const {
  const CWData* day = dayAt(i);
  if (!day) return 180.0f;
  float high = unit ? day->fHighTemp : day->fHighTempf();
  float low = unit ? day->fLowTemp : day->fLowTempf();
  if (isMax) return high > low ? high : low;
  return high < low ? high : low;
}

std::string UCityInfo::weatherSKTemp(bool isC) const {
  if (!mCWData || !mCWData->mSKData) return kNoCurrentTemp;
  OptString temp = isC ? mCWData->mSKData->strSKTemp : mCWData->mSKData->strSKTempF();
  if (!temp || weather_text::contains(*temp, kNone)) return kNoCurrentTemp;
  return *temp + CWUnit::duFlag();
}

std::string UCityInfo::weatherSKShiDu() const {
  if (!mCWData || !mCWData->mSKData) return kNotAvailable;
  const OptString& humidity = mCWData->mSKData->strSD;
  if (!humidity || weather_text::contains(*humidity, kNone)) return kNotAvailable;
  return *humidity;
}

// Direction is required and force optional: a missing or "暂无" force leaves the direction alone,
// while a missing direction hides the force too.
std::string UCityInfo::weatherSKfeng() const {
  if (!mCWData || !mCWData->mSKData) return kNoForecast;
  const OptString& direction = mCWData->mSKData->strFX;
  const OptString& force = mCWData->mSKData->strFL;
  if (!hasText(direction) || weather_text::contains(*direction, kNone)) return kNoObservation;
  if (force && !weather_text::contains(*force, kNone)) return *direction + *force;
  return *direction;
}

// The first entry with the key decides. If its value is empty or starts with ":", the answer is
// the placeholder and later entries are not tried.
std::string UCityInfo::uvIndex(std::string_view key) const {
  if (!mCWData) return kNoForecast;
  for (const auto& life : mCWData->mLifeIndexs) {
    if (!life || life->lKey != key) continue;
    const OptString& value = life->lValue;
    if (hasText(value) && !weather_text::hasPrefix(*value, ":")) return *value;
    return kNoForecast;
  }
  return kNoForecast;
}

std::string UCityInfo::weatherSKUV() const {
  return uvIndex("index_uv");
}

std::string UCityInfo::weather48UV() const {
  return uvIndex("index48_uv");
}

// Only the first two indexes have a UV entry of their own.
std::string UCityInfo::weatherUVForIndex(unsigned i) const {
  if (i == 0) return weatherSKUV();
  if (i == 1) return weather48UV();
  return kNone;
}

// Takes the first source present: the time of the current conditions, then strYangLiDate, then
// strLocalDate. Date signs become dashes at the end, so "2024年5月3日" with issue time "08:00" ends
// as "2024-5-3 08:00:00".
std::string UCityInfo::weatherDataReleaseDate() const {
  if (!mCWData) return "";
  std::string time;
  const auto& sk = mCWData->mSKData;
  if (sk && sk->strTime && weather_text::characterCount(*sk->strTime) > 7) {
    time = *sk->strTime;
  } else if (mCWData->strYangLiDate) {
    time = *mCWData->strYangLiDate;
    if (mCWData->strIssueTime) time += " " + *mCWData->strIssueTime + ":00";
  } else if (mCWData->strLocalDate) {
    time = *mCWData->strLocalDate;
    // A colon means the text already holds a time, so the issue time is not added a second time.
    if (!weather_text::contains(time, ":") && mCWData->strIssueTime) {
      time += " " + *mCWData->strIssueTime;
    }
  } else {
    return "";
  }
  time = replaceAll(std::move(time), "年", "-");
  time = replaceAll(std::move(time), "月", "-");
  time = replaceAll(std::move(time), "日", "");
  return "气象台发布时间:" + time;
}

Dictionary UCityInfo::weatherCurrentTempDataSourceAtUnit(bool unit) const {
  Array dates, highs, lows;
  int start = justtingSetOff();
  // The loop below stops only when the index reaches exactly 7, so a larger start would run past
  // it. A start of 2 covers indexes 2 to 6.
  if (start <= 6) {
    Date today = WDUtility::currentChinaDate();
    for (int k = 0; start + k != 7; ++k) {
      unsigned index = static_cast<unsigned>(start + k);
      float high = PrivateWeatherTempOfIndex(index, true, unit);
      float low = PrivateWeatherTempOfIndex(index, false, unit);
      // Drops days that dayAt could not find, which come back as 180. The day offset still
      // advances, so later points keep their own dates.
      if (!(high < 180 && low < 180)) continue;
      // Dates are counted from today, not read from the entry; this fits because start is today's
      // index when a match was found.
      auto date = addTimeIntervalOfDay(today, k);
      if (!date) continue;
      char label[16];
      std::snprintf(label, sizeof label, "%02u.%02u", getMonth(*date), getDay(*date));
      // Each kept day adds one value to all three arrays, so equal positions belong to the same
      // day.
      dates.push_back(Value(std::string(label)));
      highs.push_back(Value(static_cast<double>(high)));
      lows.push_back(Value(static_cast<double>(low)));
    }
  }
  Dictionary source;
  source.set("date", Value(std::move(dates)));
  source.set("height", Value(std::move(highs)));
  source.set("low", Value(std::move(lows)));
  return source;
}

// n counts the days including today and is capped at 6: n = 3 lists today and up to two more. The
// text is empty when the forecast has no entry for today, because justtingSetOff then returns the
// array size.
std::string UCityInfo::shareWeatherInfo(unsigned n) const {
  if (!mCWData || mCWData->mCWDataArray.empty()) return "";
  int today = justtingSetOff();
  size_t count = mCWData->mCWDataArray.size();
  if (today < 0 || static_cast<size_t>(today) >= count) return "";
  unsigned t = static_cast<unsigned>(today);
  bool isDay = WDUtility::getChinaDay();
  bool unit = WDSetting::getTempUnitFlag();

  std::string text = mCityName.value_or("") + "未来几天天气信息:\n";
  text += weatherDateOfIndex(t);
  text += " " + weatherNongliOfIndex(t) + "\n";
  text += "实况温度:" + weatherSKTemp(true);
  text += "湿度:" + weatherSKShiDu() + "\n";
  text += "气温:" + weatherTempOfIndex(t, isDay, unit) + "\n";
  text += "风况:" + weatherWindOfIndex(t) + "\n";
  if (n > 1) {
    unsigned limit = n < 6 ? n : 6;
    // Today is already written, so the count starts at 1.
    unsigned listed = 1;
    for (size_t day = t + 1; day < count && listed < limit; ++day) {
      unsigned d = static_cast<unsigned>(day);
      text += weatherDateOfIndex(d) + "\n";
      text += "气温:" + weatherTempOfIndex(d, isDay, unit) + "\n";
      text += "天气:" + weatherStateOfIndex(d, isDay) + "\n";
      text += "风况:" + weatherWindOfIndex(d) + "\n";
      ++listed;
    }
  }
  return text + weatherDataReleaseDate();
}

}  // namespace qimu
