// The user city store: the list mirrored in "lutemi", across restarts, and the weather
// queue's results routed to their cities and stored.
#include "weather/user_city_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/app/utility.h"
#include "common/storage/sl_database.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/notification_center.h"
#include "weather/zw_queue_option.h"

namespace qimu {
namespace {

namespace fs = std::filesystem;

// 2014-05-06 02:00 UTC.
constexpr double kStoreNow = 1399341600.0;
// The body is script text and not plain JSON: a comment line, then an assignment whose value is
// the object to read.
constexpr char kStoreSKLine[] =
    "// 实况\nvar dataSK = {\"city\":\"北京\",\"temp\":\"23\",\"SD\":\"40%\",\"time\":\"09:30\"}\n";
// Table_0 is one flat list, with the day half first and the night half after it. The high
// temperature sits in an object of the day half and the low one in the night half. Together they
// make a single forecast day, as the size check after the restart expects.
constexpr char kStoreForecastJSON[] =
    R"({"cityid":"101010100","today":"今天是2014年5月6日 星期二","Table_0":["周二","白天","晴",)"
    R"({"高温":"25"},"北风","3级","夜间","晴",{"低温":"14"},"北风","微风"]})";

// The other fields are derived from the id so that they can be checked after a reload: 101020100
// gives the pinyin py101020100 and the zip id 010.
std::shared_ptr<UCityInfo> newStoreCity(const std::string& id, const std::string& name) {
  auto city = std::make_shared<UCityInfo>();
  city->mCityID = id;
  city->mCityName = name;
  city->mCityPinYin = "py" + id;
  city->mZipID = "0" + id.substr(0, 2);
  return city;
}

SharedData storeBody(const std::string& text) {
  return std::make_shared<const Data>(text.begin(), text.end());
}

class UserCityManagerTest : public testing::Test {
 protected:
  // Looked up on each call, so no test holds on to an instance across reopen().
  std::shared_ptr<UserCityManager> store() { return UserCityManager::defaultCenter(); }
  std::string databasePath() { return *Utility::appDocumentsFile(kUserCityDatabaseName); }
  // The cities' names and sort ids, in list order.
  std::vector<std::pair<std::string, int64_t>> listed() {
    std::vector<std::pair<std::string, int64_t>> out;
    // Every listed city must have a name, since the optional is dereferenced unchecked.
    for (const auto& city : store()->mList()) out.emplace_back(*city->mCityName, city->mSortID());
    return out;
  }
  // Simulates a new start of the app: what the store lists afterwards has been read back from the
  // file. Ask the store for its cities again after this call. A failed ASSERT here leaves only
  // this helper, and the calling test continues.
  void reopen() {
    home_.restart();
    ASSERT_TRUE(store()->initUserCitysDb());
  }
  // Calls the store's result handler directly, in place of the weather queue, so no request is
  // sent. The option tells the store which city and which kind the body belongs to.
  void result(const std::shared_ptr<UCityInfo>& city, int type, const std::string& body,
              std::optional<Error> error = std::nullopt) {
    store()->WOptionResult(ZWQueueOption::Option(city, type), storeBody(body), error);
  }

