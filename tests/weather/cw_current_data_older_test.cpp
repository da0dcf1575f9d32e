// The older JSON forecast form, which the record can still read.
#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/json.h"
#include "platform/foundation/time_zone.h"
#include "weather/json_dictionary.h"
#include "weather/cw_current_data.h"

namespace qimu {
namespace {

using weather_test::jsonDictionary;

class OlderForecastTest : public testing::Test {
 protected:
  // The header test expects "10:00" in strLocalDate, a value its JSON does not hold, so the zone
  // and the clock are both pinned to keep that text the same on every machine.
  ScopedDefaultTimeZone zone_{*TimeZone::named("Asia/Shanghai")};
  ScopedManualClock clock_{1399341600.0};  // 2014-05-06 10:00 in China
};

TEST_F(OlderForecastTest, HeaderNeedsCityIdAndCity) {
  CWCurrentData record;
  // "cityid" alone is refused, and strCityID stays unset although the key was there, so a refused
  // header leaves no half-filled record.
  EXPECT_FALSE(record.handleWeatherHeaderInfo(jsonDictionary(R"({"cityid":"101010100"})")));
  EXPECT_EQ(record.strCityID, std::nullopt);
  ASSERT_TRUE(record.handleWeatherHeaderInfo(jsonDictionary(
      R"({"cityid":"101010100","city":"北京","date_y":"2014年5月6日","date":"四月初八",)"
      R"("week":"星期二","fchh":"08"})")));
  EXPECT_EQ(record.strCityID, "101010100");
  EXPECT_EQ(record.strYangLiDate, "2014年5月6日");
  EXPECT_EQ(record.strNongLiDate, "四月初八");
  EXPECT_EQ(record.strWeek, "星期二");
  EXPECT_EQ(record.strIssueTime, "08");
  EXPECT_EQ(record.strLocalDate, "2014年5月6日 10:00");
}

TEST_F(OlderForecastTest, DaysFromTheNumberedKeys) {
  CWCurrentData record;
  ASSERT_TRUE(record.handleWeatherYuBao(jsonDictionary(R"({
      "temp1":"25℃~14℃", "temp2":"21℃~12℃", "temp3":"23℃~-2℃", "temp4":"x", "temp5":"26℃~15℃",
      "weather1":"多云转晴", "img_title3":"小雨", "img_title4":"中雨", "weather2":"晴",
      "wind1":"北风3-4级转4-5级", "fl1":"3-4级转4-5级", "weather3":"阴"})")));
  EXPECT_FALSE(record.bNightData);
  // "x" as temp4 gives no temperature pair, so day 4 is dropped without leaving a gap. From then
  // on the array index and the day number differ: index 3 holds dOffset 5.
  ASSERT_EQ(record.mCWDataArray.size(), 4u);  // days 1-3 and 5; nothing of days 4 and 6 reads
  const CWData& first = *record.mCWDataArray[0];
  EXPECT_EQ(first.dOffset, 1);
  EXPECT_EQ(first.fHighTemp, 25);
  EXPECT_EQ(first.fLowTemp, 14);
  EXPECT_EQ(first.strAMWeather, "多云");
  EXPECT_EQ(first.strPMWeather, "晴");
  EXPECT_EQ(first.strAMfx, "北风3-4级");
  // The part after "转" names only a force, so the direction of the first part is carried over:
  // "北风3-4级转4-5级" gives "北风4-5级" for the second half.
  EXPECT_EQ(first.strPMfx, "北风4-5级");
  EXPECT_EQ(first.strAMfl, "3-4级");
  EXPECT_EQ(first.strPMfl, "4-5级");
  // The picture titles come before the weather text.
  EXPECT_EQ(record.mCWDataArray[1]->strAMWeather, "小雨");
  // Day n takes picture titles 2n-1 and 2n, so day 2 reads img_title3 and img_title4, and its
  // weather2 "晴" is passed over.
  EXPECT_EQ(record.mCWDataArray[1]->strPMWeather, "中雨");
  EXPECT_EQ(record.mCWDataArray[2]->fLowTemp, -2);
  EXPECT_EQ(record.mCWDataArray[3]->dOffset, 5);
  EXPECT_EQ(record.mCWDataArray[3]->fHighTemp, 26);
  // Day 5 has a temperature but no weather key. The day is kept and its text stays absent, not
  // empty.
  EXPECT_EQ(record.mCWDataArray[3]->strAMWeather, std::nullopt);
  EXPECT_FALSE(record.handleDayTimeWeatherYuBao(jsonDictionary("{}")));
}

TEST_F(OlderForecastTest, AtNightTheHalvesMoveHalfADayLater) {
  Dictionary night = jsonDictionary(R"({
      "temp1":"14℃~25℃", "temp2":"12℃~21℃", "temp3":"-2℃~23℃", "temp4":"15℃~26℃",
      "temp5":"16℃~24℃", "weather1":"多云转晴", "weather2":"小雨转阴", "weather3":"雪"})");
  CWCurrentData record;
  // The order inside temp1 decides: 14 before 25 means the forecast opens with a night (1), 25
  // before 14 with a day (-1).
  EXPECT_EQ(record.isNightFromTemperatureData(night), 1);
  EXPECT_EQ(record.isNightFromTemperatureData(jsonDictionary(R"({"temp1":"25℃~14℃"})")), -1);
  ASSERT_TRUE(record.handleWeatherYuBao(night));
  EXPECT_TRUE(record.bNightData);
  ASSERT_EQ(record.mCWDataArray.size(), 6u);  // five days and one more
  auto words = [&](size_t i) {
    return record.mCWDataArray[i]->strAMWeather.value_or("-") + "/" +
           record.mCWDataArray[i]->strPMWeather.value_or("-");
  };
  // Each text now runs from a night into the next day. "多云转晴" gives 多云 to this night and 晴 to the
  // following day half, which the first day shows as well, having no earlier text of its own.
  EXPECT_EQ(words(0), "晴/多云");
  EXPECT_EQ(words(1), "晴/小雨");
  EXPECT_EQ(words(2), "阴/雪");
  // "雪" has no "转", so it fills both the night of words(2) and the day half here.
  EXPECT_EQ(words(3), "雪/-");
  EXPECT_EQ(words(5), "-/-");
  EXPECT_EQ(record.mCWDataArray[5]->dOffset, 6);
}

TEST_F(OlderForecastTest, LifeIndexPairs) {
  CWCurrentData record;
  record.hanleLifeIndex(jsonDictionary(R"({"index":"较舒适","index_d":"建议着薄外套。","index_uv":"强",)"
                             R"("index_ls":"适宜"})"));
  // "index_d" becomes the notes of "index" and not an entry of its own, so four keys make three
  // entries.
  ASSERT_EQ(record.mLifeIndexs.size(), 3u);
  EXPECT_EQ(record.mLifeIndexs[0]->lKey, "index");
  EXPECT_EQ(record.mLifeIndexs[0]->lValue, "较舒适");
  EXPECT_EQ(record.mLifeIndexs[0]->lNotes, "建议着薄外套。");
  EXPECT_EQ(record.mLifeIndexs[1]->lKey, "index_uv");
  EXPECT_EQ(record.mLifeIndexs[1]->lNotes, std::nullopt);
  EXPECT_EQ(record.mLifeIndexs[2]->lKey, "index_ls");
  // A second call replaces the list, so an empty dictionary clears it.
  record.hanleLifeIndex(jsonDictionary("{}"));
  EXPECT_TRUE(record.mLifeIndexs.empty());
}

}  // namespace
}  // namespace qimu
