#include "weather/wd_setting.h"

#include "platform/foundation/user_defaults.h"

namespace qimu {

namespace {
constexpr char kTempUnitKey[] = "tempunit_is_c";
}  // namespace

bool WDSetting::getTempUnitFlag() {
  UserDefaults& defaults = UserDefaults::standard();
  if (defaults.objectForKey(kTempUnitKey).isNil()) {
    setTempUnitFlag(true);
    return true;
  }
  return defaults.boolForKey(kTempUnitKey);
}

void WDSetting::setTempUnitFlag(bool celsius) {
  UserDefaults& defaults = UserDefaults::standard();
  defaults.setBool(celsius, kTempUnitKey);
  defaults.synchronize();
}

}  // namespace qimu
