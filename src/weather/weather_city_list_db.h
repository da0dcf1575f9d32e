#pragma once
// WeatherCityListDB: the read-only city database "kwss" in the Documents folder, which maps
// Chinese city names, pinyin names and telephone area codes to the weather site's city ids.
//
// A query answers its rows as dictionaries keyed by column name: integers as Int64, reals as
// Double, texts as strings, a BLOB whose lower-cased column name begins with "city_id" as its
// deciphered id text, any other BLOB as data; NULL columns are left out. Every query opens the
// file for itself (read only) and closes it after. Typed text never becomes part of a
// statement: it is bound as a parameter, with LIKE's wildcards escaped.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/value.h"
#include "weather/city_info.h"

namespace qimu {

class WeatherCityListDB {
 public:
  // The application context's city database, created on first use.
  static WeatherCityListDB& defaultDB();

  // The path of "kwss" in the first Documents folder; nothing without one.
  std::optional<std::string> dbPath() const;

  // The rows of a statement, with its parameters bound in order (texts). Nothing when there
  // is no path or the file cannot be opened; an empty list when the statement cannot be
  // prepared. A busy database is retried after 0.1 s, at most 10 times in one query; the rows
  // read until a step ends the query are answered.
  std::optional<std::vector<Dictionary>> resultsOfQuery(
      const std::string& sql, const std::vector<std::string>& parameters = {}) const;

  // The first city whose Chinese or pinyin name equals the place name (Latin letters in any
  // case); nothing when none.
  std::optional<Dictionary> queryCityInfo(std::string_view name) const;
  // The first place-name row whose local_name equals the name exactly.
  std::optional<Dictionary> queryCityGPS(std::string_view name) const;
  // Every city; nothing when the table is empty or cannot be read.
  std::optional<std::vector<std::shared_ptr<CityInfo>>> getListAllCityInfo() const;
  // The cities whose Chinese name, pinyin name (Latin letters in any case) or area code begins
  // with the text, ordered by area code; none for an empty text.
  std::vector<Dictionary> citiesBeginningWith(std::string_view text) const;

  // The id text of an enciphered city_id BLOB: deciphered over the BLOB's length in a
  // zero-filled buffer padded to whole blocks, read up to the first NUL; nothing when that is
  // not UTF-8.
  static std::optional<std::string> jmCityID(const Data& blob);
  // The BLOB stored for an id: its UTF-8 bytes, zero-filled to whole blocks, enciphered.
  static Data encipherCityID(std::string_view id);

 private:
  struct Shared;
  WeatherCityListDB() = default;
};

}  // namespace qimu
