#pragma once
// WDUtility: the weather panel's helpers: the weather site's addresses for a city id, the
// China clock, and small file, alert and text helpers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/storage/sl_database.h"
#include "engine/model/record_coding.h"
#include "platform/foundation/date.h"
#include "platform/foundation/object.h"
#include "platform/ui/ui_image.h"
#include "platform/net/url.h"

namespace qimu {

class WDUtility {
 public:
  // ---- The weather site's addresses; nothing for a city id that is missing ----

  // Current conditions: "http://<data host>/sk_2d/<id>.html?_=<n>", n the whole seconds since
  // 2001-01-01 00:00 UTC now (so no cache answers it).
  static std::optional<URL> WeatherChinaSKLink(const OptString& cityID);
  // The forecast page: "http://<main host>/html/weather/<id>.shtml".
  static std::optional<URL> WeatherChinaWebAPI(const OptString& cityID);
  static std::optional<URL> WeatherChinaCommonLink(const OptString& cityID) {
    return WeatherChinaWebAPI(cityID);
  }
  // Chart data: "http://<chart host>/sk2/<id>.xml".
  static std::optional<URL> WeatherChinaChartLink(const OptString& cityID);
  // Mobile data: "http://<mobile host>/data/<id>.html".
  static std::optional<URL> WeatherChinaMAPI(const OptString& cityID);
  // The current-conditions page that refers to the data address:
  // "http://<main host>/weather1d/<id>.shtml".
  static OptString WeatherChinaSKReferer(const OptString& cityID);

  // ---- Clock ----

  // Now shifted so that its fields, read in the device's calendar and zone, show the time in
  // China: now minus the local zone's offset from GMT plus 8 hours.
  static Date currentChinaDate();
  // Works out once whether it is day in China (China hour 7 to 17) and keeps the answer.
  static void dayChinaCurrentTime();
  // The kept answer (false until dayChinaCurrentTime has run).
  static bool getChinaDay();

  // ---- Files ----

  // The first Documents folder; nothing without one.
  static std::optional<std::string> appDocumentsDir();
  // A name in that folder; nothing without the folder.
  static std::optional<std::string> appDocumentsFile(std::string_view name);
  // A name in the bundle's resource folder; nothing without the folder.
  static std::optional<std::string> appBundleFile(std::string_view name);

  // ---- The two weather databases ("kwss" the city database, "lutemi" the user's cities),
  // copied from the bundle's resources of the same names into Documents ----

  // Copies "kwss" only when Documents has none, or when the one there is damaged (no
  // database, a failed check, or no city table with the columns the city searches read and at
  // least one city: it is set aside first); true when a copy is in place afterwards.
  static bool copySYSDatabase();
  // Removes any "kwss" in Documents and copies the bundle's; true when the copy succeeded.
  static bool updateSYSDatabase();
  // Copies "lutemi" only when Documents has none (a user's database is never replaced).
  static bool copyUserDatabase();

  // Why the SQLite database at `path` cannot be used: it is no database, SQLite's check finds
  // it damaged, or it is not what its store needs (`required`: the table, its columns, its
  // rows). Nothing when it can be used, when there is no file, and when it cannot be read for
  // another reason (busy, no permission): such a file is left as it is.
  static std::optional<std::string> damagedDatabaseReason(const std::string& path,
                                                          const SLRequiredTable& required = {});
  // Sets a damaged database (above) aside as "NAME.corrupt" beside it, kept for inspection and
  // said in one log line; true when it was set aside, so that a fresh one can take its place.
  static bool setAsideWhenDamaged(const std::string& path, const SLRequiredTable& required = {});

  // ---- Weather icons ----

  // The icon of a weather word ("晴" -> "001.png" in the resource folder): "default_status.png"
  // for no word, no image for a word without an icon. The night flag plays no part.
  static std::optional<UIImage> ImageOfWeatherState(const OptString& state, bool useNight);
  // The file name of that icon ("001.png"); nothing for a word without an icon.
  static OptString ImageNameOfWeatherState(const OptString& state, bool useNight);

  // ---- Alerts, views, identifiers ----

  // An alert with the title, an empty message and the one button "确认".
  static void showAlert(const OptString& title);
  // The alert that only ten cities may be kept.
  static void CityMoreAlert();
  // The first top-level object of the interface file named after the class, when of it.
  static ObjectPtr loadNib(std::string_view className);
  // The text of a new UUID.
  static std::string UUID();
  // A random number 0 ... n − 1; 0 when n is not positive.
  static uint32_t randomZeroTo(int n);

  // ---- Texts ----

  // "N/A" for a text containing "暂无"; other texts, and nothing, as they are.
  static OptString WeatherStringFilter(const OptString& text);
};

}  // namespace qimu
