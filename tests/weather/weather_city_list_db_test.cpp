/*
 * Runs the city lookups against a copy of the shipped kwss database, then checks the cipher for
 * city ids on its own. The fixture places the copy in the documents directory and the tests query
 * it through db_. One test rebuilds the ids from the typed list and compares them with the stored
 * rows; another deletes the file and then fills it with rubbish, so the copy has to be made anew
 * for each test.
 */
#include "weather/weather_city_list_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/app/utility.h"
#include "platform/foundation/app_home.h"

namespace qimu {
namespace {

namespace fs = std::filesystem;

class WeatherCityListDBTest : public testing::Test {
 protected:
  // The members are constructed before SetUp runs, so home_ is already in force when the documents
  // directory is asked for. copy_file throws if the target exists, so a directory left over from
  // an earlier test would fail here.
  void SetUp() override {
    auto documents = Utility::appDocumentsDir();
    ASSERT_TRUE(documents);
    fs::create_directories(*documents);
    fs::copy_file(fs::path(QIMU_SOURCE_DIR) / "app/resources/kwss", *documents + "/kwss");
  }

  // Keeps the order of the rows, so comparing the result with a list checks the order of the
  // matches as well.
  std::vector<std::string> names(const std::vector<Dictionary>& rows) {
    std::vector<std::string> out;
    for (const Dictionary& row : rows) out.push_back(row.get("city_name").stringValue());
    return out;
  }

  ScopedTestHome home_;
  WeatherCityListDB& db_ = WeatherCityListDB::defaultDB();
};

using Names = std::vector<std::string>;

TEST_F(WeatherCityListDBTest, SearchByNamePinyinOrAreaCode) {
  struct Case {
    const char* text;
    Names cities;
  };
  const Case cases[] = {
      {"北", {"北京", "北海"}},
      {"上", {"上海", "上饶"}},
      {"bei", {"北京", "北海"}},
      {"BeI", {"北京", "北海"}},  // Latin letters in any case
      {"0755", {"深圳"}},
      {"075",
       {"江门", "韶关", "惠州", "梅州", "汕头", "深圳", "珠海", "佛山", "肇庆", "湛江"}},
      {"xi'", {"西安"}},  // an apostrophe is text like any other
      {"ma'an", {"马鞍山"}},
      {"'", {}},
      {"%", {}},  // no wildcard
      {"_", {}},
      {"x_an", {}},
      {"%an", {}},
      {"\\", {}},
      {"北京' OR '1'='1", {}},
      {"", {}},
      {"东京", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(db_.citiesBeginningWith(c.text)), c.cities) << c.text;
  }
}

TEST_F(WeatherCityListDBTest, RowsCarryTheDecipheredId) {
  auto rows = db_.citiesBeginningWith("0755");
  ASSERT_EQ(rows.size(), 1u);
  const Dictionary& row = rows[0];
  EXPECT_EQ(row.get("city_name"), Value("深圳"));
  EXPECT_EQ(row.get("city_e_name"), Value("shenzhen"));
  EXPECT_EQ(row.get("tel_code"), Value("0755"));
  ASSERT_TRUE(row.get("city_id").isString());
  // Nine characters: "101", two digits of block, two of index, and "00".
  EXPECT_EQ(row.get("city_id").stringValue().size(), 9u);
  EXPECT_TRUE(row.get("indexkey").isInteger());
}

// Every city of the typed list is in the shipped database, with the id the generator gives it.
TEST_F(WeatherCityListDBTest, ShippedDatabaseHoldsTheCityList) {
  std::ifstream in(fs::path(QIMU_SOURCE_DIR) / "app/resources/kwss_generator/cities.txt");
  ASSERT_TRUE(in);
  std::string line;
  // block counts the headings read so far and index the cities under the current one, so index
  // starts again at each heading.
  int block = 0, index = 0, count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      ++block;
      index = 0;
      continue;
    }
    std::istringstream fields(line);
    std::string name, pinyin, tel;
    fields >> name >> pinyin >> tel;
    char id[32];
    // The first city under the first heading has block 1 and index 1, which gives "101010100", the
    // id expected of 北京 below.
    std::snprintf(id, sizeof id, "101%02d%02d00", block, ++index);
    auto row = db_.queryCityInfo(name);
    ASSERT_TRUE(row) << name;
    EXPECT_EQ(row->get("city_id"), Value(id)) << name;
    EXPECT_EQ(row->get("city_e_name"), Value(pinyin)) << name;
    EXPECT_EQ(row->get("tel_code"), Value(tel)) << name;
    ++count;
  }
  EXPECT_GE(block, 34);
  auto all = db_.getListAllCityInfo();
  ASSERT_TRUE(all);
  // The loop shows that each listed city is stored; equal counts show that the table holds no
  // further ones.
  EXPECT_EQ(static_cast<int>(all->size()), count);
  EXPECT_EQ(all->front()->mCityName, "北京");
  EXPECT_EQ(all->front()->mCityID, "101010100");
  EXPECT_EQ(all->front()->mZipID, "010");
  EXPECT_EQ(all->front()->description(), "Key:1Name:北京EName:beijingID:010");
}

TEST_F(WeatherCityListDBTest, PlaceNameLookups) {
  auto byPinyin = db_.queryCityInfo("ShenZhen");
  ASSERT_TRUE(byPinyin);
  EXPECT_EQ(byPinyin->get("city_name"), Value("深圳"));
  EXPECT_FALSE(db_.queryCityInfo("shen"));  // whole names only
  EXPECT_FALSE(db_.queryCityInfo("%"));
  EXPECT_FALSE(db_.queryCityInfo("深_"));
  auto place = db_.queryCityGPS("深圳");
  ASSERT_TRUE(place);
  EXPECT_EQ(place->get("local_name"), Value("深圳"));
  EXPECT_FALSE(db_.queryCityGPS("深圳市"));
}

TEST_F(WeatherCityListDBTest, UnreadableDatabase) {
  // A statement that fails on a readable database gives an empty list; a file that cannot be
  // opened gives no value at all.
  EXPECT_EQ(db_.resultsOfQuery("SELECT * FROM no_such_table"), std::vector<Dictionary>{});
  fs::remove(*db_.dbPath());
  EXPECT_EQ(db_.resultsOfQuery("SELECT * FROM china_city_list"), std::nullopt);
  EXPECT_TRUE(db_.citiesBeginningWith("bei").empty());
  EXPECT_FALSE(db_.queryCityInfo("北京"));
  EXPECT_FALSE(fs::exists(*db_.dbPath()));  // a missing file is not created
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // next query opens the file.
  std::ofstream(*db_.dbPath()) << "not a database";
  EXPECT_TRUE(db_.citiesBeginningWith("bei").empty());
}

TEST(WeatherCityListDB, CityIdCipherRoundTrip) {
  // Nine, one and eight characters cover a length past a whole block, one short of it and one that
  // fills it exactly.
  for (const char* id : {"101010100", "1", "12345678", ""}) {
    Data blob = WeatherCityListDB::encipherCityID(id);
    EXPECT_EQ(blob.size() % 8, 0u);
    EXPECT_EQ(WeatherCityListDB::jmCityID(blob), id);
  }
  EXPECT_NE(WeatherCityListDB::encipherCityID("101010100"), dataFromString("101010100"));
}

}  // namespace
}  // namespace qimu
