/*
 * Builds the weather site's addresses from a city id, keeps the China day flag and looks after the
 * two weather databases in Documents. For the city database, a damaged file is first moved aside,
 * which frees its name, and the copy helper then fills the gap from the bundle. The day flag lives
 * in the application context: dayChinaCurrentTime() works it out and getChinaDay() only reads it,
 * so the first must run again whenever a fresh answer is wanted.
 */
#include "weather/wd_utility.h"

#include <atomic>

#include "common/dates/nsdate_ex.h"
#include "common/storage/sl_database.h"
#include "common/app/utility.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/secure_random.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/ui_alert_view.h"
#include "weather/weather_hosts.h"
#include "weather/weather_text.h"

namespace qimu {

namespace {

// Whether it is day in China, as last worked out (the application context's).
struct ChinaDay {
  // Atomic, so that one thread may store the flag while another loads it without a data race.
  std::atomic<bool> day{false};
};

constexpr char kCityDatabaseName[] = "kwss";
constexpr char kUserDatabaseName[] = "lutemi";
// The table every city database has, with the columns the city searches and the location
// lookup read (weather_city_list_db.cpp), and its cities. The place-name table
// china_ctiys_list_ex is not checked: only UCityInfo::GPSInfo() reads it (queryCityGPS), and
// nothing the application runs calls that; a database without it answers that look-up with
// nothing, and a log line.
const SLRequiredTable& weatherCityTable() {
  static const SLRequiredTable table{
      "china_city_list", {"indexkey", "city_name", "city_e_name", "tel_code", "city_id"}, true, false};
  return table;
}

// Copies the bundle's resource into Documents when Documents has no file of that name; true
// when a file is there afterwards.
bool copyWeatherDatabaseWhenMissing(const char* name) {
  auto target = WDUtility::appDocumentsFile(name);
  auto source = WDUtility::appBundleFile(name);
  if (!target || !source) return false;
  FileManager& files = FileManager::defaultManager();
  // An existing file wins whatever it contains, so a caller that wants a new copy must remove or
  // move the old one first. As this test precedes the one for the source, a resource missing from
  // the bundle is no failure once a file is in place.
  if (files.fileExistsAtPath(*target)) return true;
  if (!files.fileExistsAtPath(*source)) return false;
  if (auto folder = WDUtility::appDocumentsDir()) {
    if (!files.createDirectoryAtPath(*folder)) return false;
  }
  return static_cast<bool>(files.copyItemAtPath(*source, *target));
}

std::atomic<bool>& chinaDay() {
  return AppContext::current().state<ChinaDay>().day;
}

std::optional<URL> weatherURL(const OptString& cityID, const std::string& host,
                              const std::string& path, const std::string& tail) {
  // Only an absent id stops here; a present one is inserted as it stands. For the id 101010100,
  // WeatherChinaMAPI() gets the path "/data/101010100.html".
  if (!cityID) return std::nullopt;
  return URL::parse("http://" + host + path + *cityID + tail);
}

}  // namespace

std::optional<URL> WDUtility::WeatherChinaSKLink(const OptString& cityID) {
  double seconds = Date::now().timeIntervalSinceReferenceDate();
  // Converting a negative double to an unsigned type is undefined, so a clock set before 2001
  // gives 0. Otherwise the fraction is cut: 1000.9 becomes 1000, and two calls within the same
  // second get the same address.
  uint64_t stamp = seconds > 0 ? static_cast<uint64_t>(seconds) : 0;
  return weatherURL(cityID, weather_hosts::dataHost(), "/sk_2d/",
                    ".html?_=" + std::to_string(stamp));
}

std::optional<URL> WDUtility::WeatherChinaWebAPI(const OptString& cityID) {
  return weatherURL(cityID, weather_hosts::mainHost(), "/html/weather/", ".shtml");
}

std::optional<URL> WDUtility::WeatherChinaChartLink(const OptString& cityID) {
  return weatherURL(cityID, weather_hosts::chartHost(), "/sk2/", ".xml");
}

std::optional<URL> WDUtility::WeatherChinaMAPI(const OptString& cityID) {
  return weatherURL(cityID, weather_hosts::mobileHost(), "/data/", ".html");
}

OptString WDUtility::WeatherChinaSKReferer(const OptString& cityID) {
  if (!cityID) return std::nullopt;
  return "http://" + weather_hosts::mainHost() + "/weather1d/" + *cityID + ".shtml";
}

Date WDUtility::currentChinaDate() {
  return localToChinaDate();
}

void WDUtility::dayChinaCurrentTime() {
  unsigned hour = getHour(currentChinaDate());
  // Both ends count as whole hours, so 07:00 to 17:59 is day and 18:00 is not. A device at GMT+1
  // showing 12:00 gives China hour 12 - 1 + 8 = 19, which stores false.
  chinaDay().store(hour >= 7 && hour <= 17);
}

bool WDUtility::getChinaDay() {
  return chinaDay().load();
}

std::optional<std::string> WDUtility::appDocumentsDir() {
  return Utility::appDocumentsDir();
}

std::optional<std::string> WDUtility::appDocumentsFile(std::string_view name) {
  auto dir = appDocumentsDir();
  if (!dir) return std::nullopt;
  return appendPathComponent(*dir, name);
}

std::optional<std::string> WDUtility::appBundleFile(std::string_view name) {
  auto dir = Utility::appResourceDir();
  if (!dir) return std::nullopt;
  return appendPathComponent(*dir, name);
}

void WDUtility::showAlert(const OptString& title) {
  UIAlertView::create(title, "", {}, "确认")->show();
}

void WDUtility::CityMoreAlert() {
  UIAlertView::create("警告", "最多支持十个城市", {}, "OK")->show();
}

bool WDUtility::copySYSDatabase() {
  if (auto target = appDocumentsFile(kCityDatabaseName)) {
    // Has to come before the copy, which keeps any file it finds and would leave the damaged one
    // in use.
    setAsideWhenDamaged(*target, weatherCityTable());
  }
  return copyWeatherDatabaseWhenMissing(kCityDatabaseName);
}

bool WDUtility::updateSYSDatabase() {
  auto target = appDocumentsFile(kCityDatabaseName);
  if (!target) return false;
  FileManager& files = FileManager::defaultManager();
  // The old file must go first, because the copy helper does not overwrite. When the removal
  // fails, no copy is tried.
  if (files.fileExistsAtPath(*target) && !files.removeItemAtPath(*target)) return false;
  return copyWeatherDatabaseWhenMissing(kCityDatabaseName);
}

bool WDUtility::copyUserDatabase() {
  // No damage test is made here, so true says only that a file of that name is in place.
  return copyWeatherDatabaseWhenMissing(kUserDatabaseName);
}

std::optional<std::string> WDUtility::damagedDatabaseReason(const std::string& path,
                                                            const SLRequiredTable& required) {
  return SLDatabase::damageOfFile(path, required);
}

// False has two meanings: no reason to move the file was found, or the move failed and the damaged
// file still stands under its name. Only the log tells them apart, so a caller may take the name
// as free only on true.
bool WDUtility::setAsideWhenDamaged(const std::string& path, const SLRequiredTable& required) {
  const std::optional<std::string> reason = damagedDatabaseReason(path, required);
  if (!reason) return false;
  auto moved = FileManager::defaultManager().moveAsideCorrupt(path);
  if (!moved) {
    qlog("Weather: the database " + path + " is damaged (" + *reason +
         ") and cannot be set aside: " + moved.error().localizedDescription());
    return false;
  }
  qlog("Weather: the database " + path + " is damaged (" + *reason + "); it is kept as " +
       *moved + " and made again");
  return true;
}

ObjectPtr WDUtility::loadNib(std::string_view className) {
  return Utility::loadNib(std::optional<std::string_view>(className));
}

std::string WDUtility::UUID() {
  return uuidString();
}

uint32_t WDUtility::randomZeroTo(int n) {
  // Guards the remainder below: n = 0 would divide by zero, and a negative n would become a huge
  // unsigned divisor. With n = 10 the results run from 0 to 9.
  if (n <= 0) return 0;
  return secureRandom32() % static_cast<uint32_t>(n);
}

OptString WDUtility::WeatherStringFilter(const OptString& text) {
  // The whole text is replaced, not just the matching part: "暂无预报" becomes "N/A".
  if (text && weather_text::contains(*text, "暂无")) return std::string("N/A");
  return text;
}

}  // namespace qimu
