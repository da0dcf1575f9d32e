/*
 * Checks how CWCurrentData turns weather dictionaries into a record, keeps that record through
 * archiving and copying, and works out dates from it. Two separate updates feed the record:
 * updateSK fills the current conditions in mSKData, and updateYubao fills the header fields, the
 * day array, the life indexes and the raw forecast dictionary. Both may read the current time, so
 * the fixture pins the clock and the time zone before a record is filled. The date helpers need no
 * update, only strYangLiDate and, for the issue hour, strIssueTime.
 */
#include "weather/cw_current_data.h"

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/json.h"
#include "platform/foundation/time_zone.h"
#include "weather/json_dictionary.h"

namespace qimu {
namespace {

// 2014-05-06 01:10 and 10:00 in China.
constexpr double kChinaOneAM = 1399309800.0;
// Both moments fall on 6 May in China, 31800 seconds (8 h 50 min) apart. In UTC the earlier one is
// still 17:10 on 5 May, so a date worked out in the wrong zone would show up in the cases that use
// it.
constexpr double kChinaTenAM = 1399341600.0;

using weather_test::jsonDictionary;

class CWCurrentDataTest : public testing::Test {
 protected:
  ScopedDefaultTimeZone zone_{*TimeZone::named("Asia/Shanghai")};
  ScopedManualClock clock_{kChinaTenAM};
};

TEST_F(CWCurrentDataTest, CurrentConditionsFromTheSiteDictionary) {
  CWCurrentData record;
  ASSERT_TRUE(record.updateSK(jsonDictionary(R"({"weatherinfo":{"city":"北京","temp":"-3","WD":"北风",
      "WS":"3级","SD":"45%","qy":"1020","time":"08:30","wse":"&lt;3"}})")));
  ASSERT_TRUE(record.mSKData);
  const CWSKData& sk = *record.mSKData;
  EXPECT_EQ(sk.strFID, "北京");
  EXPECT_EQ(sk.strSKTemp, "-3");
  EXPECT_EQ(sk.strFX, "北风");
  EXPECT_EQ(sk.strFL, "3级");
  EXPECT_EQ(sk.strSD, "45%");
  EXPECT_EQ(sk.strAP, "1020");
  // The entity is kept as it came; updateSK does not decode it to "<3".
  EXPECT_EQ(sk.strSM, "&lt;3");
  // The input holds only "08:30"; the date in front comes from the pinned clock.
  EXPECT_EQ(sk.strTime, "2014年5月6日 08:30");
  // A negative temperature converts like any other.
  EXPECT_EQ(sk.strSKTempF(), "26.6");

  // Optional keys missing give empty texts; the time is absent.
  ASSERT_TRUE(record.updateSK(jsonDictionary(R"({"city":"上海","temp":25})")));
  // This input has no "weatherinfo" wrapper, so the keys are also read from the top level. Its
  // temperature is a JSON number instead of a text, and still converts: 25 * 1.8 + 32 = 77.0.
  EXPECT_EQ(record.mSKData->strFID, "上海");
  EXPECT_EQ(record.mSKData->strFX, "");
  EXPECT_EQ(record.mSKData->strSM, "");
  EXPECT_EQ(record.mSKData->strTime, std::nullopt);
  EXPECT_EQ(record.mSKData->strSKTempF(), "77.0");
}

TEST_F(CWCurrentDataTest, CurrentConditionsThatDoNotReadLeaveTheRecordAlone) {
  CWCurrentData record;
  ASSERT_TRUE(record.updateSK(jsonDictionary(R"({"city":"北京","temp":"20"})")));
  auto before = record.mSKData;
  // In order: no city, no temperature, a wrapper that is an array, a city of the wrong type, an
  // optional key of the wrong type, and a null city. "WD" may be missing, but when present as a
  // dictionary it makes the whole update fail.
  for (const char* text : {R"({"temp":"20"})", R"({"city":"北京"})", R"({"weatherinfo":[1]})",
                           R"({"city":["x"],"temp":"20"})", R"({"city":"北京","temp":"20","WD":{}})",
                           R"({"city":null,"temp":"20"})"}) {
    EXPECT_FALSE(record.updateSK(jsonDictionary(text))) << text;
    EXPECT_EQ(record.mSKData, before) << text;
  }
  EXPECT_FALSE(record.updateSK(std::nullopt));
}

TEST_F(CWCurrentDataTest, ObservationTimeDates) {
  struct Case {
    double now;
    const char* time;
    const char* expected;
  };
  // 23:30 is still ahead at 01:10, so it is dated the day before. The fallback for unreadable text
  // goes back one hour and drops the minutes: 01:10 becomes 0:10 and is written as 0:00. A bare
  // "8" is not treated as unreadable and is appended as it stands.
  const Case cases[] = {
      {kChinaOneAM, "23:30", "2014年5月5日 23:30"},  // late yesterday
      {kChinaTenAM, "08:30", "2014年5月6日 08:30"},
      {kChinaTenAM, "8", "2014年5月6日 8"},
      {kChinaOneAM, "123456", "2014年5月6日 0:00"},  // unreadable: an hour ago
      {kChinaTenAM, "", "2014年5月6日 9:00"},
  };
  for (const Case& c : cases) {
    // The clock has to be moved before updateSK, because the date is fixed into strTime during the
    // update.
    clock_.clock().set(c.now);
    CWCurrentData record;
    Dictionary d{{"city", "北京"}, {"temp", "20"}, {"time", c.time}};
    ASSERT_TRUE(record.updateSK(d));
    EXPECT_EQ(record.mSKData->strTime, c.expected) << c.time;
  }
}

TEST(CWSKData, FahrenheitText) {
  struct Case {
    std::optional<std::string> celsius;
    std::optional<std::string> fahrenheit;
  };
  // Only a text that is a number as a whole is converted, as in 0.5 * 1.8 + 32 = 32.9. "3-4" opens
  // with a digit but comes back unchanged, as do the empty and the absent text.
  const Case cases[] = {{"25", "77.0"}, {"-3", "26.6"}, {"0.5", "32.9"},  {"暂无", "暂无"},
                        {"-", "-"},     {"", ""},       {"3-4", "3-4"}, {std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    CWSKData sk;
    sk.strSKTemp = c.celsius;
    EXPECT_EQ(sk.strSKTempF(), c.fahrenheit) << c.celsius.value_or("(nil)");
  }
}

// A forecast of three days as the forecast page parser gives it.
std::string dayTable(const char* name, const char* first, const char* weather1, const char* temp1,
                     const char* second, const char* weather2, const char* temp2) {
  // The array has eleven entries: the day name, then two halves of label, weather, temperature,
  // wind direction and force. The temperatures are passed as ready JSON objects and so get no
  // quotes here, while the winds are fixed: 北风 3-4级 for the first half, 南风 微风 for the second.
  return std::string("[\"") + name + "\",\"" + first + "\",\"" + weather1 + "\"," + temp1 +
         ",\"北风\",\"3-4级\",\"" + second + "\",\"" + weather2 + "\"," + temp2 +
         ",\"南风\",\"微风\"]";
}

TEST_F(CWCurrentDataTest, ForecastOfDaysAndLifeIndexes) {
  std::string text = R"({"weatherinfo":{"cityid":"101010100","today":"今天是2014年5月6日 星期二",
      "DataReleaseTime":"2014-05-06 08:00",)" +
                     std::string("\"Table_0\":") +
                     dayTable("周二", "白天", "多云", R"({"高温":"25℃"})", "夜间", "晴",
                              R"({"低温":"14℃"})") +
                     ",\"Table_1\":" +
                     dayTable("周三", "白天", "晴", R"({"高温":"-2"})", "夜间", "阴",
                              R"({"低温":"-10"})") +
                     ",\"Table_2\":\"not a day\",\"Table_3\":" +
                     dayTable("周五", "白天", "雨", R"({"高温":""})", "夜间", "雨", R"({"低温":""})") +
                     R"(,"dayLiveing":[{"ItemImage":"uv","itemTitle":"强","itemDetail":"涂防晒"},
                         {"ItemName":"no kind"}]}})";
  CWCurrentData record;
  ASSERT_TRUE(record.updateYubao(jsonDictionary(text)));
  EXPECT_EQ(record.strCityID, "101010100");
  // "today" is cut at the blank and loses its leading "今天是"; the rest is stored as written.
  EXPECT_EQ(record.strYangLiDate, "2014年5月6日");
  EXPECT_EQ(record.strWeek, "星期二");
  EXPECT_EQ(record.strNongLiDate, std::nullopt);
  // Only the hour of "2014-05-06 08:00" is kept.
  EXPECT_EQ(record.strIssueTime, "08");
  EXPECT_EQ(record.strLocalDate, "2014年5月6日 10:00");
  EXPECT_FALSE(record.bNightData);
  // Four table keys give three days, because Table_2 is a text and not an array. One bad table is
  // skipped without failing the update.
  ASSERT_EQ(record.mCWDataArray.size(), 3u);
  const CWData& first = *record.mCWDataArray[0];
  EXPECT_EQ(first.dOffset, 1);
  EXPECT_FLOAT_EQ(first.fHighTemp, 25);
  EXPECT_FLOAT_EQ(first.fLowTemp, 14);
  EXPECT_EQ(first.strAMWeather, "多云");
  EXPECT_EQ(first.strAMfx, "北风");
  EXPECT_EQ(first.strAMfl, "3-4级");
  EXPECT_EQ(first.strPMWeather, "晴");
  EXPECT_EQ(first.strPMfx, "南风");
  EXPECT_EQ(first.strPMfl, "微风");
  EXPECT_FLOAT_EQ(record.mCWDataArray[1]->fLowTemp, -10);
  EXPECT_FLOAT_EQ(record.mCWDataArray[1]->fHighTemp, -2);
  const CWData& third = *record.mCWDataArray[2];
  // dOffset follows the table number plus one, not the place in the array, so Table_3 at index 2
  // has offset 4.
  EXPECT_EQ(third.dOffset, 4);
  // An empty temperature gives the missing marker instead of 0, which would pass for a real
  // reading, and the day itself is kept.
  EXPECT_FLOAT_EQ(third.fHighTemp, kCWMissingHigh);
  EXPECT_FLOAT_EQ(third.fLowTemp, kCWMissingLow);
  ASSERT_EQ(record.mLifeIndexs.size(), 2u);
  EXPECT_EQ(record.mLifeIndexs[0]->lKey, "uv");
  EXPECT_EQ(record.mLifeIndexs[0]->lValue, "强");
  EXPECT_EQ(record.mLifeIndexs[0]->lNotes, "涂防晒");
  // An item with none of the keys that are read still takes a place in the list, as a default
  // CWLife.
  EXPECT_EQ(*record.mLifeIndexs[1], CWLife{});
  ASSERT_TRUE(record.mOrgWeatherInfo);
  // The kept dictionary is the inner one: Table_0 is found directly, without the "weatherinfo"
  // level.
  EXPECT_TRUE(record.mOrgWeatherInfo->contains("Table_0"));
}

