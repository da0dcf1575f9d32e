/*
 * Keeps the user's cities as an ordered list in memory, backed by one SQLite table, and feeds
 * weather results into them. initUserCitysDb has to succeed first: it opens the database, makes
 * the table and loads the list, and without an open database nothing is read or stored. Edits to
 * the list also write the rows, with sortID following the list position so that the order survives
 * a reload. Weather requests run through the shared queue; their results arrive in WOptionResult,
 * which updates the city and stores it, and AllWOptionFinish then announces the time of the last
 * stored result.
 */
#include "weather/user_city_manager.h"

#include <string_view>

#include "common/storage/sl_database.h"
#include "common/storage/sl_stmt.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/ustring.h"
#include "weather/chtml_weather_xml.h"
#include "weather/wd_utility.h"
#include "weather/weather_response.h"
#include "weather/zw_queue_option.h"

namespace qimu {

namespace {

// The integer primary key is SQLite's own row id, which is why insertUCityInfo can take the last
// inserted id as the city's key.
constexpr char kCreateUserCityTable[] =
    "CREATE TABLE IF NOT EXISTS user_citydb (id integer primary key, cityname text, cityid text, "
    "cityename text, telephoneCode text, sortID integer, oldData BLOB)";
// The table above as the store reads and writes it; made when missing, so an empty one is sound.
const SLRequiredTable& userCityTable() {
  // Keep these column names in step with kCreateUserCityTable, since initUserCitysDb checks the
  // file on disk against them.
  static const SLRequiredTable table{
      "user_citydb", {"id", "cityname", "cityid", "cityename", "telephoneCode", "sortID", "oldData"}, false, true};
  return table;
}
// getAllRecords reads the id as column 0, so id must stay the first column of the table.
constexpr char kSelectAllUserCities[] = "SELECT * FROM user_citydb WHERE id>=0 order by sortID";
constexpr char kSelectUserCity[] =
    "SELECT cityname, cityid, cityename, telephoneCode, sortID, oldData FROM user_citydb WHERE "
    "id =?";
// rowExists appends an ESCAPE clause to this text and the next, so the placeholder must stay last.
constexpr char kUserCityIdExists[] = "SELECT * FROM user_citydb WHERE cityid like ?";
constexpr char kUserCityNameExists[] = "SELECT * FROM user_citydb WHERE cityname like ?";
constexpr char kUserCityMaxSort[] = "SELECT max(sortID) FROM user_citydb";
// The placeholders are bound by position, 0 to 5 in this order; a changed column order needs the
// same change in insertUCityInfo.
constexpr char kInsertUserCity[] =
    "INSERT INTO user_citydb (cityname, cityid, cityename, telephoneCode,sortID,oldData) "
    "VALUES(?,?,?,?,?,?)";
// Same order as the insert, with the id as a seventh placeholder at index 6.
constexpr char kUpdateUserCity[] =
    "UPDATE user_citydb SET cityname=?, cityid=?, cityename=?,telephoneCode=?,sortID=?,oldData=? "
    "WHERE id = ?";
constexpr char kDeleteUserCity[] = "DELETE FROM user_citydb WHERE id=?";
constexpr char kCountUserCities[] = "SELECT * FROM user_citydb";

// Held by the AppContext, so each context has one manager of its own.
struct UserCityManagerState {
  std::shared_ptr<UserCityManager> manager = std::make_shared<UserCityManager>();
};

// A text bound as UTF-8, or NULL for nothing.
bool bindUserCityText(SLStmt& stmt, const OptString& text, int index) {
  return text ? stmt.bindValue(Value(*text), index) : stmt.bindNullForIndex(index);
}

// `like` with the value as it is: the table's ids and names hold no wildcards, and a value
// that does must match itself only.
std::string userCityLikeLiteral(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    // The escape character itself is escaped as well; "a_b" becomes "a\_b" and matches only a real
    // underscore.
    if (c == '\\' || c == '%' || c == '_') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

void logPrepareFailure(const SLDatabase& database) {
  // The connection's own message of the failed prepare (the object's is its last recorded one).
  qlog("Error: failed to prepare statement with message '" + database.connectionMessage() + "'.");
}

Error userCityParseError() {
  Dictionary info;
  info.set("des", std::string("Parser weather data failed!"));
  return Error(kUserCityManagerErrorDomain, kUserCityManagerParseError, std::move(info));
}

}  // namespace

std::shared_ptr<UserCityManager> UserCityManager::defaultCenter() {
  return AppContext::current().state<UserCityManagerState>().manager;
}

UserCityManager::UserCityManager() = default;
UserCityManager::~UserCityManager() = default;

// ---- Open and close ----

bool UserCityManager::initUserCitysDb() {
  // A repeated call keeps the open database and the loaded list as they are.
  if (flag_) return true;
  list_.clear();
  flag_ = false;
  auto path = WDUtility::appDocumentsFile(kUserCityDatabaseName);
  if (!path) return false;
  // A damaged database, or one whose table is not of the store's shape, is set aside and made
  // again (from the bundle's when it ships one): the cities it held cannot be read any more,
  // and nothing else is touched.
  if (WDUtility::setAsideWhenDamaged(*path, userCityTable())) WDUtility::copyUserDatabase();
  if (!openDatabase(*path)) return false;
  if (!createTable()) {
    // openDatabase refuses to run while mDB_ is set, so it is dropped here to let a later call try
    // again.
    mDB_.reset();
    return false;
  }
  flag_ = true;
  getAllRecords();
  return true;
}

// mDB_ is set only after a clean open, so a failure leaves the manager closed.
bool UserCityManager::openDatabase(const std::string& path) {
  if (mDB_) return false;
  FileManager& files = FileManager::defaultManager();
  // SQLite can create the file but not its folders, so a missing parent directory is made first.
  if (!files.fileExistsAtPath(path)) {
    auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 &&
        !files.createDirectoryAtPath(path.substr(0, slash))) {
      return false;
    }
  }
  auto database = SLDatabase::databaseWithPath(path);
  if (!database->isOpen() || (database->simpleErr() != SLResult::OK)) {
    qlog("Error: failed to open the user city database: " + database->msg());
    return false;
  }
  mDB_ = std::move(database);
  return true;
}

bool UserCityManager::createTable() {
  SLStmt stmt(mDB_);
  if (!stmt.prepareSQL(kCreateUserCityTable)) {
    logPrepareFailure(*mDB_);
    return false;
  }
  // Creating a table returns no rows, so success means the statement went straight to Done.
  return stmt.stepWithError() && stmt.errorCode() == SLResult::Done;
}

// Clearing flag_ together with the list lets the next initUserCitysDb load everything afresh.
void UserCityManager::closeUserCitysDb() {
  mDB_.reset();
  list_.clear();
  flag_ = false;
}

bool UserCityManager::isAvailable() const { return mDB_ && flag_; }

// ---- Reading ----

void UserCityManager::getAllRecords() {
  if (!mDB_) return;
  // The ids are collected first and the statement is closed at the end of its block, so it is not
  // open while the rows are read one by one. The ids come sorted by sortID, and list_ takes over
  // that order.
  std::vector<int64_t> ids;
  {
    SLStmt stmt(mDB_);
    if (!stmt.prepareSQL(kSelectAllUserCities)) {
      logPrepareFailure(*mDB_);
      return;
    }
    while (stmt.stepHasRowWithError()) ids.push_back(stmt.longLongValue(0));
  }
  for (int64_t id : ids) {
    // A row that cannot be read is left out, and the rest still load.
    if (auto city = readCityRecordFromTable(id)) list_.push_back(std::move(city));
  }
}

// Builds a new object on every call. Columns are matched by name and stored type, so a NULL or a
// value of another type leaves the field at its default.
std::shared_ptr<UCityInfo> UserCityManager::readCityRecordFromTable(int64_t rowID) {
  SLStmt stmt(mDB_);
  if (!stmt.prepareSQL(kSelectUserCity)) {
    logPrepareFailure(*mDB_);
    return nullptr;
  }
  stmt.bindLongLong(rowID, 0);
  if (!stmt.stepHasRowWithError()) {
    qlog("cityname is nil !\n");
    return nullptr;
  }
  auto city = std::make_shared<UCityInfo>(static_cast<int32_t>(rowID));
  city->bDBFlag = true;
  for (int i = 0; i < stmt.columnCount(); ++i) {
    const std::string name = stmt.columnName(i).value_or("");
    const SLColumnType type = stmt.columnType(i);
    if (type == SLColumnType::Integer && name == "sortID") {
      city->setMSortID(stmt.longLongValue(i));
    } else if (type == SLColumnType::Text) {
      if (name == "cityname") city->mCityName = stmt.stringValue(i);
      if (name == "cityename") city->mCityPinYin = stmt.stringValue(i);
      if (name == "telephoneCode") city->mZipID = stmt.stringValue(i);
      if (name == "cityid") city->mCityID = stmt.stringValue(i);
    } else if (type == SLColumnType::Blob && name == "oldData") {
      Value blob = stmt.value(i);
      // An empty blob is not unarchived; the city then simply has no weather yet.
      if (const Data* bytes = blob.data(); bytes && !bytes->empty()) {
        city->mCWData = CWCurrentData::wcurrentDataForUnarchiver(*bytes);
      }
    }
  }
  return city;
}

// SQLite's LIKE ignores case for ASCII letters, so ids that differ only in case count as the same.
// A missing value, a closed database and a failed statement all answer false.
bool UserCityManager::rowExists(const char* sql, const OptString& value) const {
  if (!value || !mDB_) return false;
  SLStmt stmt(mDB_);
  if (!stmt.prepareSQL(std::string(sql) + " ESCAPE '\\'")) return false;
  stmt.bindValue(Value(userCityLikeLiteral(*value)), 0);
  return stmt.stepHasRowWithError();
}

// Only the city id decides whether a city is already stored, not its name or key.
bool UserCityManager::isExistAtDb(const UCityInfo* city) const {
  return city && isCityIdExistAtDb(city->mCityID);
}

bool UserCityManager::isCityIdExistAtDb(const OptString& cityID) const {
  return rowExists(kUserCityIdExists, cityID);
}

bool UserCityManager::isCityNameExistAtDb(const OptString& cityName) const {
  return rowExists(kUserCityNameExists, cityName);
}

// Counts the rows in the table, not list_, so rows that getAllRecords skipped are included. It
// returns 0 on failure too.
unsigned UserCityManager::getUserCityCount() const {
  if (!mDB_) return 0;
  SLStmt stmt(mDB_);
  if (!stmt.prepareSQL(kCountUserCities)) return 0;
  unsigned rows = 0;
  while (stmt.stepHasRowWithError()) ++rows;
  return rows;
}

// -1 means no usable maximum: database unavailable, query failed or table empty.
int64_t UserCityManager::maxSortID() const {
  if (!isAvailable()) return -1;
  SLStmt stmt(mDB_);
  if (!stmt.prepareSQL(kUserCityMaxSort)) return -1;
  if (!stmt.stepHasRowWithError()) return -1;
  for (int i = 0; i < stmt.columnCount(); ++i) {
    // On an empty table max() still returns one row, holding NULL; without the type test that
    // could pass for a real sort number.
    if (stmt.columnName(i) == "max(sortID)" && stmt.columnType(i) != SLColumnType::Null) {
      return stmt.longLongValue(i);
    }
  }
  return -1;
}

// ---- Writing ----

bool UserCityManager::insertUCityInfo(UCityInfo& city) {
  if (!mDB_) return false;
  SLStmt stmt(mDB_);
  if (!stmt.prepareSQL(kInsertUserCity)) {
    logPrepareFailure(*mDB_);
    return false;
  }
  bindUserCityText(stmt, city.mCityName, 0);
  bindUserCityText(stmt, city.mCityID, 1);
  bindUserCityText(stmt, city.mCityPinYin, 2);
  bindUserCityText(stmt, city.mZipID, 3);
  stmt.bindLongLong(city.mSortID(), 4);
  // Without weather, or when archiving gives nothing, the column is stored as NULL.
  std::optional<Data> archive = city.mCWData ? city.mCWData->objectArchiverData() : std::nullopt;
  if (archive) {
    stmt.bindData(*archive, 5);
  } else {
    stmt.bindNullForIndex(5);
  }
  if (!stmt.stepWithError() || stmt.errorCode() != SLResult::Done) return false;
  city.setMKey(static_cast<int32_t>(mDB_->lastInserted()));
  return true;
}

// Rewrites every column of the row with the city's key. True means the statement ran to its end;
// SQLite reports that even when no row has the key.
bool UserCityManager::updateUCityInfo(const UCityInfo& city) {
  if (!mDB_) return false;
  SLStmt stmt(mDB_);
  if (!stmt.prepareSQL(kUpdateUserCity)) {
    logPrepareFailure(*mDB_);
    return false;
  }
  bindUserCityText(stmt, city.mCityName, 0);
  bindUserCityText(stmt, city.mCityID, 1);
  bindUserCityText(stmt, city.mCityPinYin, 2);
  bindUserCityText(stmt, city.mZipID, 3);
  stmt.bindLongLong(city.mSortID(), 4);
  std::optional<Data> archive = city.mCWData ? city.mCWData->objectArchiverData() : std::nullopt;
  if (archive) {
    stmt.bindData(*archive, 5);
  } else {
    // An update without weather also clears the blob stored earlier.
    stmt.bindNullForIndex(5);
  }
  stmt.bindLongLong(city.mKey(), 6);
  // Only a statement that ran to its end has stored the city.
  if (!stmt.stepWithError() || stmt.errorCode() != SLResult::Done) {
    qlog("Error: failed to UPDATE into the database with message.");
    return false;
  }
  return true;
}

// Removes the row only; removeAtIndex takes care of list_ and the city's flag.
bool UserCityManager::deleteUCityInfo(const UCityInfo& city) {
  if (!mDB_) return false;
  SLStmt stmt(mDB_);
  if (!stmt.prepareSQL(kDeleteUserCity)) return false;
  stmt.bindLongLong(city.mKey(), 0);
  return stmt.stepWithError() && stmt.errorCode() == SLResult::Done;
}

// ---- The list ----

std::shared_ptr<UCityInfo> UserCityManager::objectFromIndex(unsigned index) const {
  return index < list_.size() ? list_[index] : nullptr;
}

// The row is written before the list changes, so a failed insert leaves list_ as it was. The new
// city goes last: with a largest sortID of 4 it gets 5, and in an empty table 0. Setting bDBFlag
// is what lets WOptionResult accept results for it.
int UserCityManager::AddCityFromUserCity(const std::shared_ptr<UCityInfo>& city) {
  if (!city) return kAddNoCity;
  if (isExistAtDb(city.get())) return kAddDuplicate;
  int64_t largest = maxSortID();
  city->setMSortID(largest < 0 ? 0 : largest + 1);
  if (!insertUCityInfo(*city)) return kAddFailed;
  list_.push_back(city);
  city->bDBFlag = true;
  return kAddStored;
}

int UserCityManager::AddCityFromSYSCity(const std::shared_ptr<CityInfo>& city) {
  if (!city) return kAddNoCity;
  return AddCityFromUserCity(UCityInfo::initWithCityInfo(*city));
}

// Makes sortID equal to the list position from the given index to the end, and stores each city.
bool UserCityManager::renumberFrom(size_t first) {
  bool stored = true;
  for (size_t i = first; i < list_.size(); ++i) {
    list_[i]->setMSortID(static_cast<int64_t>(i));
    // The update stands before the && so that it runs for every city, even after one has failed.
    stored = updateUCityInfo(*list_[i]) && stored;
  }
  return stored;
}

// An index past the end returns 0, just like a removal; 1 means the row could not be deleted and
// the list is unchanged.
int UserCityManager::removeAtIndex(unsigned index) {
  if (index >= list_.size()) return 0;
  // This copy keeps the city alive once it is erased from the list.
  std::shared_ptr<UCityInfo> city = list_[index];
  if (!deleteUCityInfo(*city)) return 1;
  // A request may still be running for this city; the cleared flag makes WOptionResult ignore its
  // result.
  city->bDBFlag = false;
  list_.erase(list_.begin() + index);
  // Only cities behind the gap have moved, so the earlier ones are not written again.
  renumberFrom(index);
  return 0;
}

int UserCityManager::removeObject(const std::shared_ptr<UCityInfo>& city) {
  unsigned index = indexOfObject(city.get());
  if (index == kNotFound) return 0;
  return removeAtIndex(index);
}

// If several cities are equal the last one is returned, whereas objectFromCityID returns the
// first.
unsigned UserCityManager::indexOfObject(const UCityInfo* city) const {
  unsigned found = kNotFound;
  if (!city) return found;
  for (size_t i = 0; i < list_.size(); ++i) {
    if (list_[i]->isEqualUCityInfo(city)) found = static_cast<unsigned>(i);
  }
  return found;
}

std::shared_ptr<UCityInfo> UserCityManager::objectFromCityID(const std::string& cityID) const {
  return objectFromCityID(cityID, nullptr);
}

// The index is written only on a match, so the caller's variable keeps its old value otherwise. A
// city without an id never matches.
std::shared_ptr<UCityInfo> UserCityManager::objectFromCityID(const std::string& cityID,
                                                             unsigned* index) const {
  for (size_t i = 0; i < list_.size(); ++i) {
    if (list_[i]->mCityID == cityID) {
      if (index) *index = static_cast<unsigned>(i);
      return list_[i];
    }
  }
  return nullptr;
}

// The swap in memory stays even when storing fails, so 1 can mean either a bad index or a row not
// written.
int UserCityManager::exchangeObjectAtIndex(unsigned first, unsigned second) {
  if (first >= list_.size() || second >= list_.size()) return 1;
  std::swap(list_[first], list_[second]);
  list_[first]->setMSortID(first);
  list_[second]->setMSortID(second);
  bool stored = updateUCityInfo(*list_[first]);
  // The second city is stored even if the first failed.
  stored = updateUCityInfo(*list_[second]) && stored;
  return stored ? 0 : 1;
}

// The target is the final position: moving index 0 to 2 in A B C D gives B C A D. After the erase
// the list is one shorter, and the target is still a valid place to insert.
int UserCityManager::moveObjectAtIndex(unsigned from, unsigned to) {
  if (from >= list_.size() || to >= list_.size()) return 1;
  std::shared_ptr<UCityInfo> city = list_[from];
  list_.erase(list_.begin() + from);
  list_.insert(list_.begin() + to, city);
  // Nothing before the smaller index has moved; from there to the end, sort numbers are rewritten.
  return renumberFrom(std::min(from, to)) ? 0 : 1;
}

void UserCityManager::refreshAllObjectSortID() { renumberFrom(0); }

void UserCityManager::update() {
  for (const auto& city : list_) updateUCityInfo(*city);
}

// Replaces every object with a new one read from the table. Changes not yet stored are lost, and
// pointers held elsewhere no longer refer to cities in the list. With the database closed, the
// list stays empty.
void UserCityManager::updateReload() {
  list_.clear();
  getAllRecords();
}

// ---- Requests ----

void UserCityManager::StartRequestAllWeatherInfo() {
  if (list_.empty()) return;
  auto queue = ZWQueueManager::defaultCenter();
  // The queue is held while the cities hand in their requests, and go() follows only after the
  // last one.
  queue->setSuspended(true);
  for (const auto& city : list_) city->StartGetWeatherData(false);
  queue->go();
}

// The queue is cancelled first; the cities are told only if it still reports operations.
void UserCityManager::CancelRequestAllWeatherInfo() {
  auto queue = ZWQueueManager::defaultCenter();
  queue->cancelAllNetWorkRequest();
  if (queue->operationCount() > 0) {
    for (const auto& city : list_) city->CancelUpdate();
  }
}

// The cities are told before the reset, while the queue's operation count still reflects the
// pending work.
void UserCityManager::destroyAllNetRequest() {
  auto queue = ZWQueueManager::defaultCenter();
  if (queue->operationCount() > 0) {
    for (const auto& city : list_) city->CancelUpdate();
  }
  queue->reset();
  queue->cancelAllNetWorkRequest();
  ZWQueueManager::ExistClear();
}

void UserCityManager::clearAllCityUpDelegate() {
  for (const auto& city : list_) city->setMUpdateDelegate({});
}

// Accepts only valid UTF-8 holding a JSON object; an array or a plain value gives nothing. The
// view does not own the bytes, so the dictionary is copied out.
std::optional<Dictionary> UserCityManager::WeatherInfoFromData(const std::optional<Data>& data) {
  if (!data) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
  if (!isValidUTF8(text)) return std::nullopt;
  auto value = jsonParse(text);
  if (!value) return std::nullopt;
  if (const Dictionary* dictionary = value->dictionary()) return *dictionary;
  return std::nullopt;
}

bool UserCityManager::applyCurrentConditions(UCityInfo& city, const SharedData& result,
                                             const std::optional<Error>& error) {
  std::optional<Data> body = result ? std::optional<Data>(*result) : std::nullopt;
  return city.updateSKData(weather_response::currentConditions(body), error);
}

// Tries the body as JSON first and as HTML only if that fails. Any JSON object is accepted, even
// an empty one. The caller's error is passed on unless both readings fail; then the parse error
// takes its place.
bool UserCityManager::applyForecast(UCityInfo& city, const SharedData& result,
                                    const std::optional<Error>& error) {
  std::optional<Data> body = result ? std::optional<Data>(*result) : std::nullopt;
  std::optional<Dictionary> forecast = WeatherInfoFromData(body);
  std::optional<Error> reported = error;
  if (!forecast) {
    CHTMLWeatherXML parser(city.mCityID, body);
    parser.startParser();
    Dictionary parsed = parser.parserResult();
    if (!parsed.empty()) {
      forecast = std::move(parsed);
    } else {
      reported = userCityParseError();
    }
  }
  return city.updateCMData(forecast, reported);
}

// Results for other option types or hosts, or for a city no longer stored, are dropped. An error
// is only logged here, and the city still receives it through the calls below.
void UserCityManager::WOptionResult(const std::shared_ptr<ZASIQueueOption>& option,
                                    const SharedData& result, const std::optional<Error>& error) {
  auto weatherOption = std::dynamic_pointer_cast<ZWQueueOption>(option);
  if (!weatherOption) return;
  auto city = std::dynamic_pointer_cast<UCityInfo>(weatherOption->mSrcHost);
  if (!city || !city->bDBFlag) return;
  if (error) {
    qlog("WOptionResult:-" + city->mCityName.value_or("(null)") + ",error:" + error->localizedDescription());
  }
  bool applied = false;
  switch (weatherOption->mType) {
    case kWeatherRequestSK:
      applied = applyCurrentConditions(*city, result, error);
      break;
    case kWeatherRequestYuBao:
      applied = applyForecast(*city, result, error);
      break;
    case kWeatherRequestChart:
      city->updateSKChartData(result ? std::optional<Data>(*result) : std::nullopt, error);
      // Chart data is stored at once and returns early, so it does not change lastUpdateDate_.
      updateUCityInfo(*city);
      return;
    default:
      return;
  }
  // A result for a city removed meanwhile (by the finish call above) is not stored.
  if (applied && city->bDBFlag && updateUCityInfo(*city)) lastUpdateDate_ = Date::now();
}

// The date is that of the last result stored, which may come from an earlier round; an empty value
// is sent if none has been stored yet.
void UserCityManager::AllWOptionFinish() {
  NotificationCenter::defaultCenter().post(kAllWOptionFinishNotification,
                                           lastUpdateDate_ ? Value(*lastUpdateDate_) : Value());
}

}  // namespace qimu
