#pragma once
// WDSetting: the weather panel's values in the user-defaults store. Every setter writes the
// value and synchronises the store at once.
namespace qimu {

class WDSetting {
 public:
  // "tempunit_is_c": temperatures in Celsius. YES when unset, and then written back.
  static bool getTempUnitFlag();
  static void setTempUnitFlag(bool celsius);
};

}  // namespace qimu
