/*
 * Unpacks the word lunar_from_solar fills and uses its two fields as indexes into lunar_names.
 */
#include "weather/n_calendar.h"

#include "weather/lunar_calendar.h"

namespace qimu {

std::string NCalendar::nongForYear(unsigned year, uint8_t month, uint8_t day) {
  uint32_t packed = 0;
  if (lunar_from_solar(year, month, day, &packed) < 0) return "";
  std::string text = lunar_names[(packed >> 6) & 15];
  text += "月";
  // Day 1 lands on index 14, 初一.
  text += lunar_names[(packed & 63) + 13];
  return text;
}

}  // namespace qimu
