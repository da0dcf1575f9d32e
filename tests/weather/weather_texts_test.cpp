/*
 * Pins down the small text, date and unit helpers that the weather code reads its feeds with. Each
 * test calls free or static functions directly on literal texts and compares the parts they
 * return; no database, network or view takes part. Where a text does not fit, the helpers differ:
 * some answer with no value, some with an empty string, -1 or false, and some hand the text back
 * whole, so the expected value shows which rule a caller has to follow. Only the date test depends
 * on outside state, and it sets the time zone for itself.
 */
#include <gtest/gtest.h>

#include "platform/foundation/time_zone.h"
#include "platform/foundation/value.h"
#include "weather/cw_unit.h"
#include "weather/nsdate_cweather.h"
#include "weather/nsdictionary_exc.h"
#include "weather/nsstring_cweather.h"
#include "weather/util.h"

namespace qimu {
namespace {

using Texts = std::vector<std::string>;

TEST(CWUnit, ConvertsBetweenScales) {
  // 25 * 9 / 5 + 32 = 77, and -5 * 9 / 5 + 32 = 23; at -40 the two scales meet.
  EXPECT_FLOAT_EQ(CWUnit::C2F(25), 77);
  EXPECT_FLOAT_EQ(CWUnit::C2F(-40), -40);
  EXPECT_FLOAT_EQ(CWUnit::C2F(-5), 23);
  EXPECT_NEAR(CWUnit::F2C(212), 100, 1e-4);
  EXPECT_NEAR(CWUnit::F2C(CWUnit::C2F(-12.5f)), -12.5f, 1e-4);
  EXPECT_EQ(CWUnit::CWStringCUnit() + CWUnit::CWStringTransfer() + CWUnit::CWStringFUnit() +
                CWUnit::duFlag(),
            "℃~℉°");
}

TEST(NSStringCWeather, DivTemp) {
  EXPECT_EQ(divTemp("25℃~15℃", "~", std::string_view("℃")), (Texts{"25", "15"}));
  EXPECT_EQ(divTemp("25℃", "~", std::string_view("℃")), std::nullopt);    // no separator
  EXPECT_EQ(divTemp("25~15℃", "~", std::string_view("℃")), std::nullopt);  // first part lacks ℃
  // Without a unit there is nothing to strip, and the text comes back whole as one part, separator
  // included.
  EXPECT_EQ(divTemp("25~15", "~", std::nullopt), (Texts{"25~15"}));
  float low = 0, high = 0;
  EXPECT_TRUE(divTempToLow("-5℃~3℃", low, high));
  EXPECT_FLOAT_EQ(low, -5);
  EXPECT_FLOAT_EQ(high, 3);
  // The order in the text does not matter: the smaller number goes to low, so 3 and -5 give the
  // same pair as -5 and 3.
  EXPECT_TRUE(divTempToLow("3℃~-5℃", low, high));
  EXPECT_FLOAT_EQ(low, -5);
  EXPECT_FLOAT_EQ(high, 3);
  EXPECT_FALSE(divTempToLow("150℃~3℃", low, high));
  EXPECT_FALSE(divTempToLow("3℃~120℃", low, high));
}

TEST(NSStringCWeather, Splitters) {
  EXPECT_EQ(divTransfor("晴转多云", "转"), (Texts{"晴", "多云"}));
  EXPECT_EQ(divTransfor("晴 转\t多云", "转"), (Texts{"晴", "多云"}));
  EXPECT_EQ(divTransfor("晴", "转"), (Texts{"晴"}));
  // Only a text with exactly one separator is split; two separators leave it in one piece.
  EXPECT_EQ(divTransfor("晴转多云转阴", "转"), (Texts{"晴转多云转阴"}));

  struct WindCase {
    const char* text;
    const char* am;
    const char* pm;
  };
  // A half without a direction borrows one. In the first case the second half is just 4-5级 and
  // takes 北风 from the first; a force alone gets 微风. A direction alone serves for both halves.
  for (const WindCase& c : {WindCase{"北风3-4级转4-5级", "北风3-4级", "北风4-5级"},
                            WindCase{"3-4级", "微风", "微风3-4级"},
                            WindCase{"北风转南风", "北风", "南风"},
                            WindCase{"东北风", "东北风", "东北风"}}) {
    std::optional<std::string> am, pm;
    divWindToAMWind(c.text, am, pm);
    EXPECT_EQ(am, c.am) << c.text;
    EXPECT_EQ(pm, c.pm) << c.text;
  }

  struct ForceCase {
    const char* text;
    const char* force;
    const char* direction;
  };
  // 微风 and 小于3级 trade places: a wind text with no force reads 小于3级, while a written 小于3级 comes out
  // as 微风.
  for (const ForceCase& c : {ForceCase{"北风3-4级", "3-4级", "北风"},
                             ForceCase{"微风", "小于3级", "无持续风向"},
                             ForceCase{"北风小于3级", "微风", "北风"},
                             ForceCase{"北风", "小于3级", "北风"}}) {
    std::optional<std::string> force, direction;
    divAMWindToFl(c.text, force, direction);
    EXPECT_EQ(force, c.force) << c.text;
    EXPECT_EQ(direction, c.direction) << c.text;
  }

  std::optional<std::string> am, pm;
  divFLToAM("3-4级转4-5级", am, pm);
  EXPECT_EQ(am, "3-4级");
  EXPECT_EQ(pm, "4-5级");
  divFLToAM("北风3-4级", am, pm);
  EXPECT_EQ(am, "北风3-4级");
  EXPECT_EQ(pm, "北风3-4级");
  // am and pm still hold the previous answer here, so the two empty values show that a text
  // without a force clears them.
  divFLToAM("微风", am, pm);
  EXPECT_EQ(am, std::nullopt);
  EXPECT_EQ(pm, std::nullopt);

  EXPECT_EQ(FLxiaoYu3Ji2WeiFeng("小于3级"), "微风");
  EXPECT_EQ(FLxiaoYu3Ji2WeiFeng("3-4级"), "3-4级");
  EXPECT_EQ(addNoExistSuffixString("北", std::string_view("风")), "北风");
  EXPECT_EQ(addNoExistSuffixString("北风", std::string_view("风")), "北风");
  EXPECT_EQ(addSuffix("temp", 3), "temp3");
  EXPECT_EQ(whitespaceCharacterSet(" \t晴 "), "晴");
}

TEST(NSStringCWeather, WeekNames) {
  // Days run from 1 for Monday to 7 for Sunday; 0 and 8 give an empty string.
  EXPECT_EQ(stringCHWeekFromInt(2), "星期二");
  EXPECT_EQ(stringZHOUWeekFromInt(7), "周日");
  EXPECT_EQ(stringZHOUWeekFromInt(0), "");
  EXPECT_EQ(stringCHWeekFromInt(8), "");
  EXPECT_EQ(weekNumber("星期三"), 3);
  EXPECT_EQ(weekNumber("周五"), 5);
  EXPECT_EQ(weekNumber("礼拜五"), -1);
  // Sunday wraps round to Monday, and the answer is in the 周 form even when the question used 星期.
  EXPECT_EQ(nextDayWeekCNString("周日"), "周一");
  EXPECT_EQ(nextDayWeekCNString("星期日"), "周一");
  EXPECT_EQ(nextDayWeekCNString("星期二"), "周三");
  EXPECT_EQ(nextDayWeekCNString("明天"), std::nullopt);
}

TEST(NSDateCWeather, ReadsAndWritesForecastDates) {
  // Forecast dates name a local midnight, so the seconds expected below hold only in this zone.
  ScopedDefaultTimeZone zone(*TimeZone::named("Asia/Shanghai"));
  EXPECT_EQ(dateSSS2String("2014年05月04日", 1), "5月5日(星期一)");  // from a Sunday
  EXPECT_EQ(dateSSS2String("2014年5月4日", 0), "5月4日(星期日)");
  // The second argument is a number of days to add, and adding one here crosses the end of the
  // year.
  EXPECT_EQ(dateSSS2String("2014年12月31日", 1), "1月1日(星期四)");
  EXPECT_EQ(dateSSS2String(std::nullopt, 1), std::nullopt);

  auto date = dateRS222FromString("2014年5月6日");
  ASSERT_TRUE(date);
  EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), 1399305600.0);  // 2014-05-06 00:00 +08:00
  EXPECT_EQ(dateRS222FromString("2014年05月06日"), date);
  // Days that do not exist are refused, not carried over into the next month, and text before the
  // date is refused too.
  for (const char* bad : {"2014年2月30日", "2014年13月1日", "2014-05-06", "今天2014年5月6日", ""}) {
    EXPECT_EQ(dateRS222FromString(bad), std::nullopt) << bad;
  }
  auto hour = dateRS222HourFromString("2014年5月6日 08:");
  ASSERT_TRUE(hour);
  EXPECT_DOUBLE_EQ(hour->timeIntervalSinceDate(*date), 8 * 3600.0);
  EXPECT_EQ(weekdayNumber(*date), 2);  // a Tuesday
}