TEST_F(CWCurrentDataTest, NightForecastShiftsTheFirstDay) {
  // The first day's day half is over: only a night low is given.
  std::string text = R"({"cityid":"1","Table_0":)" +
                     dayTable("周二", "夜间", "小雨", R"({"高温":""})", "白天", "x",
                              R"({"低温":"12"})") +
                     ",\"Table_1\":" +
                     dayTable("周三", "白天", "晴", R"({"高温":"26"})", "夜间", "多云",
                              R"({"低温":"15"})") +
                     "}";
  CWCurrentData record;
  ASSERT_TRUE(record.updateYubao(jsonDictionary(text)));
  // The flag stays false although the first table opens with "夜间"; only the older numbered-key
  // form sets it in these tests.
  EXPECT_FALSE(record.bNightData);
  ASSERT_EQ(record.mCWDataArray.size(), 2u);
  const CWData& first = *record.mCWDataArray[0];
  // The label "夜间" on the first half sends its weather and wind to the PM fields.
  EXPECT_EQ(first.strPMWeather, "小雨");
  EXPECT_EQ(first.strPMfx, "北风");
  EXPECT_EQ(first.strPMfl, "3-4级");
  // The low is still read from the second half of the table, whose weather "x" is not used.
  EXPECT_FLOAT_EQ(first.fLowTemp, 12);
  // It takes the second day's high and day half.
  EXPECT_FLOAT_EQ(first.fHighTemp, 26);
  EXPECT_EQ(first.strAMWeather, "晴");
  EXPECT_EQ(first.strAMfl, "3-4级");

  // With one day table only, the first day keeps its own values.
  std::string one = R"({"cityid":"1","Table_0":)" +
                    dayTable("周二", "夜间", "小雨", R"({"高温":""})", "白天", "x",
                             R"({"低温":"12"})") +
                    "}";
  CWCurrentData single;
  ASSERT_TRUE(single.updateYubao(jsonDictionary(one)));
  ASSERT_EQ(single.mCWDataArray.size(), 1u);
  EXPECT_FLOAT_EQ(single.mCWDataArray[0]->fHighTemp, kCWMissingHigh);
  // With no second day to borrow from, the day half stays absent.
  EXPECT_EQ(single.mCWDataArray[0]->strAMWeather, std::nullopt);
  EXPECT_EQ(single.mCWDataArray[0]->strPMWeather, "小雨");
}

