// The weather controller: start-up and the databases, the one user city, the location
// lookup on the scripted location services, the merged update notification, the settings
// notification and the queue's end, all on the manual clock.
#include "weather/cal_weather.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/app/utility.h"
#include "common/storage/sl_database.h"
#include "engine/app/cal_weather_services.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/time_zone.h"
#include "platform/foundation/user_defaults.h"
#include "support/fake_transport.h"
#include "support/test_context.h"
#include "platform/services/location_services.h"
#include "weather/user_city_manager.h"
#include "weather/wd_setting.h"
#include "weather/wd_utility.h"
#include "weather/weather_city_list_db.h"

namespace qimu {
namespace {

namespace fs = std::filesystem;

// 2014-05-06 02:00 UTC, 10:00 in China.
constexpr double kControllerNow = 1399341600.0;

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The bytes of a database file made by the statements (in a scratch file beside `path`).
std::string databaseBytes(const std::string& path, const std::vector<std::string>& statements) {
  const std::string scratch = path + ".scratch";
  fs::remove(scratch);
  {
    SLDatabase made(scratch);
    for (const std::string& sql : statements) EXPECT_TRUE(made.execSQL(sql)) << sql;
  }
  std::string bytes = fileBytes(scratch);
  fs::remove(scratch);
  return bytes;
}

class CalWeatherTest : public testing::Test {
 protected:
  void SetUp() override {
    center.addObserver(kUpdateWeatherDataNotification, nullptr,
                       [this](const Notification&) { updates.push_back(clock().now() - kControllerNow); });
    center.addObserver(kCityGPSFindNotification, nullptr, [this](const Notification& n) {
      found.push_back(n.object.stringValue());
    });
  }
  ManualClock& clock() { return *context_.clock(); }
  std::shared_ptr<CalWeather> weather() { return CalWeather::sharedCalWeather(); }
  std::shared_ptr<UserCityManager> store() { return UserCityManager::defaultCenter(); }
  // The city database's row of the city, as the city screen hands it over.
  static Value row(const std::string& name) {
    auto found = WeatherCityListDB::defaultDB().queryCityInfo(name);
    EXPECT_TRUE(found) << name;
    return found ? Value(*found) : Value();
  }
  std::vector<std::string> cityNames() {
    std::vector<std::string> names;
    for (const auto& city : store()->mList()) names.push_back(city->mCityName.value_or(""));
    return names;
  }
  // Launch as the application delegate does, with the lookup on or off.
  void launch(bool lookup) {
    weather()->InitWeatherData();
    weather()->setIsOpenGPS(lookup);
    weather()->willStart();
  }
  void locatedIn(CLPlacemark place, CLAuthorizationStatus status) {
    services().setServicesEnabled(true);
    services().setAuthorizationStatus(status);
    services().setUpdateSteps({{0.5, {CLLocation::create({22.54, 113.93}, 65)}, std::nullopt}});
    services().setGeocoderAnswer({0.2, {std::move(place)}, std::nullopt});
  }
  LocationServices& services() { return LocationServices::shared(); }

