// Builds the city database "kwss" from cities.txt:
//
//   kwss_generator cities.txt ../kwss
//
// The list has one block per province ("[name]") and one city a line: Chinese name, pinyin
// name, telephone area code. City ids are numbered 101PPCC00 (PP the block, CC the line within
// it, both from 01) and stored enciphered as the program reads them. Table china_city_list
// holds the cities; china_ctiys_list_ex the place names (each city's name, with its province).
// An existing output file is replaced.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "weather/weather_city_list_db.h"

namespace {

// The id is held here as plain digits; write() enciphers it just before it is stored.
struct City {
  std::string name, pinyin, telCode, id, province;
};

// Stops at the first bad line and returns false. Cities read up to then stay in the vector, so a
// caller must not use it after a failure.
bool readList(const char* path, std::vector<City>& cities) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return false;
  }
  std::string line, province;
  int block = 0, index = 0, lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // For "[abc]" the bracket is found at 4, so 3 characters are taken from position 1. Without
      // a closing bracket the count is huge and substr takes the rest of the line.
      province = line.substr(1, line.find(']') - 1);
      ++block;
      index = 0;
      continue;
    }
    City city;
    std::istringstream fields(line);
    // The order matters: index is raised last, and only for a line with three fields inside a
    // block. Block 0 means a city came before any heading. Above 99 a number would need a third
    // digit and break the fixed width of the id.
    if (!(fields >> city.name >> city.pinyin >> city.telCode) || block == 0 || block > 99 ||
        ++index > 99) {
      std::cerr << path << ":" << lineNumber << ": not a city line\n";
      return false;
    }
    char id[32];
    // The fifth city of the second block gets 101020500.
    std::snprintf(id, sizeof id, "101%02d%02d00", block, index);
    city.id = id;
    city.province = province;
    cities.push_back(city);
  }
  return true;
}

bool exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::cerr << sql << ": " << (message ? message : "failed") << "\n";
    sqlite3_free(message);
    return false;
  }
  return true;
}

bool write(const char* path, const std::vector<City>& cities) {
  // The result is ignored because a missing file is normal. An old file left in place would make
  // CREATE TABLE fail on the existing tables.
  std::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path, &db) != SQLITE_OK) {
    std::cerr << "cannot create " << path << "\n";
    // SQLite usually hands back a handle even when opening fails, and it has to be closed too.
    sqlite3_close(db);
    return false;
  }
  // One transaction spans the tables and all the inserts, which spares a disk sync per row.
  bool ok = exec(db, "BEGIN") &&
            exec(db,
                 "CREATE TABLE china_city_list (indexkey INTEGER PRIMARY KEY, city_name TEXT, "
                 "city_e_name TEXT, tel_code TEXT, city_id BLOB)") &&
            exec(db,
                 "CREATE TABLE china_ctiys_list_ex (indexkey INTEGER PRIMARY KEY, local_name TEXT, "
                 "province TEXT, city_indexkey INTEGER)");
  // Null from the start, so that finalizing is harmless when a prepare was skipped or failed.
  sqlite3_stmt* city = nullptr;
  sqlite3_stmt* place = nullptr;
  ok = ok &&
       sqlite3_prepare_v2(db, "INSERT INTO china_city_list VALUES (?, ?, ?, ?, ?)", -1, &city,
                          nullptr) == SQLITE_OK &&
       sqlite3_prepare_v2(db, "INSERT INTO china_ctiys_list_ex VALUES (?, ?, ?, ?)", -1, &place,
                          nullptr) == SQLITE_OK;
  for (size_t i = 0; ok && i < cities.size(); ++i) {
    const City& c = cities[i];
    qimu::Data blob = qimu::WeatherCityListDB::encipherCityID(c.id);
    // Keys count from 1. The same number is the row's key in both tables and the place's
    // city_indexkey, which links the two.
    sqlite3_bind_int64(city, 1, static_cast<sqlite3_int64>(i + 1));
    sqlite3_bind_text(city, 2, c.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(city, 3, c.pinyin.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(city, 4, c.telCode.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(city, 5, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(place, 1, static_cast<sqlite3_int64>(i + 1));
    sqlite3_bind_text(place, 2, c.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(place, 3, c.province.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(place, 4, static_cast<sqlite3_int64>(i + 1));
    ok = sqlite3_step(city) == SQLITE_DONE && sqlite3_step(place) == SQLITE_DONE;
    // A statement must be reset before the next round can bind new values to it.
    sqlite3_reset(city);
    sqlite3_reset(place);
  }
  sqlite3_finalize(city);
  sqlite3_finalize(place);
  // VACUUM cannot run inside a transaction, so it follows COMMIT. After a failure neither runs,
  // and closing the database rolls the open transaction back.
  ok = ok && exec(db, "COMMIT") && exec(db, "VACUUM");
  if (!ok) std::cerr << "writing " << path << " failed: " << sqlite3_errmsg(db) << "\n";
  sqlite3_close(db);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kwss_generator cities.txt kwss\n";
    return 2;
  }
  std::vector<City> cities;
  // The list is read completely before write() removes the old output, so a bad list leaves the
  // existing database untouched.
  if (!readList(argv[1], cities) || !write(argv[2], cities)) return 1;
  std::cout << "wrote " << cities.size() << " cities to " << argv[2] << "\n";
  return 0;
}
