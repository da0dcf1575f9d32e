#pragma once
// WDSetting: the weather panel's values in the user-defaults store. Every setter writes the
// value and synchronises the store at once.
#include <cstdint>
#include <string>

#include "platform/foundation/value.h"

namespace qimu {

class WDSetting {
 public:
  // "_zhevweather_db_version": the version of the city database copy in Documents (1 is the
  // current one); 0 when unset or not a number.
  static int64_t getDBUpdateVersion();
  static void setDBUpdateVersion(int64_t version);

  // "autoupdate": the weather is updated automatically. YES when unset, and then written back.
  static bool getAutoUpdateFlag();
  static void setAutoUpdateFlag(bool autoUpdate);

  // "tempunit_is_c": temperatures in Celsius. YES when unset, and then written back.
  static bool getTempUnitFlag();
  static void setTempUnitFlag(bool celsius);

  // "LastDownloadDataDateString": the getter answers "最后更新: %@" with the stored text (""
  // when none); the setter stores the text, or removes it for nothing.
  static std::string getLastDownloadDataDateString();
  static void setLastDownloadDataDateString(const std::optional<std::string>& text);

  // "autoupdate_location": NO when unset.
  static bool getAutoUpdateLocationFlag();
  static void setAutoUpdateLocationFlag(bool autoUpdate);
  // "mainCity", "citylist", "DefaultCity": stored objects, absent when unset.
  static Value getMainCity();
  static void setMainCity(const Value& city);
  static Value getCityList();
  static void setCityList(const Value& list);
  static Value getDefaultCityID();
  static void setDefaultCityID(const Value& cityID);
  // "_Lastexit": 0 when unset or not a number.
  static int64_t getLastExitIndex();
  static void setLastExitIndex(int64_t index);
};

}  // namespace qimu