  TestContext context_;
  ScopedDefaultTimeZone zone_{*TimeZone::named("Asia/Shanghai")};
  NotificationCenter& center = NotificationCenter::defaultCenter();
  std::vector<double> updates;  // seconds after kControllerNow
  std::vector<std::string> found;
};

TEST_F(CalWeatherTest, TheControllerIsRegisteredByClassName) {
  auto services = CalWeatherServices::sharedCalWeather();
  ASSERT_TRUE(services);
  EXPECT_EQ(services.get(), static_cast<CalWeatherServices*>(weather().get()));
  EXPECT_EQ(CalWeatherServices::sharedCalWeather(), services) << "one controller";
}

TEST_F(CalWeatherTest, ABurstOfChangesGivesOneUpdateAfterTheLast) {
  clock().set(kControllerNow);
  weather()->performUpdateDelay();
  clock().advance(0.2);
  weather()->performUpdateDelay();
  clock().advance(0.2);
  weather()->performUpdateDelay();
  clock().advance(0.29);
  EXPECT_TRUE(updates.empty());
  clock().advance(0.02);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_NEAR(updates[0], 0.7, 1e-6);
  clock().advance(5);
  EXPECT_EQ(updates.size(), 1u);
}

TEST_F(CalWeatherTest, TheSettingsNotificationSwitchesAndAnnouncesOnce) {
  clock().set(kControllerNow);
  weather()->InitWeatherData();
  struct Case {
    Value object;
    std::optional<bool> autoUpdate;
    bool lookup;
  };
  const Case cases[] = {
      {Value(0), false, true},  {Value(1), true, true}, {Value(2), std::nullopt, false},
      {Value(3), std::nullopt, true}, {Value("2"), std::nullopt, true}, {Value(), std::nullopt, true},
      {Value(7), std::nullopt, true},
  };
  for (const Case& c : cases) {
    updates.clear();
    center.post(kSetWeatherAttributeNotification, c.object);
    clock().advance(1);
    EXPECT_EQ(updates.size(), 1u) << c.object.description();
    if (c.autoUpdate) {
      EXPECT_EQ(WDSetting::getAutoUpdateFlag(), *c.autoUpdate);
    }
    EXPECT_EQ(weather()->isOpenGPS(), c.lookup) << c.object.description();
  }
  // After the release nothing is heard.
  weather()->ReleaseWeatherData();
  updates.clear();
  center.post(kSetWeatherAttributeNotification, Value(1));
  clock().advance(1);
  EXPECT_TRUE(updates.empty());
}

TEST_F(CalWeatherTest, StartUpCopiesTheDatabasesAndRecordsTheVersion) {
  const std::string kwss = *Utility::appDocumentsFile("kwss");
  const std::string lutemi = *Utility::appDocumentsFile("lutemi");
  // The bundle ships no user database: none is copied, and the store makes its own.
  weather()->InitWeatherData();
  EXPECT_TRUE(fs::exists(kwss));
  EXPECT_EQ(WDSetting::getDBUpdateVersion(), 1);
  EXPECT_FALSE(fs::exists(lutemi));
  EXPECT_TRUE(weather()->isOpenGPS());

  // Version 1: an existing copy stays.
  const auto markCopy = [&] {
    SLDatabase copy(kwss);
    return copy.execSQL("CREATE TABLE IF NOT EXISTS copy_mark (x)");
  };
  const auto isMarked = [&] {
    return WeatherCityListDB::defaultDB()
               .resultsOfQuery("SELECT name FROM sqlite_master WHERE name='copy_mark'")
               .value_or(std::vector<Dictionary>{})
               .size() == 1;
  };
  ASSERT_TRUE(markCopy());
  weather()->InitWeatherData();
  EXPECT_TRUE(isMarked());
  // Another version: the copy is replaced.
  WDSetting::setDBUpdateVersion(0);
  weather()->InitWeatherData();
  EXPECT_FALSE(isMarked());
  EXPECT_EQ(WDSetting::getDBUpdateVersion(), 1);

  // A failed copy leaves the version for the next start.
  WDSetting::setDBUpdateVersion(0);
  Bundle::main().setResourcePath(context_.homePath() + "/no-bundle");
  weather()->InitWeatherData();
  EXPECT_EQ(WDSetting::getDBUpdateVersion(), 0);
  Bundle::main().setResourcePath("");
}

// A damaged city list (no database, a damaged one, one without its table) is set aside, said
// in one log line, and copied again from the bundle at the next start: the city search and the
// location lookup find their cities again.
TEST_F(CalWeatherTest, ADamagedCityListIsSetAsideAndCopiedAgain) {
  const std::string kwss = *Utility::appDocumentsFile("kwss");
  weather()->InitWeatherData();
  ASSERT_EQ(WDSetting::getDBUpdateVersion(), 1);
  const std::string bundled = fileBytes(kwss);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not a database", "these are no database pages, only text written over the file"},
      {"cut short", bundled.substr(0, bundled.size() / 2)},
      {"empty", ""},
      {"pages overwritten", bundled.substr(0, 4096) + std::string(bundled.size() - 4096, 'x')},
      {"its city table with other columns",
       databaseBytes(kwss, {"CREATE TABLE china_city_list (indexkey INTEGER PRIMARY KEY, name TEXT, id BLOB)",
                            "INSERT INTO china_city_list (name) VALUES ('北京')"})},
      {"its city table without rows",
       databaseBytes(kwss, {"CREATE TABLE china_city_list (indexkey INTEGER PRIMARY KEY, city_name TEXT, "
                            "city_e_name TEXT, tel_code TEXT, city_id BLOB)"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(kwss, c.bytes);
    LogCapture log;
    weather()->InitWeatherData();
    EXPECT_EQ(fileBytes(kwss + ".corrupt"), c.bytes);
    EXPECT_EQ(fileBytes(kwss), bundled);
    EXPECT_TRUE(WeatherCityListDB::defaultDB().queryCityInfo("北京"));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(kwss + " is damaged"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("kept as " + kwss + ".corrupt"), std::string::npos) << lines[0];
    fs::remove(kwss + ".corrupt");
  }
  // A sound copy is left as it is.
  LogCapture log;
  weather()->InitWeatherData();
  EXPECT_FALSE(fs::exists(kwss + ".corrupt"));
  EXPECT_TRUE(log.lines().empty());
}

// A user city database whose table is not of the store's shape is set aside like a damaged
// one, and the store keeps the next city chosen; one without the table is the store's to make.
TEST_F(CalWeatherTest, AUserCityTableOfAnotherShapeIsSetAsideAndTheNextCityIsKept) {
  const std::string lutemi = *Utility::appDocumentsFile("lutemi");
  struct Case {
    const char* name;
    std::vector<std::string> statements;
    bool setAside;
  } cases[] = {
      {"other columns",
       {"CREATE TABLE user_citydb (id integer primary key, city_name text, city_id text)",
        "INSERT INTO user_citydb (city_name, city_id) VALUES ('上海', '101020100')"},
       true},
      {"a column missing",
       {"CREATE TABLE user_citydb (id integer primary key, cityname text, cityid text, cityename text, "
        "telephoneCode text, sortID integer)"},
       true},
      {"no table yet", {"CREATE TABLE unrelated (x)"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context_.restart();
    fs::remove(lutemi);
    fs::remove(lutemi + ".corrupt");
    const std::string bytes = databaseBytes(lutemi, c.statements);
    writeBytes(lutemi, bytes);
    LogCapture log;
    launch(false);
    EXPECT_EQ(fs::exists(lutemi + ".corrupt"), c.setAside);
    if (c.setAside) {
      EXPECT_EQ(fileBytes(lutemi + ".corrupt"), bytes);
      ASSERT_FALSE(log.lines().empty());
      EXPECT_NE(log.lines()[0].find(lutemi + " is damaged"), std::string::npos) << log.lines()[0];
    }
    ASSERT_TRUE(store()->isAvailable());
    EXPECT_EQ(weather()->changeCurrentCityToItem(row("北京")), 0);
    weather()->willExit();
    context_.restart();
    launch(false);
    EXPECT_EQ(weather()->defaultCityName(), "北京");
    weather()->willExit();
  }
}

// A damaged user city database is set aside and the store starts again empty: the panel keeps
// the next city chosen, across a restart, and nothing else stored is touched.
TEST_F(CalWeatherTest, ADamagedUserCityDatabaseIsSetAsideAndTheNextCityIsKept) {
  const std::string lutemi = *Utility::appDocumentsFile("lutemi");
  launch(false);
  ASSERT_EQ(weather()->changeCurrentCityToItem(row("上海")), 0);
  weather()->willExit();
  UserDefaults::standard().setObject(Value("kept"), "unrelated");
  ASSERT_TRUE(UserDefaults::standard().synchronize());
  const std::string kwss = fileBytes(*Utility::appDocumentsFile("kwss"));
  const std::string damaged = "SQLite format 3" + std::string(2000, '\x7f');
  writeBytes(lutemi, damaged);

  LogCapture log;
  launch(false);
  EXPECT_EQ(fileBytes(lutemi + ".corrupt"), damaged);
  EXPECT_TRUE(store()->isAvailable());
  EXPECT_TRUE(cityNames().empty()) << "the damaged file's cities cannot be read";
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(lutemi + " is damaged"), std::string::npos) << lines[0];
  EXPECT_EQ(weather()->changeCurrentCityToItem(row("北京")), 0);
  weather()->willExit();

  context_.restart();
  launch(false);
  EXPECT_EQ(weather()->defaultCityName(), "北京");
  EXPECT_EQ(fileBytes(lutemi + ".corrupt"), damaged);
  EXPECT_EQ(fileBytes(*Utility::appDocumentsFile("kwss")), kwss);
  EXPECT_EQ(UserDefaults::standard().objectForKey("unrelated"), Value("kept"));
}

TEST_F(CalWeatherTest, TheDayFlagFollowsTheHourInChina) {
  struct Case {
    double offset;  // seconds after 10:00 in China
    bool day;
  };
  const Case cases[] = {{-3 * 3600 - 60, false}, {-3 * 3600, true}, {7 * 3600 + 59 * 60, true},
                        {8 * 3600, false}};
  for (const Case& c : cases) {
    clock().set(kControllerNow + c.offset);
    WDUtility::dayChinaCurrentTime();
    EXPECT_EQ(WDUtility::getChinaDay(), c.day) << c.offset;
  }
}

TEST_F(CalWeatherTest, ChoosingACityKeepsOnlyThatCity) {
  launch(false);
  ASSERT_TRUE(store()->isAvailable());
  EXPECT_EQ(weather()->changeCurrentCityToItem(Value()), 1);
  EXPECT_EQ(weather()->changeCurrentCityToItem(Value("北京")), 1);
  EXPECT_EQ(weather()->changeCurrentCityToItem(row("北京")), 0);
  // A second city stored beside it, as an older version could leave them.
  ASSERT_EQ(store()->AddCityFromUserCity(UCityInfo::initWithCityInfo([] {
              CityInfo city;
              city.mCityID = "101020100";
              city.mCityName = "上海";
              return city;
            }())),
            0);
  EXPECT_EQ(cityNames(), (std::vector<std::string>{"北京", "上海"}));
  EXPECT_EQ(weather()->changeCurrentCityToItem(row("上海")), 2);
  EXPECT_EQ(cityNames(), (std::vector<std::string>{"北京", "上海"}));

  EXPECT_EQ(weather()->changeCurrentCityToItem(row("shenzhen")), 0);
  EXPECT_EQ(cityNames(), (std::vector<std::string>{"深圳"}));
  EXPECT_EQ(weather()->defaultCityName(), "深圳");
  auto city = weather()->defaultCityInfo();
  EXPECT_EQ(city->mZipID, "0755");
  EXPECT_EQ(city->mCityPinYin, "shenzhen");
  EXPECT_EQ(city->mUpdateDelegate().get(), static_cast<UCityInfoUpdateDelegate*>(weather().get()));
  EXPECT_EQ(city->bUpdataSK, 1) << "its weather is asked for at once";
  EXPECT_EQ(city->bUpdataCM, 1);

  store()->closeUserCitysDb();
  EXPECT_EQ(weather()->changeCurrentCityToItem(row("北京")), 1) << "nothing can be stored";
}

// When an old city cannot be removed, the new one is taken out again: the user city stays
// the old one and the call reports the failure.
TEST_F(CalWeatherTest, AnOldCityThatCannotBeRemovedKeepsItsPlace) {
  launch(false);
  ASSERT_EQ(weather()->changeCurrentCityToItem(row("北京")), 0);
  {
    SLDatabase side(*Utility::appDocumentsFile("lutemi"));
    ASSERT_TRUE(side.execSQL("CREATE TRIGGER keep BEFORE DELETE ON user_citydb WHEN "
                             "old.cityname = '北京' BEGIN SELECT RAISE(ABORT, 'kept'); END"));
  }
  EXPECT_EQ(weather()->changeCurrentCityToItem(row("上海")), 1);
  EXPECT_EQ(cityNames(), (std::vector<std::string>{"北京"}));
  EXPECT_EQ(store()->getUserCityCount(), 1u);
  EXPECT_EQ(weather()->defaultCityName(), "北京");
}

TEST_F(CalWeatherTest, ThePlaceNameIsTheCountyOrCityWithoutItsSuffix) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(CalWeather::cityNameFromPlaceNames(Names{"广东省", "深圳市", "南山区"}), "深圳");
  EXPECT_EQ(CalWeather::cityNameFromPlaceNames(Names{"朝阳区", "北京"}), "朝阳区");
  EXPECT_EQ(CalWeather::cityNameFromPlaceNames(Names{"市中市"}), "中");
  EXPECT_EQ(CalWeather::cityNameFromPlaceNames(Names{"北京市", "密云县"}), "北京");
  EXPECT_EQ(CalWeather::cityNameFromPlaceNames(Names{"县城", "密云县", "北京市"}), "密云");
}

TEST_F(CalWeatherTest, TheCityIsFoundByLocationOnceAtLaunch) {
  clock().set(kControllerNow);
  locatedIn({"深圳市", "广东省", "南山区"}, CLAuthorizationStatus::AuthorizedWhenInUse);
  launch(true);
  clock().advance(0.29);
  EXPECT_FALSE(weather()->mCityGPS()) << "the lookup starts 0.3 s after willStart";
  clock().advance(0.02);
  EXPECT_TRUE(weather()->mCityGPS());
  clock().advance(3);
  EXPECT_EQ(found, (std::vector<std::string>{"深圳"}));
  EXPECT_EQ(cityNames(), (std::vector<std::string>{"深圳"}));
  EXPECT_FALSE(weather()->isOpenGPS()) << "one lookup";
  EXPECT_EQ(updates.size(), 1u);

  // Back from the background: the city is kept, no new lookup.
  weather()->willExit();
  EXPECT_EQ(weather()->defaultCityInfo(), nullptr);
  EXPECT_FALSE(weather()->mCityGPS());
  weather()->willStart();
  clock().advance(3);
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(weather()->defaultCityName(), "深圳");
  // Until the settings ask for it again; the city is already the user city (2), which
  // counts as found.
  center.post(kSetWeatherAttributeNotification, Value(3));
  clock().advance(3);
  EXPECT_EQ(found, (std::vector<std::string>{"深圳", "深圳"}));
}

TEST_F(CalWeatherTest, PermissionGivenLaterFindsTheCity) {
  clock().set(kControllerNow);
  locatedIn({"北京市", std::nullopt, "朝阳区"}, CLAuthorizationStatus::NotDetermined);
  services().setAuthorizationAnswer(CLAuthorizationStatus::AuthorizedWhenInUse, 4);
  launch(true);
  clock().advance(2);
  EXPECT_TRUE(found.empty());
  clock().advance(5);
  EXPECT_EQ(found, (std::vector<std::string>{"北京"}));
  EXPECT_EQ(weather()->defaultCityName(), "北京");
}

TEST_F(CalWeatherTest, WithoutLocationServicesTheChosenCityIsKept) {
  clock().set(kControllerNow);
  launch(false);
  ASSERT_EQ(weather()->changeCurrentCityToItem(row("上海")), 0);
  weather()->willExit();
  services().setServicesEnabled(false);
  launch(true);
  clock().advance(3);
  EXPECT_FALSE(weather()->mCityGPS());
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(weather()->defaultCityName(), "上海");
}

TEST_F(CalWeatherTest, APlaceOutsideTheDatabaseChangesNothingAndEndsTheLookup) {
  clock().set(kControllerNow);
  locatedIn({std::nullopt, "东京都", std::nullopt}, CLAuthorizationStatus::AuthorizedWhenInUse);
  launch(true);
  clock().advance(3);
  EXPECT_TRUE(found.empty());
  EXPECT_TRUE(cityNames().empty());
  EXPECT_FALSE(weather()->isOpenGPS());
}

// The geocoder's answer replaces a pending lookup, but a pending announcement still goes out.
TEST_F(CalWeatherTest, PlaceNamesDoNotCancelAPendingAnnouncement) {
  clock().set(kControllerNow);
  launch(false);
  weather()->performUpdateDelay();
  FindCityGPS finder;
  weather()->locationFinderDidReverseGeocoder(finder, {"上海市"});
  weather()->locationFinderDidReverseGeocoder(finder, {"北京市"});
  clock().advance(1);
  EXPECT_EQ(found, (std::vector<std::string>{"北京"}));
  EXPECT_GE(updates.size(), 1u);
  EXPECT_NEAR(updates.front(), 0.3, 1e-6);
}

TEST_F(CalWeatherTest, TheQueuesEndRecordsTheLastUpdateText) {
  clock().set(kControllerNow);
  weather()->InitWeatherData();
  std::vector<Value> texts;
  center.addObserver(kUpdateLastDateNotification, nullptr,
                     [&](const Notification& n) { texts.push_back(n.object); });
  center.post(kAllWOptionFinishNotification, Value(Date::fromTimeIntervalSince1970(kControllerNow)));
  ASSERT_EQ(texts.size(), 1u);
  ASSERT_TRUE(texts[0].isString());
  EXPECT_EQ(WDSetting::getLastDownloadDataDateString(), "最后更新: " + texts[0].stringValue());
  clock().advance(1);
  EXPECT_EQ(updates.size(), 1u);

  center.post(kAllWOptionFinishNotification);
  EXPECT_EQ(WDSetting::getLastDownloadDataDateString(), "最后更新: ");
  weather()->DownloadWeatherDataFinish(nullptr);
  EXPECT_EQ(texts.size(), 2u);
}

}  // namespace
}  // namespace qimu
