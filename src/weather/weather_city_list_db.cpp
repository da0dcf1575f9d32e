/*
 * Answers city lookups from the "kwss" file by running each statement through resultsOfQuery,
 * which opens the database, binds the texts, steps through the rows and turns each into a
 * dictionary. The name searches pass their text through likeLiteral first, so the only active LIKE
 * wildcard is the one the code adds itself. City ids lie enciphered in the file: columnValue
 * deciphers them through jmCityID as rows are read, and encipherCityID makes the stored form with
 * the same key. No connection outlives a query, so queries share no state through the object.
 */
#include "weather/weather_city_list_db.h"

#include <chrono>
#include <thread>

#include "common/app/utility.h"
#include "common/crypto/cipher64.h"
#include "common/storage/sl_stmt.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/ustring.h"

namespace qimu {

namespace {

// The key of the city_id column; the database's ids are enciphered with it.
constexpr uint8_t kCityIDKey[kCipher64KeySize] = {0x71, 0x1d, 0xc4, 0x3a, 0x9e, 0x52, 0xb7};

// With the 100 ms sleep between tries, a query blocks its calling thread for about one second of
// waiting at most.
constexpr int kMaxBusyRetries = 10;

// rfind from position 0 can match only at the start, so this is a prefix test: "CITY_ID" and
// "city_id2" pass, "my_city_id" does not.
bool isCityIDColumn(const char* name) {
  return name && lowercaseString(name).rfind("city_id", 0) == 0;
}

// The text for LIKE with its wildcards and the escape character itself escaped ("\").
std::string likeLiteral(std::string_view text) {
  // Going byte by byte is enough for UTF-8, because the bytes of a multi-byte character are never
  // ASCII. "50%_a" becomes "50\%\_a".
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '%' || c == '_') out += '\\';
    out += c;
  }
  return out;
}

// SQLite's primary result code for a database another connection holds locked.
constexpr long kSQLiteBusy = 5;

// A column of the current row; an enciphered city id deciphered (an id that does not
// decipher to UTF-8 text is left out, like a NULL).
Value columnValue(const SLStmt& stmt, int i, const std::string& name) {
  Value value = stmt.value(i);
  // Only a BLOB is deciphered; an id stored as plain text passes through unchanged.
  if (const Data* blob = value.data(); blob && isCityIDColumn(name.c_str())) {
    auto id = WeatherCityListDB::jmCityID(*blob);
    return id ? Value(std::move(*id)) : Value();
  }
  return value;
}

}  // namespace

// Nested in the class so that its member can use the private constructor; the application context
// keeps one of these.
struct WeatherCityListDB::Shared {
  WeatherCityListDB db;
};

WeatherCityListDB& WeatherCityListDB::defaultDB() {
  return AppContext::current().state<Shared>().db;
}

std::optional<std::string> WeatherCityListDB::dbPath() const {
  return Utility::appDocumentsFile("kwss");
}

