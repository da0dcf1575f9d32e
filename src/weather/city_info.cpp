/*
 * Builds the run-together text for one city, printing "(null)" for each absent text.
 */
#include "weather/city_info.h"

namespace qimu {

std::string CityInfo::description() const {
  return "Key:" + std::to_string(mKey_) + "Name:" + mCityName.value_or("(null)") +
         "EName:" + mCityPinYin.value_or("(null)") + "ID:" + mZipID.value_or("(null)");
}

}  // namespace qimu