  ScopedTestHome home_;
  ScopedManualClock clock_{kStoreNow};
};

using Listed = std::vector<std::pair<std::string, int64_t>>;

TEST_F(UserCityManagerTest, CitiesKeepTheirOrderAndSortIdsAcrossRestarts) {
  ASSERT_TRUE(store()->initUserCitysDb());
  EXPECT_TRUE(store()->isAvailable());
  EXPECT_TRUE(store()->mList().empty());
  EXPECT_EQ(store()->AddCityFromUserCity(newStoreCity("101010100", "北京")), 0);
  EXPECT_EQ(store()->AddCityFromUserCity(newStoreCity("101020100", "上海")), 0);
  EXPECT_EQ(store()->AddCityFromUserCity(newStoreCity("101280601", "深圳")), 0);
  // Sort ids equal the positions in the list, starting at 0.
  EXPECT_EQ(listed(), (Listed{{"北京", 0}, {"上海", 1}, {"深圳", 2}}));
  EXPECT_TRUE(store()->objectFromIndex(2)->bDBFlag);
  // A key above 0 shows that the city got its database row while being added.
  EXPECT_GT(store()->objectFromIndex(2)->mKey(), 0);

  // Removing the first city closes the gap: 上海 moves from 1 to 0 and 深圳 from 2 to 1. The reopen
  // below proves that the new ids were written too.
  EXPECT_EQ(store()->removeAtIndex(0), 0);
  EXPECT_EQ(listed(), (Listed{{"上海", 0}, {"深圳", 1}}));
  EXPECT_EQ(store()->removeAtIndex(5), 0) << "an index past the end changes nothing";

  reopen();
  EXPECT_EQ(listed(), (Listed{{"上海", 0}, {"深圳", 1}}));
  // The reference relies on the store's list keeping the city alive, so it must not be used once
  // closeUserCitysDb has emptied the list.
  const auto& first = *store()->objectFromIndex(0);
  EXPECT_EQ(first.mCityID, "101020100");
  EXPECT_EQ(first.mCityPinYin, "py101020100");
  EXPECT_EQ(first.mZipID, "010");
  EXPECT_TRUE(first.bDBFlag);
  EXPECT_EQ(store()->getUserCityCount(), 2u);

  // A second open keeps the list; closing empties it.
  EXPECT_TRUE(store()->initUserCitysDb());
  EXPECT_EQ(store()->count(), 2u);
  store()->closeUserCitysDb();
  EXPECT_FALSE(store()->isAvailable());
  EXPECT_EQ(store()->count(), 0u);
  EXPECT_EQ(store()->objectFromIndex(0), nullptr);
}

TEST_F(UserCityManagerTest, AddingAnswersDuplicateMissingAndFailedCities) {
  ASSERT_TRUE(store()->initUserCitysDb());
  // The result codes of adding: 0 for a stored city, 1 when it could not be stored, 3 when the id
  // is already there and 4 for null.
  EXPECT_EQ(store()->AddCityFromUserCity(nullptr), 4);
  EXPECT_EQ(store()->AddCityFromUserCity(newStoreCity("101010100", "北京")), 0);
  // The id alone decides what counts as a duplicate; the different name does not help.
  EXPECT_EQ(store()->AddCityFromUserCity(newStoreCity("101010100", "北京二")), 3);
  EXPECT_EQ(store()->count(), 1u);
  // Ids are compared as they are: a wildcard in an id matches only itself.
  EXPECT_FALSE(store()->isCityIdExistAtDb("1010%"));
  // As an SQL LIKE pattern this would match the stored 101010100, since _ stands for any one
  // character.
  EXPECT_FALSE(store()->isCityIdExistAtDb("10101010_"));
  EXPECT_TRUE(store()->isCityNameExistAtDb("北京"));
  // Cities are found by id and not by address: this is a new object with another name. The
  // temporary lives until the end of the statement, so the raw pointer is valid during the call.
  EXPECT_EQ(store()->indexOfObject(newStoreCity("101010100", "x").get()), 0u);
  EXPECT_EQ(store()->indexOfObject(newStoreCity("1", "x").get()), UserCityManager::kNotFound);

  store()->closeUserCitysDb();
  EXPECT_EQ(store()->AddCityFromUserCity(newStoreCity("101020100", "上海")), 1)
      << "a closed store stores nothing";
}

// The bundled user database may ship empty: the table is made whenever the store opens, and
// a city added to the empty list is kept.
TEST_F(UserCityManagerTest, AnEmptyDatabaseFileGetsItsTable) {
  // A file stream does not create folders, so the documents folder must exist before the file is
  // written.
  fs::create_directories(*Utility::appDocumentsDir());
  // Opening for output and closing leaves a file of zero bytes, which SQLite accepts as an empty
  // database without tables.
  std::ofstream(databasePath()).close();
  ASSERT_TRUE(store()->initUserCitysDb());
  EXPECT_TRUE(store()->mList().empty());
  EXPECT_EQ(store()->AddCityFromUserCity(newStoreCity("101010100", "北京")), 0);
  EXPECT_EQ(listed(), (Listed{{"北京", 0}}));
  reopen();
  EXPECT_EQ(listed(), (Listed{{"北京", 0}}));
}

// A file that is no database is set aside (kept as "lutemi.corrupt") and the store starts
// again empty; one that cannot be opened at all (here a folder) is left as it is and the store
// stays unavailable.
TEST_F(UserCityManagerTest, AFileThatIsNoDatabaseIsSetAsideAndTheStoreStartsAgain) {
  fs::create_directories(*Utility::appDocumentsDir());
  const std::string damaged = "not a database, not at all, not even close............";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // store opens the file.
  std::ofstream(databasePath()) << damaged;
  ASSERT_TRUE(store()->initUserCitysDb());
  EXPECT_TRUE(store()->mList().empty());
  EXPECT_EQ(store()->AddCityFromUserCity(newStoreCity("101010100", "北京")), 0);
  std::ifstream aside(databasePath() + ".corrupt");
  std::stringstream kept;
  kept << aside.rdbuf();
  // The damaged file is kept byte for byte, even though a new database now takes its place and
  // accepts cities.
  EXPECT_EQ(kept.str(), damaged);
  reopen();
  EXPECT_EQ(listed(), (Listed{{"北京", 0}}));

  // The store is closed before its file is replaced by a folder of the same name, which SQLite
  // cannot open.
  store()->closeUserCitysDb();
  fs::remove(databasePath());
  fs::create_directories(databasePath());
  EXPECT_FALSE(store()->initUserCitysDb());
  EXPECT_FALSE(store()->isAvailable());
  EXPECT_EQ(store()->AddCityFromUserCity(newStoreCity("101020100", "上海")), 1);
  EXPECT_TRUE(fs::is_directory(databasePath()));
}

TEST_F(UserCityManagerTest, ResultsAreParsedStoredAndSurviveARestart) {
  ASSERT_TRUE(store()->initUserCitysDb());
  auto city = newStoreCity("101010100", "北京");
  ASSERT_EQ(store()->AddCityFromUserCity(city), 0);
  std::optional<Date> announced;
  int finishes = 0;
  // The observer overwrites announced on every notification, so a notification without a date
  // clears an earlier one. finishes tells that case apart from no notification at all.
  NotificationCenter::defaultCenter().addObserver(
      kAllWOptionFinishNotification, nullptr, [&](const Notification& notification) {
        ++finishes;
        announced = notification.object.date() ? std::optional<Date>(*notification.object.date())
                                               : std::nullopt;
      });

  // The end of a round is announced even if nothing was updated; the notification then carries no
  // date.
  store()->AllWOptionFinish();
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(announced, std::nullopt) << "no update succeeded yet";

  result(city, kWeatherRequestSK, kStoreSKLine);
  result(city, kWeatherRequestYuBao, kStoreForecastJSON);
  EXPECT_EQ(city->bUpdataSK, 2);
  EXPECT_EQ(city->bUpdataCM, 2);
  ASSERT_TRUE(store()->lastUpdateDate());
  store()->AllWOptionFinish();
  EXPECT_EQ(announced, store()->lastUpdateDate());

  // The copy preserves the record as it was before the restart. The reloaded city is another
  // object, so the two are compared by content.
  const auto record = city->mCWData->copy();
  reopen();
  auto stored = store()->objectFromIndex(0);
  ASSERT_TRUE(stored && stored->mCWData);
  EXPECT_TRUE(stored->mCWData->isEqual(*record));
  EXPECT_EQ(stored->mCWData->mSKData->strSKTemp, "23");
  EXPECT_EQ(stored->mCWData->mCWDataArray.size(), 1u);
}

TEST_F(UserCityManagerTest, ResultsThatDoNotReadReachTheCityWithTheirErrors) {
  ASSERT_TRUE(store()->initUserCitysDb());
  auto city = newStoreCity("101010100", "北京");
  ASSERT_EQ(store()->AddCityFromUserCity(city), 0);

  // Current conditions: a line whose value is no JSON object.
  result(city, kWeatherRequestSK, "var dataSK = [1,2]\n");
  EXPECT_EQ(city->bUpdataSK, 3);
  // Neither failed result may set the update date, which is checked again at the end of the test.
  EXPECT_FALSE(store()->lastUpdateDate());

  // A forecast that is no JSON goes to the page parser: the city id alone is no forecast.
  result(city, kWeatherRequestYuBao, "<html><body>nothing</body></html>");
  EXPECT_EQ(city->bUpdataCM, 3);

  // Without a city id, an empty body yields nothing at all: the store's own error replaces
  // the request's.
  struct Recorder : UCityInfoUpdateDelegate {
    void CityInfoUpdateSKStart(UCityInfo&, const std::optional<Error>&) override {}
    void CityInfoUpdateYuBaoStart(UCityInfo&, const std::optional<Error>&) override {}
    void CityInfoUpdateSKFinish(UCityInfo&, const std::optional<Error>&) override {}
    void CityInfoUpdateYuBaoFinish(UCityInfo&, const std::optional<Error>& error) override {
      last = error;
    }
    std::optional<Error> last;
  };
  auto recorder = std::make_shared<Recorder>();
  auto anonymous = newStoreCity("101020100", "上海");
  ASSERT_EQ(store()->AddCityFromUserCity(anonymous), 0);
  // The id is removed only after the city was stored, so the result still reaches it, as the
  // recorded error shows.
  anonymous->mCityID.reset();
  anonymous->setMUpdateDelegate(recorder);
  // The request's own error has another domain and code than the expected one, so the checks below
  // can tell which of the two the delegate received.
  result(anonymous, kWeatherRequestYuBao, "",
         Error("HttpRequest", 1, Dictionary{{"des", Value("request error")}}));
  ASSERT_TRUE(recorder->last);
  EXPECT_EQ(recorder->last->domain, "UserCityManager");
  EXPECT_EQ(recorder->last->code, -100);
  EXPECT_EQ(recorder->last->userInfo.get("des"), Value("Parser weather data failed!"));
  EXPECT_FALSE(store()->lastUpdateDate());
}

TEST_F(UserCityManagerTest, AResultForARemovedCityIsDropped) {
  ASSERT_TRUE(store()->initUserCitysDb());
  auto city = newStoreCity("101010100", "北京");
  ASSERT_EQ(store()->AddCityFromUserCity(city), 0);
  // The option is made while the city is still listed, like a request already under way when the
  // user removes the city.
  auto option = ZWQueueOption::Option(city, kWeatherRequestSK);
  ASSERT_EQ(store()->removeObject(city), 0);
  EXPECT_FALSE(city->bDBFlag);
  store()->WOptionResult(option, storeBody(kStoreSKLine), std::nullopt);
  // 0 is the flag's value before any result; a delivered one would have left 2 or 3.
  EXPECT_EQ(city->bUpdataSK, 0) << "the result never reached the city";
  EXPECT_FALSE(store()->lastUpdateDate());
  EXPECT_EQ(store()->getUserCityCount(), 0u);
}

// A store whose update fails is no successful update: the city's weather is applied in
// memory, but the last update date does not move.
TEST_F(UserCityManagerTest, AFailedUpdateIsNotReportedAsStored) {
  ASSERT_TRUE(store()->initUserCitysDb());
  auto city = newStoreCity("101010100", "北京");
  ASSERT_EQ(store()->AddCityFromUserCity(city), 0);
  {
    // A second connection adds the trigger, and the scope closes it before the store writes again.
    // The trigger is part of the database file, so it also binds the store's connection: every
    // UPDATE on the table aborts, while reading still works.
    SLDatabase side(databasePath());
    ASSERT_TRUE(side.execSQL(
        "CREATE TRIGGER refuse BEFORE UPDATE ON user_citydb BEGIN SELECT RAISE(ABORT, 'no'); END"));
  }
  EXPECT_FALSE(store()->updateUCityInfo(*city));
  result(city, kWeatherRequestSK, kStoreSKLine);
  // The flag reports that the body was read and applied, not that it was saved.
  EXPECT_EQ(city->bUpdataSK, 2);
  EXPECT_FALSE(store()->lastUpdateDate());

  reopen();
  // The row from adding the city is still there, because only updates were refused. The city is
  // therefore listed, but without weather.
  EXPECT_EQ(store()->objectFromIndex(0)->mCWData, nullptr) << "nothing was stored";
}

TEST_F(UserCityManagerTest, ReorderingStoresTheNewSortIds) {
  ASSERT_TRUE(store()->initUserCitysDb());
  for (const char* id : {"101010100", "101020100", "101030100"}) {
    // The id also serves as the name, so the expected list shows directly which city stands where.
    ASSERT_EQ(store()->AddCityFromUserCity(newStoreCity(id, id)), 0);
  }
  // Moving the last city to the front gives 101030100, 101010100, 101020100. Exchanging positions
  // 1 and 2 then gives the expected order.
  EXPECT_EQ(store()->moveObjectAtIndex(2, 0), 0);
  EXPECT_EQ(store()->exchangeObjectAtIndex(1, 2), 0);
  // Index 3 is past the end: the exchange answers 1 and changes nothing, whereas removeAtIndex
  // answers 0 in that case.
  EXPECT_EQ(store()->exchangeObjectAtIndex(1, 3), 1);
  const Listed expected{{"101030100", 0}, {"101020100", 1}, {"101010100", 2}};
  EXPECT_EQ(listed(), expected);
  reopen();
  EXPECT_EQ(listed(), expected);
}

}  // namespace
}  // namespace qimu