TEST(NSDictionaryEXC, IsContainsKeyCountsNull) {
  // A key whose value is null is still present, which a test on the value alone would miss.
  Dictionary d{{"a", Value::null()}, {"b", 1}};
  EXPECT_TRUE(isContainsKey(d, "a"));
  EXPECT_TRUE(isContainsKey(d, "b"));
  EXPECT_FALSE(isContainsKey(d, "c"));
  EXPECT_FALSE(isContainsKey(d, std::nullopt));
}

TEST(Util, JsonDictionariesOnly) {
  EXPECT_EQ(Util::parseJsonData(std::nullopt), std::nullopt);
  // Valid JSON, but an array at the top, so it is turned down just as broken text is.
  EXPECT_EQ(Util::parseJsonData(dataFromString("[1,2]")), std::nullopt);
  EXPECT_EQ(Util::parseJsonData(dataFromString("not json")), std::nullopt);
  auto d = Util::parseJsonData(dataFromString("{\"city\":\"北京\"}"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->get("city"), Value("北京"));
  EXPECT_EQ(Util::base64forData(dataFromString("ab")), "YWI=");
  // The limit itself is outside: -119.5 passes and 120 does not, in step with the 120℃ that
  // divTempToLow refuses above.
  EXPECT_TRUE(Util::availabilityTemp(-119.5f));
  EXPECT_FALSE(Util::availabilityTemp(120));
}

}  // namespace
}  // namespace qimu
