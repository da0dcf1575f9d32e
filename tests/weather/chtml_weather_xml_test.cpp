#include "weather/chtml_weather_xml.h"

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/json.h"
#include "platform/foundation/time_zone.h"
#include "sample-site/sample_site.h"
#include "weather/cw_current_data.h"

namespace qimu {
namespace {

std::string fixturePath() {
  return std::string(QIMU_FIXTURES_DIR) + "/weather/forecast.html";
}

std::string fixture() {
  auto data = FileManager::defaultManager().contentsAtPath(fixturePath());
  EXPECT_TRUE(data) << fixturePath();
  return data ? std::string(data->begin(), data->end()) : std::string();
}

Data bytes(const std::string& text) {
  return Data(text.begin(), text.end());
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

Dictionary parse(const std::string& page, OptString cityID = "101010100") {
  CHTMLWeatherXML parser(std::move(cityID), bytes(page));
  parser.startParser();
  return parser.parserResult();
}

Value json(const std::string& text) {
  auto value = jsonParse(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(Value());
}

std::string show(const Value& value) {
  return jsonString(value, true).value_or("(not JSON)");
}

class CHTMLWeatherXMLTest : public testing::Test {
 protected:
  ScopedDefaultTimeZone zone_{*TimeZone::named("Asia/Shanghai")};
  ScopedManualClock clock_{1399341600.0};  // 2014-05-06 10:00 in China
};

TEST_F(CHTMLWeatherXMLTest, ReadsTheWholeForecastPage) {
  Dictionary result = parse(fixture());
  Value expected = json(R"({
    "cityid": "101010100",
    "DataReleaseTime": "2014-05-06 08:00",
    "today": "今天是2014年05月06日 星期二",
    "week": "星期二",
    "CityName": "北京",
    "今天日出日落": ["05:15", "19:12"],
    "明天日出日落": ["05:14", "19:13"],
    "Table_0": ["周二", "白天", "多云", {"高温": "25"}, "北风", "3-4级",
                "夜间", "晴", {"低温": "14"}, "南风", "微风"],
    "Table_1": ["周三", "白天", "小到中雨", {"高温": "21"}, "东风", "微风",
                "夜间", "小到中雨", {"低温": "12"}, "东风", "微风"],
    "Table_2": ["8日（后天）", "白天", "白天多云", {"高温": "23"}, "西北风", "4-5级",
                "夜间", "雨", {"低温": "-2"}, "北风", "3-4级"],
    "Table_3": ["9日（周五）", "白天", "晴", {"高温": "26"}, "南风", "微风",
                "夜间", "晴", {"低温": ""}, "", "微风"],
    "Table_5": ["周日", "白天", "阴", {"高温": "24"}, "东南风", "3-4级",
                "夜间", "小雨", {"低温": "16"}, "东风", "3-4级"],
    "Table_6": ["12日（周一）", "白天", "雷阵雨", {"高温": "28"}, "南风", "微风",
                "夜间", "多云", {"低温": "17"}, "北风", "3-4级"],
    "dayLiveing": [
      {"ItemName": "紫外线指数", "ItemImage": "index_uv",
       "imageurl": "http://weather.example.com/m2/i/zs/uv.png", "itemTitle": "强",
       "itemTitleColor": "", "itemDetail": "涂擦SPF大于15、PA+的防晒护肤品。"},
      {"ItemName": "穿衣指数", "ItemImage": "index_ct",
       "imageurl": "http://weather.example.com/m2/i/zs/ct.png", "itemTitle": "舒适",
       "itemTitleColor": "", "itemDetail": "建议着长袖T恤、衬衫加单裤等服装。"},
      {"ItemName": "感冒指数", "ItemImage": "", "imageurl": "", "itemTitle": "",
       "itemTitleColor": "", "itemDetail": ""}
    ]
  })");
  EXPECT_EQ(Value(result), expected) << show(Value(result));
}

TEST_F(CHTMLWeatherXMLTest, TheRecordTakesTheParsedPage) {
  CWCurrentData record;
  ASSERT_TRUE(record.updateYubao(parse(fixture())));
  EXPECT_EQ(record.strYangLiDate, "2014年05月06日");
  EXPECT_EQ(record.strWeek, "星期二");
  EXPECT_EQ(record.strIssueTime, "08");
  ASSERT_EQ(record.mCWDataArray.size(), 5u);  // tables 0-3 and 5; the record reads up to 5
  EXPECT_EQ(record.mCWDataArray[0]->strAMWeather, "多云");
  EXPECT_EQ(record.mCWDataArray[0]->fHighTemp, 25);
  EXPECT_EQ(record.mCWDataArray[3]->fLowTemp, -127);  // the page gave no low
  EXPECT_EQ(record.mCWDataArray[4]->dOffset, 6);
  ASSERT_EQ(record.mLifeIndexs.size(), 3u);
  EXPECT_EQ(record.mLifeIndexs[0]->lKey, "index_uv");
  EXPECT_EQ(record.mLifeIndexs[0]->lValue, "强");
}

TEST_F(CHTMLWeatherXMLTest, TheSampleSiteServesTheFixture) {
  auto served = FileManager::defaultManager().contentsAtPath(
      sample::defaultPagesDir() + "/weather.example.com/html/weather/101010100.shtml");
  ASSERT_TRUE(served);
  EXPECT_EQ(std::string(served->begin(), served->end()), fixture());
}

TEST_F(CHTMLWeatherXMLTest, DatesFromEachSource) {
  const std::string page = fixture();
  const std::string stamp = R"(<input type="hidden" id="fc_update_time" value="201405060800">)";
  const std::string title =
      R"(<input type="hidden" id="hidden_title" value="05月06日08时 周二  多云转晴  25/14°C">)";
  struct Case {
    const char* name;
    std::string page;
    const char* today;  // nullptr: no "today"
    const char* week;   // nullptr: no "week"
    const char* table0Name;
  };
  const Case cases[] = {
      // A title with the "星期" form: no "周" form, so "today" ends with a blank and no "week".
      {"xingqi title",
       replaced(page, title,
                R"(<input type="hidden" id="hidden_title" value="05月06日08时 星期二 晴">)"),
       "今天是2014年05月06日 ", nullptr, "星期二"},
      // No stamp and no title: the year from the release time, month and day missing, so
      // "today" is the release time; the week comes from the date (a Tuesday).
      {"update time only", replaced(replaced(page, stamp, ""), title, ""), "2014-05-06 08:00",
       "星期二", "周二"},
      // Month and day from the title, the year from the release time.
      {"title date", replaced(page, stamp, ""), "今天是2014年05月06日 星期二", "星期二", "周二"},
      // Nothing dated at all: the current year, no "today" and no week.
      {"undated",
       replaced(replaced(replaced(page, stamp, ""), title, ""), "2014-05-06 08:00 更新", "更新"),
       nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    Dictionary result = parse(c.page);
    if (c.today) {
      EXPECT_EQ(result["today"], Value(c.today)) << c.name;
    } else {
      EXPECT_FALSE(result.contains("today")) << c.name << " " << show(result["today"]);
    }
    if (c.week) {
      EXPECT_EQ(result["week"], Value(c.week)) << c.name;
    } else {
      EXPECT_FALSE(result.contains("week")) << c.name;
    }
    EXPECT_EQ(result["Table_0"][0], Value(c.table0Name)) << c.name;
  }
  // Undated, the release time is an empty text.
  EXPECT_EQ(parse(cases[3].page)["DataReleaseTime"], Value(""));
}

TEST_F(CHTMLWeatherXMLTest, CityNameLengthBounds) {
  const std::string page = fixture();
  const std::string heading = "<h2>\n      北京\n    </h2>";
  EXPECT_FALSE(parse(replaced(page, heading, "<h2>京</h2>")).contains("CityName"));
  EXPECT_FALSE(parse(replaced(page, heading, "<h2>" + std::string(20, 'x') + "</h2>"))
                   .contains("CityName"));
  EXPECT_EQ(parse(replaced(page, heading, "<h2>" + std::string(19, 'x') + "</h2>"))["CityName"],
            Value(std::string(19, 'x')));
  // Without an h2 the h1 is taken.
  EXPECT_EQ(parse(replaced(page, heading, "<h1>海淀</h1>"))["CityName"], Value("海淀"));
}

TEST_F(CHTMLWeatherXMLTest, WeatherWordsSplitIntoDayAndNight) {
  struct Case {
    const char* text;
    OptString day, night;
  };
  const Case cases[] = {
      {"多云转晴", "多云", "晴"},
      {"小到中雨", "小到中雨", "小到中雨"},  // "到" between two words: one weather
      {"晴", "晴", "晴"},
      {"到中雨", "", "中雨"},                     // nothing before "到": split there
      {"晴转多云转阴", "晴", "多云"},
      {"白天多云，夜间有雨", "白天多云", "雨"},
      {"多云，有小雨", "多云", "有小雨"},          // "有" opening the second part does not count
      {"多云有阵雨，夜间晴", "多云", "阵雨"},       // "有" in the first part
      {"北部有雷阵雨，南部晴", "北", "雷阵雨"},     // each cut before "部"
      {"南部小到中雨，北部晴", "小", "中雨"},       // "部" then "到"
      {"南部多云转晴，北部阴", "南部多云", "晴，北部阴"},  // "部" then "转": W split at "转"
      {"南部晴，北部阴", std::nullopt, std::nullopt},
      {"小到中雨转晴，夜间阴", "小", "中雨"},       // "转" with "到" before it
      {"晴间多云转阴，夜间雨", "晴", "多云转阴，夜"},  // "转" with "间" before it
      {"多云转阴，夜间小雨", std::nullopt, "夜间小雨"},
      {"多云，夜间部分地区小到中雨转大雨", "多云", "大雨"},
      {"多云，北部阴转晴", "多云", "晴"},
      {"多云，北部阴", "多云", std::nullopt},
      {"，有雨", "", "有雨"},                      // separators at the start do not count
      {"有雨，晴", "有雨", "晴"},
  };
  for (const Case& c : cases) {
    auto [day, night] = CHTMLWeatherXML::splitWeatherWords(std::string(c.text));
    EXPECT_EQ(day, c.day) << c.text;
    EXPECT_EQ(night, c.night) << c.text;
  }
  auto [day, night] = CHTMLWeatherXML::splitWeatherWords(std::nullopt);
  EXPECT_EQ(day, std::nullopt);
  EXPECT_EQ(night, std::nullopt);
}

TEST_F(CHTMLWeatherXMLTest, PagesWithoutABodyGiveTheCityIdAlone) {
  Dictionary cityOnly{{"cityid", Value("101010100")}};
  for (const std::string& page : {std::string(), std::string("\x01\x02")}) {
    CHTMLWeatherXML parser("101010100", bytes(page));
    parser.startParser();
    EXPECT_EQ(parser.parserResult(), cityOnly) << page;
  }
  // Text that is no page becomes a page of one paragraph: nothing in it is read.
  Dictionary text = parse("{\"weatherinfo\":1}");
  EXPECT_EQ(text, (Dictionary{{"cityid", Value("101010100")}, {"DataReleaseTime", Value("")}}));

  CHTMLWeatherXML none("101010100", std::nullopt);
  EXPECT_FALSE(none.htmlReadly());
  none.startParser();
  EXPECT_EQ(none.parserCMResult(), cityOnly);

  // Without a city id the result is empty; a new page starts the result again.
  CHTMLWeatherXML parser(std::nullopt, bytes(fixture()));
  ASSERT_TRUE(parser.htmlReadly());
  parser.startParser();
  EXPECT_FALSE(parser.parserResult().contains("cityid"));
  EXPECT_TRUE(parser.parserResult().contains("Table_0"));
  EXPECT_FALSE(parser.updateHTMLData(bytes("")));
  EXPECT_TRUE(parser.parserResult().empty());
}

TEST_F(CHTMLWeatherXMLTest, LifeIndexesNeedADatedHeading) {
  const std::string page = fixture();
  EXPECT_FALSE(parse(replaced(page, "<span>2014-05-06 08:00 发布</span>", "<span>今日</span>"))
                   .contains("dayLiveing"));
  // Picture addresses are made absolute on the configured main host.
  setenv("QIMU_HOST_WEATHER", "wx.example.com", 1);
  Dictionary result = parse(page);
  unsetenv("QIMU_HOST_WEATHER");
  EXPECT_EQ(result["dayLiveing"][0]["imageurl"], Value("http://wx.example.com/m2/i/zs/uv.png"));
}

}  // namespace
}  // namespace qimu
