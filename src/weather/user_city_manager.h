#pragma once
// UserCityManager: the user's weather cities. An in-memory list of UCityInfo mirrored in the
// table user_citydb of the user city database "lutemi" in Documents, with each city's last
// weather archived in its row. It is also the weather queue's result delegate: it hands each
// response to the right reader, gives the result to its city, stores the city, and posts
// "AllWOptionFinish" when the queue has run empty.
//
// The table is made ("CREATE TABLE IF NOT EXISTS") every time the store opens, so a user
// database that ships empty, or any file without the table, still works. Every SQL failure
// shows only as the boolean or integer answer of the call (and a log line); the list keeps
// its cities. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/date.h"
#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "weather/city_info.h"
#include "weather/u_city_info.h"
#include "weather/zw_queue_manager.h"

namespace qimu {

class SLDatabase;

// Posted when the weather queue has run empty; object: the date of the last stored update,
// absent when none succeeded.
inline constexpr char kAllWOptionFinishNotification[] = "AllWOptionFinish";
inline constexpr char kUserCityManagerErrorDomain[] = "UserCityManager";
inline constexpr long kUserCityManagerParseError = -100;  // "Parser weather data failed!"
// The user database's file name in Documents.
inline constexpr char kUserCityDatabaseName[] = "lutemi";

class UserCityManager : public ZWQManagerResultDelegate,
                        public std::enable_shared_from_this<UserCityManager> {
 public:
  // Results of AddCityFromUserCity / AddCityFromSYSCity.
  enum AddResult : int { kAddStored = 0, kAddFailed = 1, kAddDuplicate = 3, kAddNoCity = 4 };
  // Not found (indexOfObject): the largest signed 32-bit value.
  static constexpr unsigned kNotFound = 2147483647u;

  // The application context's store, created on first use (closed).
  static std::shared_ptr<UserCityManager> defaultCenter();

  UserCityManager();
  ~UserCityManager() override;
  UserCityManager(const UserCityManager&) = delete;
  UserCityManager& operator=(const UserCityManager&) = delete;

  // ---- Open and close ----

  // Opens "lutemi" (creating it, and its folders, when missing), makes the table when it is
  // not there and loads the list. A damaged file is set aside as "lutemi.corrupt" first and
  // the store starts again empty (WDUtility::setAsideWhenDamaged). True at once when already
  // open; false (store unavailable) when the file cannot be opened or the table cannot be made.
  bool initUserCitysDb();
  // Closes the connection and empties the list.
  void closeUserCitysDb();
  bool isAvailable() const;

  // ---- The list ----

  const std::vector<std::shared_ptr<UCityInfo>>& mList() const { return list_; }
  unsigned count() const { return static_cast<unsigned>(list_.size()); }
  std::shared_ptr<UCityInfo> objectFromIndex(unsigned index) const;
  // 4 no city, 3 a row with the same city id is stored, 1 the insert failed, 0 stored (sort id
  // = the largest stored + 1, or 0; appended to the list; bDBFlag set).
  int AddCityFromUserCity(const std::shared_ptr<UCityInfo>& city);
  int AddCityFromSYSCity(const std::shared_ptr<CityInfo>& city);
  // 0 done or an index past the end; 1 the row could not be deleted (nothing changes). Later
  // cities move up and are stored with their new index as sort id.
  int removeAtIndex(unsigned index);
  // removeAtIndex of indexOfObject; 0 when not in the list.
  int removeObject(const std::shared_ptr<UCityInfo>& city);
  // The index of the (last) city with the same city id; kNotFound when none.
  unsigned indexOfObject(const UCityInfo* city) const;
  std::shared_ptr<UCityInfo> objectFromCityID(const std::string& cityID) const;
  std::shared_ptr<UCityInfo> objectFromCityID(const std::string& cityID, unsigned* index) const;
  // Reorder the list and the stored sort ids: 0 done, 1 an index out of range or a store
  // failed.
  int exchangeObjectAtIndex(unsigned first, unsigned second);
  int moveObjectAtIndex(unsigned from, unsigned to);
  // Every city's sort id becomes its index, stored.
  void refreshAllObjectSortID();
  // Stores every city again.
  void update();
  // Empties the list and reads it again from the table.
  void updateReload();

  // ---- Rows ----

  bool isExistAtDb(const UCityInfo* city) const;
  bool isCityIdExistAtDb(const OptString& cityID) const;
  bool isCityNameExistAtDb(const OptString& cityName) const;
  bool isExistOfCityId(const OptString& cityID) const { return isCityIdExistAtDb(cityID); }
  bool isExistOfCityName(const OptString& name) const { return isCityNameExistAtDb(name); }
  // Rows in the table; 0 when it cannot be read.
  unsigned getUserCityCount() const;
  // Writes the city's row (names, id, code, sort id, weather). True only when the statement
  // ran to its end.
  bool updateUCityInfo(const UCityInfo& city);

  // ---- Requests ----

  // Queues both requests of every city on the suspended queue, then starts the queue.
  void StartRequestAllWeatherInfo();
  // Cancels the queue's requests; cities still counted as loading become idle.
  void CancelRequestAllWeatherInfo();
  // Cancels everything and drops the weather queue.
  void destroyAllNetRequest();
  void clearAllCityUpDelegate();

  // The queue's result delegate.
  void WOptionResult(const std::shared_ptr<ZASIQueueOption>& option, const SharedData& result,
                     const std::optional<Error>& error) override;
  void AllWOptionFinish() override;

  // The bytes as UTF-8 JSON whose top level is an object; nothing otherwise.
  static std::optional<Dictionary> WeatherInfoFromData(const std::optional<Data>& data);

  // When a city was last stored after a successful update (this run; not persisted).
  const std::optional<Date>& lastUpdateDate() const { return lastUpdateDate_; }
  void setLastUpdateDate(std::optional<Date> date) { lastUpdateDate_ = date; }

 private:
  bool openDatabase(const std::string& path);
  bool createTable();
  // The rows' ids in sort order, each read into a city.
  void getAllRecords();
  std::shared_ptr<UCityInfo> readCityRecordFromTable(int64_t rowID);
  // -1 when unavailable, unreadable or empty.
  int64_t maxSortID() const;
  bool insertUCityInfo(UCityInfo& city);
  bool deleteUCityInfo(const UCityInfo& city);
  bool rowExists(const char* sql, const OptString& value) const;
  // Stores cities from `first` on with their index as sort id; false when a store failed.
  bool renumberFrom(size_t first);
  // Applies a result of the current-conditions / forecast kind to the city.
  bool applyCurrentConditions(UCityInfo& city, const SharedData& result,
                              const std::optional<Error>& error);
  bool applyForecast(UCityInfo& city, const SharedData& result, const std::optional<Error>& error);

  std::shared_ptr<SLDatabase> mDB_;
  bool flag_ = false;
  std::vector<std::shared_ptr<UCityInfo>> list_;
  std::optional<Date> lastUpdateDate_;
};

}  // namespace qimu
