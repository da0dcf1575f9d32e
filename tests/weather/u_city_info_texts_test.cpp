// The display texts of a city's weather, with a fixed clock and zone.
#include <gtest/gtest.h>

#include "platform/foundation/app_home.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/time_zone.h"
#include "weather/u_city_info.h"
#include "weather/wd_setting.h"
#include "weather/wd_utility.h"

namespace qimu {
namespace {

// The weather of one forecast day, as the tests state it. makeDay turns it into a CWData,
// forecastFrom puts the days into the city's record, and the getters under test read them from
// there. The defaults describe a complete day that reads 多云转晴, 25~14℃ and 北风3-4级转南风微风, so a test
// sets only the fields it is about. An OptString set to nullopt stands for a value the forecast
// did not give.
struct DayText {
  float high = 25, low = 14;
  OptString amWeather = "多云", pmWeather = "晴";
  OptString amFx = "北风", pmFx = "南风", amFl = "3-4级", pmFl = "微风";
};

std::shared_ptr<CWData> makeDay(const DayText& t) {
  auto day = std::make_shared<CWData>();
  day->fHighTemp = t.high;
  day->fLowTemp = t.low;
  day->strAMWeather = t.amWeather;
  day->strPMWeather = t.pmWeather;
  day->strAMfx = t.amFx;
  day->strPMfx = t.pmFx;
  day->strAMfl = t.amFl;
  day->strPMfl = t.pmFl;
  return day;
}

class CityTextsTest : public testing::Test {
 protected:
  // A forecast of three days from `first`.
  void forecastFrom(const char* first, std::vector<DayText> days = {{}, {}, {}}) {
    // The whole record is replaced, so current conditions set earlier are lost. Call current()
    // after this.
    auto record = std::make_shared<CWCurrentData>();
    record->strYangLiDate = first;
    // Shows up as "08:00" in the release time when that is built from strYangLiDate.
    record->strIssueTime = "08";
    for (const DayText& d : days) record->mCWDataArray.push_back(makeDay(d));
    city.mCWData = record;
  }
  // Needs a record, so forecastFrom must have run. strTime stays unset, which makes the release
  // time fall back to the record's dates.
  void current(const char* temp, const char* humidity, const char* fx, const char* fl) {
    auto sk = std::make_shared<CWSKData>();
    sk->strSKTemp = temp;
    sk->strSD = humidity;
    sk->strFX = fx;
    sk->strFL = fl;
    city.mCWData->mSKData = sk;
  }

