// The older JSON forecast form of the weather site: numbered keys per day ("temp1",
// "weather1", "img_title1", "wind1", "fl1" ...) and named life-index pairs.
#include "platform/foundation/log.h"
#include "weather/cw_current_data.h"
#include "weather/nsdictionary_exc.h"
#include "weather/nsstring_cweather.h"
#include "weather/weather_text.h"

namespace qimu {

namespace {

// Numbers are accepted as well as texts, so a "cityid" of either kind reads; other types count as
// absent.
OptString textAt(const Dictionary& info, const std::string& key) {
  const Value& value = info.get(key);
  if (value.isString() || value.isNumber()) return value.stringValue();
  return std::nullopt;
}

// The halves of a day that move together.
struct Half {
  OptString weather, fx, fl;
};

Half amHalf(const CWData& day) {
  return {day.strAMWeather, day.strAMfx, day.strAMfl};
}

Half pmHalf(const CWData& day) {
  return {day.strPMWeather, day.strPMfx, day.strPMfl};
}

void setAM(CWData& day, const Half& half) {
  day.strAMWeather = half.weather;
  day.strAMfx = half.fx;
  day.strAMfl = half.fl;
}

void setPM(CWData& day, const Half& half) {
  day.strPMWeather = half.weather;
  day.strPMfx = half.fx;
  day.strPMfl = half.fl;
}

}  // namespace

// "city" is required but not stored. Each optional key overwrites its field only when it reads, so
// absent ones keep their earlier values.
bool CWCurrentData::handleWeatherHeaderInfo(const Dictionary& info) {
  if (!isContainsKey(info, "cityid") || !isContainsKey(info, "city")) return false;
  strCityID = textAt(info, "cityid");
  if (auto date = textAt(info, "date_y")) strYangLiDate = date;
  if (auto lunar = textAt(info, "date")) strNongLiDate = lunar;
  if (auto week = textAt(info, "week")) strWeek = week;
  if (auto hour = textAt(info, "fchh")) strIssueTime = hour;
  setCurrentDateFromServer();
  return true;
}

// A day normally reads high first and a forecast starting at night reads low first, so "15℃~24℃"
// counts towards night and "24℃~15℃" does not. One unreadable pair is tolerated, but three
// low-first pairs are still needed among the other four.
int CWCurrentData::isNightFromTemperatureData(const Dictionary& info) const {
  int unreadable = 0;
  int lowFirst = 0;
  for (int i = 1; i <= 5; ++i) {
    OptString text = textAt(info, "temp" + std::to_string(i));
    auto pair = text ? divTemp(*text, "~", std::string_view("℃")) : std::nullopt;
    if (!pair || pair->size() < 2) {
      ++unreadable;
      continue;
    }
    if (weather_text::floatValue((*pair)[0]) < weather_text::floatValue((*pair)[1])) ++lowFirst;
  }
  if (unreadable > 1) return -1;
  return lowFirst >= 3 ? 1 : 0;
}

bool CWCurrentData::handleWeatherYuBao(const Dictionary& info) {
  int decided = isNightFromTemperatureData(info);
  bool night = decided < 0 ? isNightData() : decided == 1;
  // The flag and the shift wait for this to succeed, so a failure leaves the old days and their
  // flag together. The shift must run once per reading, as a second run would move the halves
  // again.
  if (!handleDayTimeWeatherYuBao(info)) return false;
  bNightData = night;
  if (night) resortWeatherYuBaoData();
  return true;
}

bool CWCurrentData::handleDayTimeWeatherYuBao(const Dictionary& info) {
  std::vector<std::shared_ptr<CWData>> days;
  for (int i = 1; i <= 6; ++i) {
    auto day = std::make_shared<CWData>();
    day->dOffset = i;
    day->fLowTemp = kCWMissingLow;
    day->fHighTemp = kCWMissingHigh;
    // Set by whichever group of keys reads; a day with none is dropped, and the others keep their
    // own dOffset.
    bool any = false;

    if (OptString temp = textAt(info, addSuffix("temp", i))) {
      float low = 0, high = 0;
      if (divTempToLow(*temp, low, high)) {
        day->fLowTemp = low;
        day->fHighTemp = high;
        any = true;
      }
    }

    // Titles are numbered by half-day: day 3 uses "img_title5" and "img_title6". Unless both read,
    // the combined "weather" text is used.
    OptString first = textAt(info, addSuffix("img_title", 2 * i - 1));
    OptString second = textAt(info, addSuffix("img_title", 2 * i));
    if (first && second) {
      day->strAMWeather = first;
      day->strPMWeather = second;
      any = true;
    } else if (OptString weather = textAt(info, addSuffix("weather", i))) {
      std::vector<std::string> parts = divTransfor(*weather, "转");
      day->strAMWeather = parts[0];
      // "多云转晴" gives 多云 and 晴; a text without "转" fills both halves.
      day->strPMWeather = parts.size() > 1 ? parts[1] : parts[0];
      any = true;
    } else {
      qlog("Get weather state failed!");
    }

    if (OptString force = textAt(info, addSuffix("fl", i))) {
      divFLToAM(*force, day->strAMfl, day->strPMfl);
      any = true;
    } else {
      qlog("Get wind power failed!");
    }

    if (OptString wind = textAt(info, addSuffix("wind", i))) {
      divWindToAMWind(*wind, day->strAMfx, day->strPMfx);
      any = true;
    } else {
      qlog("Get wind failed!");
    }

    if (any) days.push_back(std::move(day));
  }
  if (days.empty()) return false;
  mCWDataArray = std::move(days);
  return true;
}

// For two days with halves a1/p1 and a2/p2 the result is p1/a1, p1/a2 and an added p2/a2.
// Temperatures stay with their day, and the added day gets the missing values.
void CWCurrentData::resortWeatherYuBaoData() {
  if (mCWDataArray.empty()) return;
  // All halves are saved before any is written, because each day needs the previous day's original
  // night half, which the loop has by then overwritten.
  std::vector<Half> am, pm;
  for (const auto& day : mCWDataArray) {
    am.push_back(day ? amHalf(*day) : Half{});
    pm.push_back(day ? pmHalf(*day) : Half{});
  }
  size_t count = mCWDataArray.size();
  for (size_t k = 0; k < count; ++k) {
    if (!mCWDataArray[k]) continue;
    CWData& day = *mCWDataArray[k];
    setPM(day, am[k]);
    // The first day has no day before: its halves change places.
    setAM(day, k == 0 ? pm[0] : pm[k - 1]);
  }
  // The last night half opens one more day.
  auto extra = std::make_shared<CWData>();
  // This reference points into the vector, so it must not be used after the push_back below, which
  // may move the elements.
  const auto& last = mCWDataArray.back();
  // Continues from the last day's own number, since days may have been dropped: 1, 2, 4 is
  // followed by 5.
  extra->dOffset = last ? last->dOffset + 1 : static_cast<int32_t>(count + 1);
  extra->fLowTemp = kCWMissingLow;
  extra->fHighTemp = kCWMissingHigh;
  setAM(*extra, pm[count - 1]);
  setPM(*extra, am[count - 1]);
  mCWDataArray.push_back(std::move(extra));
}

std::shared_ptr<CWLife> CWCurrentData::prometLife(const OptString& value, const std::string& key,
                                                  const OptString& notes) {
  auto life = std::make_shared<CWLife>();
  life->lKey = key;
  life->lValue = value;
  life->lNotes = notes;
  return life;
}

// The order of this key list sets the order of the records. Absent keys add no record, while a
// present key whose value is not text still adds one without a value.
void CWCurrentData::hanleLifeIndex(const Dictionary& info) {
  std::vector<std::shared_ptr<CWLife>> list;
  for (const char* key : {"index", "index_uv", "index48_uv", "index_xc", "index_co", "index_cl",
                          "index_tr", "index_ls"}) {
    if (!isContainsKey(info, key)) continue;
    list.push_back(prometLife(textAt(info, key), key, textAt(info, std::string(key) + "_d")));
  }
  mLifeIndexs = std::move(list);
}

}  // namespace qimu