TEST_F(CWCurrentDataTest, ForecastWithoutTheFirstTable) {
  std::string text = R"({"cityid":"1")";
  for (int i = 1; i <= 5; ++i) {
    text += ",\"Table_" + std::to_string(i) + "\":" +
            dayTable("周", "夜间", "晴", R"({"高温":""})", "白天", "晴", R"({"低温":"3"})");
  }
  text += "}";
  CWCurrentData record;
  ASSERT_TRUE(record.updateYubao(jsonDictionary(text)));
  ASSERT_EQ(record.mCWDataArray.size(), 5u);
  // Table_1 comes first in the array yet keeps offset 2, and so on up to Table_5 with 6.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(record.mCWDataArray[i]->dOffset, i + 2);
  // Table 1 became the night-only day; nothing was copied into a first day.
  EXPECT_EQ(record.mCWDataArray[0]->strAMWeather, std::nullopt);
  EXPECT_FLOAT_EQ(record.mCWDataArray[0]->fHighTemp, kCWMissingHigh);
}

TEST_F(CWCurrentDataTest, ForecastFailures) {
  CWCurrentData record;
  EXPECT_FALSE(record.updateYubao(std::nullopt));
  // The missing city id stops the update before the header is written, which is why the date stays
  // unset although "today" holds one.
  EXPECT_FALSE(record.updateYubao(jsonDictionary(R"({"today":"今天是2014年5月6日 星期二"})")));
  EXPECT_EQ(record.strYangLiDate, std::nullopt);
  EXPECT_EQ(record.strLocalDate, std::nullopt);

  // With a city id but no usable day the header stays, and the update fails.
  record.bNightData = true;
  // "today" is split at its blanks into date, weekday and lunar date. Table_0 is a dictionary, not
  // an array, so no day can be read from it.
  EXPECT_FALSE(record.updateYubao(
      jsonDictionary(R"({"cityid":"7","today":"2014-05-06 星期二 四月初八","week":"星期三","Table_0":{}})")));
  EXPECT_EQ(record.strCityID, "7");
  EXPECT_EQ(record.strYangLiDate, "2014-05-06");
  EXPECT_EQ(record.strNongLiDate, "四月初八");
  // The weekday inside "today" wins over the separate "week", which says 星期三.
  EXPECT_EQ(record.strWeek, "星期二");
  EXPECT_EQ(record.strLocalDate, "2014年5月6日 10:00");
  // The flag was set to true beforehand, so this shows that an update resets it even when no day
  // is read.
  EXPECT_FALSE(record.bNightData);
  EXPECT_TRUE(record.mCWDataArray.empty());
  EXPECT_FALSE(record.mOrgWeatherInfo);

  // "week" stands in when "today" names no weekday.
  CWCurrentData other;
  // The result is ignored: there is no table here, and only the header fields matter.
  other.updateYubao(jsonDictionary(R"({"cityid":"7","today":"2014年5月6日","week":"星期二"})"));
  EXPECT_EQ(other.strWeek, "星期二");
  EXPECT_EQ(other.strYangLiDate, "2014年5月6日");
}