  ScopedTestHome home_;
  // At the fixed clock it is still May 5 in this zone but May 6 in China. A getter that used the
  // default zone would find today one day too early.
  ScopedDefaultTimeZone zone_{*TimeZone::named("America/New_York")};
  ScopedManualClock clock_{1399341600.0};  // 2014-05-06 10:00 in China, 05-05 22:00 locally
  UCityInfo city{1};
};

TEST_F(CityTextsTest, TodayIsFoundInChinaTime) {
  EXPECT_EQ(city.justtingSetOff(), 0);  // no record
  forecastFrom("2014年05月05日");
  // The days are May 5, 6 and 7, and China's today is May 6, hence index 1.
  EXPECT_EQ(city.justtingSetOff(), 1);
  EXPECT_EQ(city.weatherDateOfIndex(1), "5月6日(周二)");
  EXPECT_EQ(city.weatherNongliOfIndex(1), "四月初八");
  // Month and day are also read without leading zeros.
  forecastFrom("2014年5月6日");
  EXPECT_EQ(city.justtingSetOff(), 0);

  // No day is today: every getter sees a missing day.
  forecastFrom("2014年04月01日");
  // When no day matches, the offset equals the number of days, here 3 for April 1 to 3. It is one
  // past the last index, so callers can pass it on and get the texts for a missing day.
  unsigned t = static_cast<unsigned>(city.justtingSetOff());
  EXPECT_EQ(t, 3u);
  EXPECT_EQ(city.weatherDateOfIndex(t), "");
  EXPECT_EQ(city.weatherNongliOfIndex(t), "");
  // The getters differ in what they return for a missing day: words for state, wind and
  // temperature range, empty text for dates and half-day values, and 180 for the raw number.
  EXPECT_EQ(city.weatherStateOfIndex(t, true), "暂无预报");
  EXPECT_EQ(city.weatherWindOfIndex(t), "暂无预报");
  EXPECT_EQ(city.weatherTempL2HOfIndex(t, true), "暂无");
  EXPECT_EQ(city.weatherAMTempStringOfIndex(t, true), "");
  EXPECT_EQ(city.weatherAMStateOfIndex(t), "");
  EXPECT_EQ(city.PrivateWeatherTempOfIndex(t, true, true), 180.0f);
  EXPECT_EQ(city.shareWeatherInfo(3), "");

  // A forecast without a date that reads starts at 0.
  forecastFrom("五月六日");
  // Unlike a readable date that matches no day, which gave 3 above, an unreadable one yields 0, so
  // the first day counts as today.
  EXPECT_EQ(city.justtingSetOff(), 0);
}

TEST_F(CityTextsTest, Temperatures) {
  // h2l and l2h are the range from high to low and from low to high, am and pm the single values.
  // The F suffix marks Fahrenheit. The am text shows the high temperature and the pm text the low
  // one.
  struct Case {
    float high, low;
    const char *h2l, *l2h, *h2lF, *am, *pm, *amF, *pmF;
  };
  // Fractions are cut off toward zero, after the conversion: 25.6 gives 78.08 and so 78℉, while
  // cutting first would give 77. Likewise -3.5 becomes -3, and -12.8 becomes 8.96 and so 8℉. In
  // the third row the Celsius range drops the high of 60, while the Fahrenheit range and the
  // single values still show it. A range with one usable end shows that end alone.
  const Case cases[] = {
      {25.6f, 14.2f, "25~14℃", "14~25℃", "78~57℉", "25°", "14°", "78°", "57°"},
      {120, -127, "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A"},  // neither given
      {60, 10, "10℃", "10℃", "140~50℉", "60°", "10°", "140°", "50°"},  // high out of range
      {-3.5f, -12.8f, "-3~-12℃", "-12~-3℃", "25~8℉", "-3°", "-12°", "25°", "8°"},
      {120, 3, "3℃", "3℃", "37℉", "N/A", "3°", "N/A", "37°"},
  };
  for (const Case& c : cases) {
    DayText d;
    d.high = c.high;
    d.low = c.low;
    forecastFrom("2014年05月06日", {d});
    EXPECT_EQ(city.weatherTempH2LOfIndex(0, true), c.h2l) << c.high;
    EXPECT_EQ(city.weatherTempL2HOfIndex(0, true), c.l2h) << c.high;
    EXPECT_EQ(city.weatherTempH2LOfIndex(0, false), c.h2lF) << c.high;
    EXPECT_EQ(city.weatherAMTempStringOfIndex(0, true), c.am) << c.high;
    EXPECT_EQ(city.weatherPMTempStringOfIndex(0, true), c.pm) << c.high;
    EXPECT_EQ(city.weatherAMTempStringOfIndex(0, false), c.amF) << c.high;
    EXPECT_EQ(city.weatherPMTempStringOfIndex(0, false), c.pmF) << c.high;
    // The first flag picks the order of the range: true gives the same text as
    // weatherTempH2LOfIndex, false the same as weatherTempL2HOfIndex.
    EXPECT_EQ(city.weatherTempOfIndex(0, true, true), c.h2l);
    EXPECT_EQ(city.weatherTempOfIndex(0, false, true), c.l2h);
  }
  DayText d;
  d.high = 25.6f;
  d.low = 14.2f;
  forecastFrom("2014年05月06日", {d});
  // The raw number keeps its fraction, in contrast to the texts: 14.2 * 1.8 + 32 = 57.56, where
  // the text says 57.
  EXPECT_FLOAT_EQ(city.PrivateWeatherTempOfIndex(0, true, true), 25.6f);
  EXPECT_FLOAT_EQ(city.PrivateWeatherTempOfIndex(0, false, false), 57.56f);
}

TEST_F(CityTextsTest, WeatherWordsAndWind) {
  struct Case {
    OptString amFx, pmFx, amFl, pmFl;
    const char* wind;
  };
  // Equal halves are given once and differing ones joined by 转. If only the force differs, the
  // direction is not repeated: 北风3-4级转4-5级. A half with 无持续风向 is left out when the other half has
  // a direction. If neither has one the result is 微风, even with 3-4级 in the second row.
  const Case cases[] = {
      {"无持续风向", "无持续风向", "微风", "微风", "微风"},
      {"无持续风向", "无持续风向", "微风", "3-4级", "微风"},
      {"北风", "南风", "3-4级", "微风", "北风3-4级转南风微风"},
      {"北风", "北风", "3-4级", "3-4级", "北风3-4级"},
      {"北风", "北风", "3-4级", "4-5级", "北风3-4级转4-5级"},
      {"无持续风向", "南风", "微风", "3级", "南风3级"},
      {"北风", "无持续风向", "3级", "微风", "北风3级"},
      {std::nullopt, std::nullopt, "小于3级", "小于3级", "微风"},
      {"暂无", "暂无", "暂无", "暂无", "暂无实况"},
  };
  for (const Case& c : cases) {
    DayText d;
    d.amFx = c.amFx;
    d.pmFx = c.pmFx;
    d.amFl = c.amFl;
    d.pmFl = c.pmFl;
    forecastFrom("2014年05月06日", {d});
    EXPECT_EQ(city.weatherWindOfIndex(0), c.wind) << c.wind;
  }

  struct Words {
    OptString am, pm;
    const char *state, *night;
  };
  // The state column joins both words only if they differ and both exist. The night column prefers
  // the pm word and falls back to am when pm is missing, as in the 阴 row.
  const Words words[] = {
      {"多云", "晴", "多云转晴", "晴"},
      {"晴", "晴", "晴", "晴"},
      {std::nullopt, "雨", "雨", "雨"},
      {"阴", std::nullopt, "阴", "阴"},
      {std::nullopt, std::nullopt, "暂无预报", "暂无预报"},
  };
  for (const Words& w : words) {
    DayText d;
    d.amWeather = w.am;
    d.pmWeather = w.pm;
    forecastFrom("2014年05月06日", {d});
    EXPECT_EQ(city.weatherStateOfIndex(0, false), w.state);
    EXPECT_EQ(city.weatherSKStateOfIndex(0, true), w.state);
    EXPECT_EQ(city.weatherSKStateOfIndex(0, false), w.night);
    // This getter has no fallback: it returns the word of the chosen half as it is, and nullopt
    // when the forecast lacks it.
    EXPECT_EQ(city.weatherSKState(true, 0), w.am);
    EXPECT_EQ(city.weatherSKState(false, 0), w.pm);
  }

  // Each half is spoiled in one field only. In the morning the missing direction outweighs the
  // force 3-4级 and gives 微风. In the afternoon the missing force makes the whole wind 暂无实况, though
  // the direction getter still returns 南风.
  DayText d;
  d.amFx = "无持续风向";
  d.pmFl = "暂无";
  forecastFrom("2014年05月06日", {d});
  EXPECT_EQ(city.weatherAMWindOfIndex(0), "微风");
  EXPECT_EQ(city.weatherPMWindOfIndex(0), "暂无实况");
  EXPECT_EQ(city.weatherAMFXOfIndex(0), "微风");
  EXPECT_EQ(city.weatherPMFXOfIndex(0), "南风");
  EXPECT_EQ(city.weatherAMFLOfIndex(0), "3-4级");
  d.amFl = "微风";
  d.pmFx = std::nullopt;
  // The record holds copies of the day's values, so changes to d take effect only after it is
  // built again.
  forecastFrom("2014年05月06日", {d});
  // The force getter rewords 微风 as <3级, while the wind getters keep 微风.
  EXPECT_EQ(city.weatherAMFLOfIndex(0), "<3级");
  EXPECT_EQ(city.weatherPMFXOfIndex(0), "暂无预报");
  EXPECT_EQ(city.weatherAMFXOfIndex(5), "暂无预报");
  EXPECT_EQ(city.weatherPMWindOfIndex(5), "暂无预报");
}

TEST_F(CityTextsTest, CurrentConditions) {
  EXPECT_EQ(city.weatherSKTemp(true), "    N/A    ");
  forecastFrom("2014年05月06日");
  // A record without current conditions reads the same as no record at all.
  EXPECT_EQ(city.weatherSKTemp(true), "    N/A    ");
  EXPECT_EQ(city.weatherSKShiDu(), "N/A");
  EXPECT_EQ(city.weatherSKfeng(), "暂无预报");
  current("23", "40%", "南风", "2级");
  EXPECT_EQ(city.weatherSKTemp(true), "23°");
  // 23 * 1.8 + 32 = 73.4. Current temperatures keep the decimal, whereas the forecast texts cut it
  // off.
  EXPECT_EQ(city.weatherSKTemp(false), "73.4°");
  EXPECT_EQ(city.weatherSKShiDu(), "40%");
  EXPECT_EQ(city.weatherSKfeng(), "南风2级");
  // A missing force is dropped and the direction stands alone. The reverse does not hold: with an
  // empty direction, further down, the force 2级 is not shown and the text is 暂无实况.
  current("-3", "暂无", "南风", "暂无");
  EXPECT_EQ(city.weatherSKTemp(false), "26.6°");
  EXPECT_EQ(city.weatherSKShiDu(), "N/A");
  EXPECT_EQ(city.weatherSKfeng(), "南风");
  current("暂无", "40%", "", "2级");
  EXPECT_EQ(city.weatherSKTemp(true), "    N/A    ");
  EXPECT_EQ(city.weatherSKTemp(false), "    N/A    ");
  EXPECT_EQ(city.weatherSKfeng(), "暂无实况");
}

TEST_F(CityTextsTest, ReleaseTime) {
  EXPECT_EQ(city.weatherDataReleaseDate(), "");
  forecastFrom("2014年05月05日");
  // The time is taken from the current conditions if theirs is long enough, then from
  // strYangLiDate with the issue hour, then from strLocalDate. This record has no current
  // conditions yet, so the second source applies.
  EXPECT_EQ(city.weatherDataReleaseDate(), "气象台发布时间:2014-05-05 08:00");
  current("23", "40%", "南风", "2级");
  city.mCWData->mSKData->strTime = "2014年5月6日 08:30";
  // 年 and 月 become dashes and 日 is dropped. The digits stay as they are, so 5月6日 gives 5-6 without
  // padding.
  EXPECT_EQ(city.weatherDataReleaseDate(), "气象台发布时间:2014-5-6 08:30");
  city.mCWData->mSKData->strTime = "5月6日 8";  // 7 characters: too short to count
  EXPECT_EQ(city.weatherDataReleaseDate(), "气象台发布时间:2014-05-05 08:00");
  city.mCWData->strYangLiDate.reset();
  // Here the issue hour is appended as it stands, giving "08" and not "08:00". A local date that
  // already carries a time, as in the next case, gets nothing appended.
  city.mCWData->strLocalDate = "2014年5月6日";
  EXPECT_EQ(city.weatherDataReleaseDate(), "气象台发布时间:2014-5-6 08");
  city.mCWData->strLocalDate = "2014年5月6日 10:00";
  EXPECT_EQ(city.weatherDataReleaseDate(), "气象台发布时间:2014-5-6 10:00");
  // Without either date the text is empty, though the issue hour and the short strTime are still
  // set.
  city.mCWData->strLocalDate.reset();
  EXPECT_EQ(city.weatherDataReleaseDate(), "");
}

TEST_F(CityTextsTest, UltravioletIndexes) {
  forecastFrom("2014年05月06日");
  EXPECT_EQ(city.weatherSKUV(), "暂无预报");
  auto life = [](const char* key, const char* value) {
    auto l = std::make_shared<CWLife>();
    l->lKey = key;
    l->lValue = value;
    return l;
  };
  // Two entries share the key index_uv. The first one in the list decides, so index 0 reads 强 and
  // not 弱.
  city.mCWData->mLifeIndexs = {life("index_ct", "舒适"), life("index_uv", "强"),
                               life("index48_uv", ":弱"), life("index_uv", "弱")};
  EXPECT_EQ(city.weatherUVForIndex(0), "强");
  EXPECT_EQ(city.weatherUVForIndex(1), "暂无预报");
  EXPECT_EQ(city.weatherUVForIndex(2), "暂无");
}

TEST_F(CityTextsTest, ChartDataAndReport) {
  DayText hot;
  hot.high = 30;
  hot.low = 20;
  // The first day is yesterday in China. Only the last day is hot, so 30 and 20 show that the
  // values stay with their date once yesterday is skipped.
  forecastFrom("2014年05月05日", {{}, {}, hot});
  current("23", "40%", "南风", "2级");
  city.mCityName = "北京";

  // The three arrays run in parallel, one entry for each day from today on. "height" holds the
  // highs, and the temperatures are numbers, not display texts.
  Dictionary chart = city.weatherCurrentTempDataSourceAtUnit(true);
  EXPECT_EQ(chart["date"], Value(Array{Value("05.06"), Value("05.07")}));
  EXPECT_EQ(chart["height"], Value(Array{Value(25.0), Value(30.0)}));
  EXPECT_EQ(chart["low"], Value(Array{Value(14.0), Value(20.0)}));

  WDUtility::dayChinaCurrentTime();  // 10:00 in China: day
  ASSERT_TRUE(WDUtility::getChinaDay());
  // shareWeatherInfo takes no unit: it follows this setting, so ℃ is expected below until the flag
  // is switched off.
  EXPECT_TRUE(WDSetting::getTempUnitFlag());
  EXPECT_EQ(city.shareWeatherInfo(1),
            "北京未来几天天气信息:\n5月6日(周二) 四月初八\n实况温度:23°湿度:40%\n"
            "气温:25~14℃\n风况:北风3-4级转南风微风\n气象台发布时间:2014-05-05 08:00");
  // Six days are asked for but only two remain from today, so the report ends early. Today's part
  // has the lunar date and the current conditions; the later day has a 天气 line instead.
  EXPECT_EQ(city.shareWeatherInfo(6),
            "北京未来几天天气信息:\n5月6日(周二) 四月初八\n实况温度:23°湿度:40%\n"
            "气温:25~14℃\n风况:北风3-4级转南风微风\n"
            "5月7日(周三)\n气温:30~20℃\n天气:多云转晴\n风况:北风3-4级转南风微风\n"
            "气象台发布时间:2014-05-05 08:00");
  WDSetting::setTempUnitFlag(false);
  // 25 gives 77 and 14 gives 57.2, cut to 57.
  EXPECT_NE(city.shareWeatherInfo(1).find("气温:77~57℉"), std::string::npos);
}

}  // namespace
}  // namespace qimu
