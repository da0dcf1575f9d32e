#pragma once
// CWSKData: the current conditions of a city, as the weather site's current-conditions JSON
// gives them. All fields are texts.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/record_coding.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu {

class CWSKData : public Object, public Coding {
 public:
  OptString strFID;     // "city": the city name
  OptString strSKTemp;  // "temp": degrees Celsius
  OptString strFX;      // "WD": wind direction
  OptString strFL;      // "WS": wind force
  OptString strSD;      // "SD": relative humidity
  OptString strAP;      // "qy": pressure
  OptString strTime;    // "time": "%d年%d月%d日 " and the observation time
  OptString strSM;      // "wse"

  // A record from a current-conditions dictionary (or its "weatherinfo" member); nullptr
  // without one, without "city" or "temp", or when a value is not readable as text (logged
  // "Data error...").
  static std::shared_ptr<CWSKData> WSKData(const std::optional<Dictionary>& dictionary);

  // The temperature in Fahrenheit as "%.1f"; the text unchanged when it is not a number
  // (an optional minus sign, digits and "."); nothing without a temperature.
  OptString strSKTempF() const;

  std::shared_ptr<CWSKData> copy() const { return std::make_shared<CWSKData>(*this); }
  // Field by field.
  bool operator==(const CWSKData& other) const;

  std::string className() const override { return "CWSKData"; }
  bool isEqual(const Object& other) const override;
  std::string description() const override;
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;
};

}  // namespace qimu
