/*
 * Converts temperatures between the two scales: 25 °C gives 77 °F, and back.
 */
#include "weather/cw_unit.h"

namespace qimu {

float celsiusToFahrenheit(float celsius) {
  return celsius * 1.8f + 32.0f;
}

float fahrenheitToCelsius(float fahrenheit) {
  return static_cast<float>((fahrenheit - 32.0) * 0.5555555555555556);
}

}  // namespace qimu
