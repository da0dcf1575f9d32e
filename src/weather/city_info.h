#pragma once
// CityInfo: one city of the city database: its row key, Chinese name, weather site id, pinyin
// name and telephone area code.
#include <cstdint>
#include <string>

#include "engine/model/record_coding.h"
#include "platform/foundation/object.h"

namespace qimu {

class CityInfo : public Object {
 public:
  CityInfo() = default;
  explicit CityInfo(int32_t key) : mKey_(key) {}

  int32_t mKey() const { return mKey_; }
  OptString mCityName;
  OptString mCityID;
  OptString mCityPinYin;
  OptString mZipID;

  std::string className() const override { return "CityInfo"; }
  // "Key:%d", "Name:%@", "EName:%@" and "ID:%@" (the area code) run together.
  std::string description() const override;

 protected:
  int32_t mKey_ = 0;
};

}  // namespace qimu
