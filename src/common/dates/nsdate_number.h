#pragma once
// The date category number: Gregorian components and arithmetic, and days as numbers of the
// form yyyyMMdd (20150307) with their ranges and texts. The Gregorian calendar is
// Calendar::gregorian() (the device's zone); patterns are written in the current locale and
// the device's zone. Operations named without a date (getYearRange ...) use now.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/date.h"

namespace qimu {

// Two day numbers, first and last, in that order.
struct DayRange {
  uint64_t first = 0;
  uint64_t last = 0;
  bool operator==(const DayRange&) const = default;
};

// ---- Gregorian components (0 for a date beyond the calendar's reach) ----

unsigned year(Date date);
unsigned month(Date date);
unsigned day(Date date);
unsigned hour(Date date);
unsigned minute(Date date);
unsigned second(Date date);

// ---- Gregorian arithmetic ----

// Year + n or month + n (a month outside 1-12 rolls over into the next or previous year), the
// same day, at midnight.
std::optional<Date> addYears(Date date, int64_t n);
std::optional<Date> addMonths(Date date, int64_t n);
// n days later, the time of day kept.
std::optional<Date> addDays(Date date, int64_t n);

// ---- Day numbers ----

// The date in "yyyyMMdd" and "yyyyMM" (ASCII digits in every locale) read as numbers.
uint64_t numberDate(Date date);
uint64_t numberMonth(Date date);
// Midnight of the Gregorian day n: year n / 10000, month (n % 10000) / 100, day n % 100; a
// month or day out of range rolls over (20151301 is 1 January 2016).
std::optional<Date> dateFromNumber(uint64_t number);
// yyyy0000 to yyyy1231.
DayRange getYearRangeWithDate(Date date);
DayRange getYearRange();
// yyyyMM00 to yyyyMM31, whatever the length of the month.
DayRange getMonthRangeWithDate(Date date);
DayRange getMonthRange();
// The Gregorian Sunday and Saturday of the date's week.
DayRange getWeekRangeWithDate(Date date);
DayRange getWeekRange();

// ---- Texts ----

// The day of that number in the current locale's medium date style ("" when no date has
// that number).
std::string getDayStringWithNumber(uint64_t number);
// The day of the month without a leading zero ("5", "15").
std::string dayString(Date date);
// "MMM".
std::string monthString(Date date);
// "yyyy".
std::string getYearStringWithDate(Date date);
std::string getYearString();
// "MMM YYYY" (YYYY: the year of the week-based calendar).
std::string getMonthStringWithDate(Date date);
std::string getMonthString();
// "MM - MM": the months of the Gregorian Sunday and Saturday of the date's week.
std::string getWeekRangeStringWithDate(Date date);
std::string getWeekRangeString();

}  // namespace qimu