TEST_F(CWCurrentDataTest, ArchiveRoundTrip) {
  CWCurrentData record;
  ASSERT_TRUE(record.updateSK(jsonDictionary(R"({"city":"北京","temp":"20","time":"08:30"})")));
  ASSERT_TRUE(record.updateYubao(jsonDictionary(
      R"({"cityid":"1","today":"今天是2014年5月6日 星期二","Table_0":["周二","白天","晴",{"高温":"25"},"北风","3级","夜间","多云",{"低温":"14"},"南风","微风"],"dayLiveing":[{"ItemImage":"uv","itemTitle":"强"}]})")));
  auto data = record.objectArchiverData();
  ASSERT_TRUE(data);
  auto back = CWCurrentData::wcurrentDataForUnarchiver(data);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(record));
  EXPECT_EQ(back->description(), record.description());
  // The item had no "itemDetail"; an absent text must come back absent and not as an empty one.
  EXPECT_EQ(back->mLifeIndexs[0]->lNotes, std::nullopt);

  // An archive without the raw forecast decodes with none.
  record.mOrgWeatherInfo.reset();
  auto without = CWCurrentData::wcurrentDataForUnarchiver(record.objectArchiverData());
  ASSERT_TRUE(without);
  EXPECT_FALSE(without->mOrgWeatherInfo);
  EXPECT_TRUE(without->isEqual(record));

  EXPECT_EQ(CWCurrentData::wcurrentDataForUnarchiver(std::nullopt), nullptr);
  EXPECT_EQ(CWCurrentData::wcurrentDataForUnarchiver(dataFromString("garbage")), nullptr);

  // Copies are member-wise and deep.
  auto copy = record.copy();
  EXPECT_TRUE(copy->isEqual(record));
  // Both edits go to objects inside the copy. If the copy shared them with the record, the two
  // checks below would see 1 and 上海.
  copy->mCWDataArray[0]->fHighTemp = 1;
  copy->mSKData->strFID = "上海";
  EXPECT_FLOAT_EQ(record.mCWDataArray[0]->fHighTemp, 25);
  EXPECT_EQ(record.mSKData->strFID, "北京");
}