std::optional<std::vector<Dictionary>> WeatherCityListDB::resultsOfQuery(
    const std::string& sql, const std::vector<std::string>& parameters) const {
  auto path = dbPath();
  // A missing file answers nullopt, so callers can tell it from a query that found no rows.
  if (!path || !FileManager::defaultManager().fileExistsAtPath(*path)) return std::nullopt;
  auto db = SLDatabase::databaseWithPath(*path);
  if (db->simpleErr() != SLResult::OK) {
    qlog("WeatherCityListDB: cannot open " + *path);
    return std::nullopt;
  }
  std::vector<Dictionary> rows;
  SLStmt stmt(db);
  std::optional<Error> error;
  if (!stmt.prepareSQL(sql, &error)) {
    const std::string* message = error ? error->userInfo.get("Message").string() : nullptr;
    qlog("WeatherCityListDB: " + (message ? *message : std::string("cannot prepare ") + sql));
    return rows;
  }
  // The bind index counts from 0, so parameters[0] fills ?1, however often the statement names it.
  // A failed bind skips the stepping loop and the query answers an empty list.
  bool bound = true;
  for (size_t i = 0; i < parameters.size() && bound; ++i) {
    bound = stmt.bindValue(Value(parameters[i]), static_cast<int>(i));
  }
  const std::vector<std::string> names = stmt.columnNames();
  int busy = 0;
  while (bound) {
    if (!stmt.stepHasRowWithError(&error)) {
      // No row means either the end or a failure, and only a busy database is worth another step.
      // The count is not reset when a row arrives: six waits before the first row leave four for
      // the rest, and the eleventh busy answer ends the query with the rows read so far.
      if (error && error->code == kSQLiteBusy && ++busy <= kMaxBusyRetries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      break;
    }
    Dictionary row;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
      Value value = columnValue(stmt, i, names[static_cast<size_t>(i)]);
      if (!value.isAbsent()) row.set(names[static_cast<size_t>(i)], std::move(value));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Without a wildcard LIKE compares the whole text, and it folds case for ASCII letters only. The
// statement sets no order, so with several matches the first row SQLite yields wins.
std::optional<Dictionary> WeatherCityListDB::queryCityInfo(std::string_view name) const {
  auto rows = resultsOfQuery(
      "SELECT * FROM china_city_list WHERE city_name LIKE ?1 ESCAPE '\\' "
      "OR city_e_name LIKE ?1 ESCAPE '\\'",
      {likeLiteral(name)});
  if (!rows || rows->empty()) return std::nullopt;
  return rows->front();
}

std::optional<Dictionary> WeatherCityListDB::queryCityGPS(std::string_view name) const {
  auto rows = resultsOfQuery(
      "SELECT * FROM china_ctiys_list_ex WHERE local_name LIKE ?1 ESCAPE '\\'", {likeLiteral(name)});
  if (!rows) return std::nullopt;
  for (const Dictionary& row : *rows) {
    const std::string* local = row.get("local_name").string();
    // LIKE also lets through names that differ in the case of Latin letters, so the exact match is
    // decided here: for "Baoding" a row "baoding" is passed over.
    if (local && *local == name) return row;
  }
  return std::nullopt;
}

// Reads the keys first and then each city by its key, so a table of n integer keys opens the
// database n + 1 times. A key whose row cannot be read is skipped.
std::optional<std::vector<std::shared_ptr<CityInfo>>> WeatherCityListDB::getListAllCityInfo() const {
  auto keys = resultsOfQuery("SELECT indexkey FROM china_city_list");
  if (!keys) return std::nullopt;
  std::vector<std::shared_ptr<CityInfo>> cities;
  for (const Dictionary& key : *keys) {
    if (!key.get("indexkey").isInteger()) continue;
    int64_t index = key.get("indexkey").longLongValue();
    auto rows = resultsOfQuery(
        "SELECT city_name, city_e_name, tel_code,city_id FROM china_city_list WHERE indexkey=?",
        {std::to_string(index)});
    if (!rows || rows->empty()) continue;
    const Dictionary& row = rows->front();
    auto city = std::make_shared<CityInfo>(static_cast<int32_t>(index));
    // A column that is absent or not text leaves its field at nullopt. The lambda refers to the
    // row inside `rows`, so it must not outlive this pass of the loop.
    auto text = [&row](const char* column) -> OptString {
      if (const std::string* s = row.get(column).string()) return *s;
      return std::nullopt;
    };
    city->mCityName = text("city_name");
    city->mCityPinYin = text("city_e_name");
    city->mZipID = text("tel_code");
    city->mCityID = text("city_id");
    cities.push_back(std::move(city));
  }
  if (cities.empty()) return std::nullopt;
  return cities;
}

std::vector<Dictionary> WeatherCityListDB::citiesBeginningWith(std::string_view text) const {
  // An empty text would make the pattern "%", which matches any non-NULL name or area code.
  if (text.empty()) return {};
  // The "%" is added after escaping so that it stays a wildcard: "01" searches for "01%" and finds
  // the code "010".
  auto rows = resultsOfQuery(
      "SELECT * FROM china_city_list WHERE city_name LIKE ?1 ESCAPE '\\' "
      "OR city_e_name LIKE ?1 ESCAPE '\\' OR tel_code LIKE ?1 ESCAPE '\\' ORDER BY tel_code",
      {likeLiteral(text) + "%"});
  return rows ? std::move(*rows) : std::vector<Dictionary>{};
}

std::optional<std::string> WeatherCityListDB::jmCityID(const Data& blob) {
  Data buffer(cipher64_padded_length(blob.size()), 0);
  std::copy(blob.begin(), blob.end(), buffer.begin());
  cipher64_decrypt(kCityIDKey, buffer.data(), blob.size());
  size_t end = 0;
  while (end < buffer.size() && buffer[end] != 0) ++end;
  std::string id(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(end));
  if (!isValidUTF8(id)) return std::nullopt;
  return id;
}

Data WeatherCityListDB::encipherCityID(std::string_view id) {
  // The extra byte guarantees a NUL after the id, where jmCityID stops reading; an id that exactly
  // fills its blocks therefore takes one more block.
  Data buffer(cipher64_padded_length(id.size() + 1), 0);
  std::copy(id.begin(), id.end(), buffer.begin());
  cipher64_encrypt(kCityIDKey, buffer.data(), buffer.size());
  return buffer;
}

}  // namespace qimu
