/*
 * Keeps the weather panel's settings as entries of the standard user defaults, with no copy in
 * memory, so a getter reads the store afresh. Setters share one helper. Getters differ in how they
 * treat a missing entry: two flags write their default back, the two integers turn anything that
 * is not a number into 0, and the stored objects are handed out as they are.
 */
#include "weather/wd_setting.h"

#include "platform/foundation/user_defaults.h"

namespace qimu {

namespace {

constexpr char kDBVersionKey[] = "_zhevweather_db_version";
constexpr char kAutoUpdateKey[] = "autoupdate";
constexpr char kTempUnitKey[] = "tempunit_is_c";
constexpr char kLastDownloadKey[] = "LastDownloadDataDateString";
constexpr char kAutoUpdateLocationKey[] = "autoupdate_location";
constexpr char kMainCityKey[] = "mainCity";
constexpr char kCityListKey[] = "citylist";
constexpr char kDefaultCityKey[] = "DefaultCity";
constexpr char kLastExitKey[] = "_Lastexit";

void storeWeatherValue(const Value& value, const char* key) {
  UserDefaults& defaults = UserDefaults::standard();
  defaults.setObject(value, key);
  defaults.synchronize();
}

// The stored flag; `fallback` (written back) when there is none.
bool weatherFlagOrDefault(const char* key, bool fallback) {
  UserDefaults& defaults = UserDefaults::standard();
  // The presence test comes first because boolForKey alone cannot tell a missing flag from a
  // stored false, and both callers want true for a missing one.
  if (defaults.objectForKey(key).isNil()) {
    // A read can therefore change the store: the first getAutoUpdateFlag() on an empty store saves
    // true, and later calls return the saved flag.
    storeWeatherValue(Value(fallback), key);
    return fallback;
  }
  return defaults.boolForKey(key);
}

// The stored number; 0 when there is none or it is not a number.
int64_t weatherIntegerOrZero(const char* key) {
  UserDefaults& defaults = UserDefaults::standard();
  // Text is not converted: a stored "12" gives 0, just as a missing entry does.
  if (!defaults.objectForKey(key).isNumber()) return 0;
  return defaults.integerForKey(key);
}

}  // namespace

int64_t WDSetting::getDBUpdateVersion() { return weatherIntegerOrZero(kDBVersionKey); }

void WDSetting::setDBUpdateVersion(int64_t version) {
  storeWeatherValue(Value(version), kDBVersionKey);
}

bool WDSetting::getAutoUpdateFlag() { return weatherFlagOrDefault(kAutoUpdateKey, true); }

void WDSetting::setAutoUpdateFlag(bool autoUpdate) {
  storeWeatherValue(Value(autoUpdate), kAutoUpdateKey);
}

bool WDSetting::getTempUnitFlag() { return weatherFlagOrDefault(kTempUnitKey, true); }

void WDSetting::setTempUnitFlag(bool celsius) { storeWeatherValue(Value(celsius), kTempUnitKey); }

std::string WDSetting::getLastDownloadDataDateString() {
  auto text = UserDefaults::standard().stringForKey(kLastDownloadKey);
  // This is display text. Passing it back to the setter would store the prefix as well, and the
  // next read would show it twice.
  return "最后更新: " + text.value_or("");
}

void WDSetting::setLastDownloadDataDateString(const std::optional<std::string>& text) {
  storeWeatherValue(text ? Value(*text) : Value(), kLastDownloadKey);
}

bool WDSetting::getAutoUpdateLocationFlag() {
  // Unlike the two flags above, a missing entry is read as it is and nothing is written back.
  return UserDefaults::standard().boolForKey(kAutoUpdateLocationKey);
}

void WDSetting::setAutoUpdateLocationFlag(bool autoUpdate) {
  storeWeatherValue(Value(autoUpdate), kAutoUpdateLocationKey);
}

Value WDSetting::getMainCity() { return UserDefaults::standard().objectForKey(kMainCityKey); }

void WDSetting::setMainCity(const Value& city) { storeWeatherValue(city, kMainCityKey); }

Value WDSetting::getCityList() { return UserDefaults::standard().objectForKey(kCityListKey); }

void WDSetting::setCityList(const Value& list) { storeWeatherValue(list, kCityListKey); }

Value WDSetting::getDefaultCityID() {
  return UserDefaults::standard().objectForKey(kDefaultCityKey);
}

void WDSetting::setDefaultCityID(const Value& cityID) { storeWeatherValue(cityID, kDefaultCityKey); }

int64_t WDSetting::getLastExitIndex() { return weatherIntegerOrZero(kLastExitKey); }

void WDSetting::setLastExitIndex(int64_t index) { storeWeatherValue(Value(index), kLastExitKey); }

}  // namespace qimu
