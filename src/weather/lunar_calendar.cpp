#include "weather/lunar_calendar.h"

namespace qimu {

const uint16_t days_before_month[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

const char* const lunar_names[kLunarNameCount] = {
    "*",    "正",   "二",   "三",   "四",   "五",   "六",   "七",   "八",   "九",   "十",
    "十一", "腊",   "*",    "初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八",
    "初九", "初十", "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九",
    "二十", "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十",
};

namespace {

constexpr unsigned kMonthBits = 13;

// Length of the month at length bit `bit` (0 = the first month) of a year word.
unsigned monthLength(uint32_t word, unsigned bit) {
  return (word >> (19 - bit)) & 1 ? 30 : 29;
}

unsigned leapNumber(uint32_t word) {
  return (word >> 20) & 15;
}

// Days of the Gregorian month (within 1901-2099 every fourth year is a leap year).
unsigned daysInGregorianMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

}  // namespace

int lunar_from_solar(unsigned year, unsigned month, unsigned day, uint32_t* result) {
  if (year < kLunarFirstYear || year > kLunarLastYear || month < 1 || month > 12 || day < 1 ||
      day > daysInGregorianMonth(year, month)) {
    return -1;
  }
  unsigned d = days_before_month[month - 1] + day - 1 + (year % 4 == 0 && month >= 3 ? 1 : 0);
  uint32_t word = lunar_year_info[year - kLunarFirstYear];
  unsigned newYear = ((word >> 5) & 3) == 1 ? (word & 31) - 1 : (word & 31) + 30;

  unsigned lunarMonth = 1;
  unsigned lunarDay = 1;
  if (d >= newYear) {
    // The lunar year that began in `year`: walk forward from its first month.
    unsigned k = d - newYear;
    unsigned leap = leapNumber(word);
    unsigned bit = 0;
    bool inLeap = false;
    while (bit + 1 < kMonthBits && k >= monthLength(word, bit)) {
      k -= monthLength(word, bit);
      ++bit;
      if (lunarMonth == leap && !inLeap) {
        inLeap = true;
      } else {
        inLeap = false;
        ++lunarMonth;
      }
    }
    lunarDay = k + 1;
  } else {
    // Before this year's new year: the lunar year that began the year before, walked back
    // from its last month.
    if (year == kLunarFirstYear) return -1;
    word = lunar_year_info[year - 1 - kLunarFirstYear];
    unsigned leap = leapNumber(word);
    unsigned k = newYear - d;
    unsigned bit = leap ? 12 : 11;
    bool inLeap = false;
    lunarMonth = 12;
    while (bit > 0 && k > monthLength(word, bit)) {
      k -= monthLength(word, bit);
      --bit;
      if (!inLeap) --lunarMonth;
      if (lunarMonth == leap) inLeap = !inLeap;
    }
    lunarDay = monthLength(word, bit) - k + 1;
  }
  *result |= lunarDay | (lunarMonth << 6);
  return lunarMonth == leapNumber(word) ? 1 : 0;
}

}  // namespace qimu
