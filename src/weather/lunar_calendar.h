#pragma once
// The lunar calendar table and its conversion: a Gregorian date of 1901-02-19 .. 2099-12-31
// to the lunar month and day, packed into one word. NCalendar (n_calendar.h) turns the packed
// value into its Chinese text.
#include <cstddef>
#include <cstdint>

namespace qimu {

inline constexpr unsigned kLunarFirstYear = 1901;
inline constexpr unsigned kLunarLastYear = 2099;
inline constexpr size_t kLunarYearCount = kLunarLastYear - kLunarFirstYear + 1;

// One word per Gregorian year from 1901: the lunar year that begins in it. Bits 0-4: the
// Gregorian day of its new year; bits 5-6: the month of it (1 January, 2 February); bits 7-19:
// the lengths of its months, the first at bit 19 (1 = 30 days, 0 = 29; the 13th entry only in a
// year with a leap month, which takes the entry right after the regular month of its number);
// bits 20-23: the month a leap month follows, 0 for none. Generated (lunar_year_info.cpp).
extern const uint32_t lunar_year_info[kLunarYearCount];

// Days of a common year before each Gregorian month, January first.
extern const uint16_t days_before_month[12];

// "*", the twelve month names (正 ... 腊), "*", then the day names 初一 ... 三十 (day d at d + 13).
inline constexpr size_t kLunarNameCount = 44;
extern const char* const lunar_names[kLunarNameCount];

// The packed lunar date of a Gregorian date: the lunar day (1-30) in bits 0-5 and the lunar
// month number (1-12) in bits 6-9, ORed into *result (which the caller zeroes). A leap month
// carries the number of the month it follows. Answers 1 when the month number is the leap
// number of the year word used (for the regular and the leap month of that number alike),
// else 0; and -1, leaving *result alone, for a date the table does not cover (before the lunar
// new year of 1901, after 2099, a month out of range, or a day the Gregorian month does not
// have, such as 30 February).
int lunar_from_solar(unsigned year, unsigned month, unsigned day, uint32_t* result);

}  // namespace qimu
