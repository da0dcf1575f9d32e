#pragma once
// CWUnit: the temperature units of the weather panel, their signs and their conversion.
#include <string>

namespace qimu {

// x × 1.8 + 32.
float celsiusToFahrenheit(float celsius);
// (x − 32) × 5/9.
float fahrenheitToCelsius(float fahrenheit);

class CWUnit {
 public:
  static std::string CWStringCUnit() { return "℃"; }
  static std::string CWStringFUnit() { return "℉"; }
  static std::string CWStringTransfer() { return "~"; }
  static std::string duFlag() { return "°"; }
  static std::string CWTOString() { return CWStringTransfer(); }
  static std::string CWCUnit() { return CWStringCUnit(); }
  static std::string CWFUnit() { return CWStringFUnit(); }
  static float C2F(float celsius) { return celsiusToFahrenheit(celsius); }
  static float F2C(float fahrenheit) { return fahrenheitToCelsius(fahrenheit); }
};

}  // namespace qimu