TEST_F(CWCurrentDataTest, ForecastDates) {
  CWCurrentData record;
  // Every date is counted from strYangLiDate, so without it there is no result at all.
  EXPECT_EQ(record.YuBaoIssueDate(), std::nullopt);
  EXPECT_EQ(record.dateTimeOfIndex(1), std::nullopt);
  record.strYangLiDate = "2014年5月4日";
  // This is midnight in China on 4 May 2014, 58 hours before kChinaTenAM.
  EXPECT_DOUBLE_EQ(record.YuBaoIssueDate()->timeIntervalSince1970(), 1399132800.0);
  record.strIssueTime = "08";
  EXPECT_DOUBLE_EQ(record.YuBaoIssueDate()->timeIntervalSince1970(), 1399132800.0 + 8 * 3600);
  // Days are counted from midnight, so the issue hour set above does not enter: index 2 is 6 May
  // at 00:00, not 08:00.
  EXPECT_DOUBLE_EQ(record.dateTimeOfIndex(2)->timeIntervalSince1970(), 1399132800.0 + 2 * 86400);
  // 4 May 2014 is a Sunday, so offset 0 is the issue day itself and offset 1 the Monday after it.
  EXPECT_EQ(record.offSetDateTime(1), "5月5日(星期一)");
  EXPECT_EQ(record.offSetWeek(0), "星期日");
  EXPECT_EQ(record.stringWeekZW(3), "周三");
  // A number outside the week gives an empty text.
  EXPECT_EQ(record.stringWeekZW(9), "");
  record.strYangLiDate = "2014-05-04";
  // updateYubao can store a date with hyphens, but only the 年月日 form is turned into a date here.
  EXPECT_EQ(record.YuBaoIssueDate(), std::nullopt);
}

}  // namespace
}  // namespace qimu
