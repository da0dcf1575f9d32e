#pragma once
// Dates of the proleptic Gregorian calendar as whole days from 1970-01-01, in plain
// arithmetic (UTC, no zones): for readers and writers of fixed date formats (cookie expiry
// dates, property list dates, a page's "yyyy-MM-dd"), where a Calendar (calendar.h) with its
// zones and locales is more than they need.
#include <cstdint>

namespace qimu {

struct CivilDate {
  int64_t year = 1970;
  unsigned month = 1;  // 1-12
  unsigned day = 1;    // 1-31
};

// The day number of a date (negative before 1970); month 1-12, day 1-31.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day);
// The date of a day number.
CivilDate civilFromDays(int64_t days);

}  // namespace qimu
