#pragma once
// CWData: one forecast day, a day half and a night half. Temperatures are degrees Celsius;
// a low not given is −127 and a high not given 120 (kCWMissingLow / kCWMissingHigh).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/model/record_coding.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"

namespace qimu {

inline constexpr float kCWMissingLow = -127.0f;
inline constexpr float kCWMissingHigh = 120.0f;

class CWData : public Object, public Coding {
 public:
  int32_t dOffset = 0;  // 1-based position of the day in its source
  float fLowTemp = 0;
  float fHighTemp = 0;
  OptString strAMWeather;  // nothing when the day half is over
  OptString strPMWeather;
  OptString strAMfx;  // wind directions
  OptString strPMfx;
  OptString strAMfl;  // wind forces
  OptString strPMfl;

  // The two temperatures in Fahrenheit, computed on each call.
  float fLowTempf() const;
  float fHighTempf() const;

  std::shared_ptr<CWData> copy() const { return std::make_shared<CWData>(*this); }
  // Field by field.
  bool operator==(const CWData& other) const;

  std::string className() const override { return "CWData"; }
  bool isEqual(const Object& other) const override;
  std::string description() const override;
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;
};

}  // namespace qimu
