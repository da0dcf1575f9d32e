#pragma once
// NCalendar: the lunar date of a Gregorian day as Chinese text ("正月初一", "十一月十一",
// "腊月三十"), for the weather panel's date line.
#include <cstdint>
#include <string>

namespace qimu {

class NCalendar {
 public:
  // Month name, "月" and day name; "" for a date the lunar table does not cover (before the
  // lunar new year of 1901, after 2099), a month out of range or a day its Gregorian month
  // does not have.
  static std::string nongForYear(unsigned year, uint8_t month, uint8_t day);
};

}  // namespace qimu
