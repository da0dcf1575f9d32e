#include "weather/n_calendar.h"

#include <gtest/gtest.h>

#include "weather/lunar_calendar.h"

namespace qimu {
namespace {

TEST(LunarYearInfo, ReferenceRowsOfTheTable) {
  struct Row {
    unsigned year;
    uint32_t word;
  };
  const Row rows[] = {
      {1901, 0x04AE53}, {1902, 0x0A5748}, {2000, 0x0C9645}, {2014, 0x955ABF}, {2015, 0x04BA53},
      {2017, 0x652BBC}, {2020, 0x474AB9}, {2023, 0x24DAB6}, {2033, 0xB4AEBF}, {2099, 0x2D92B5},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(lunar_year_info[row.year - kLunarFirstYear], row.word) << row.year;
  }
  for (uint32_t word : lunar_year_info) EXPECT_EQ(word >> 24, 0u);
}

TEST(NCalendar, DatesAcrossTheRange) {
  struct Case {
    unsigned year, month, day;
    const char* lunar;
  };
  const Case cases[] = {
      {1901, 2, 19, "正月初一"},  // the first date the table covers
      {1901, 12, 31, "十一月廿一"},
      {1902, 2, 7, "腊月廿九"},  // the last day before a new year, walking back a whole year
      {1902, 2, 8, "正月初一"},
      {1912, 2, 18, "正月初一"},
      {1920, 2, 20, "正月初一"},  // the latest new year of the range
      {1928, 12, 31, "十一月二十"},
      {1929, 2, 10, "正月初一"},
      {1933, 7, 22, "五月三十"},  // last day of a leap fifth month
      {1933, 7, 23, "六月初一"},
      {1949, 10, 1, "八月初十"},
      {1966, 4, 20, "三月三十"},
      {1984, 2, 2, "正月初一"},
      {1999, 12, 31, "十一月廿四"},
      {2000, 2, 5, "正月初一"},
      {2001, 5, 23, "四月初一"},  // first day of a leap fourth month
      {2004, 3, 21, "二月初一"},  // leap second month
      {2006, 8, 24, "七月初一"},  // leap seventh month
      {2012, 5, 21, "四月初一"},  // leap fourth month
      {2014, 10, 24, "九月初一"},  // leap ninth month
      {2015, 1, 1, "十一月十一"},
      {2015, 2, 18, "腊月三十"},
      {2015, 2, 19, "正月初一"},
      {2016, 2, 29, "正月廿二"},  // the leap day counts
      {2016, 3, 1, "正月廿三"},
      {2017, 6, 23, "五月廿九"},
      {2017, 7, 23, "六月初一"},  // first day of the leap sixth month
      {2017, 8, 21, "六月三十"},  // its last day
      {2020, 5, 23, "四月初一"},
      {2023, 3, 22, "二月初一"},
      {2026, 1, 1, "十一月十三"},
      {2033, 12, 22, "十一月初一"},  // first day of the leap eleventh month
      {2034, 1, 20, "腊月初一"},  // walking back across that leap month
      {2050, 6, 15, "四月廿六"},
      {2057, 9, 28, "八月三十"},
      {2061, 12, 31, "十一月二十"},
      {2097, 8, 7, "七月初一"},
      {2099, 1, 20, "腊月三十"},
      {2099, 1, 21, "正月初一"},
      {2099, 12, 31, "十一月二十"},  // the last date the table covers
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NCalendar::nongForYear(c.year, static_cast<uint8_t>(c.month),
                                     static_cast<uint8_t>(c.day)),
              c.lunar)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(NCalendar, DatesOutsideTheTableAnswerEmptyText) {
  struct Case {
    unsigned year, month, day;
  };
  const Case cases[] = {
      {1901, 2, 18}, {1901, 1, 1}, {1900, 6, 1}, {2100, 1, 1}, {0, 1, 1},
      {4000000000u, 1, 1}, {2015, 0, 1}, {2015, 13, 1}, {2015, 1, 0}, {2015, 1, 32},
      // Days the Gregorian month does not have.
      {2015, 2, 29}, {2015, 2, 30}, {2016, 2, 30}, {2015, 4, 31}, {2015, 11, 31},
  };
  for (const Case& c : cases) {
    uint32_t packed = 0;
    EXPECT_EQ(lunar_from_solar(c.year, c.month, c.day, &packed), -1);
    EXPECT_EQ(packed, 0u);
    EXPECT_EQ(NCalendar::nongForYear(c.year, static_cast<uint8_t>(c.month),
                                     static_cast<uint8_t>(c.day)),
              "")
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(LunarFromSolar, ReportsTheLeapNumberForBothMonthsOfThatNumber) {
  uint32_t packed = 0;
  EXPECT_EQ(lunar_from_solar(2017, 6, 23, &packed), 0);  // fifth month of a year leaping the sixth
  packed = 0;
  EXPECT_EQ(lunar_from_solar(2017, 7, 1, &packed), 1);  // regular sixth month
  packed = 0;
  EXPECT_EQ(lunar_from_solar(2017, 8, 1, &packed), 1);  // leap sixth month
  EXPECT_EQ(packed, (6u << 6) | 10u);
}

// Every day of the range, one after another: the lunar day goes up by one, or a month of 29
// or 30 days ends and the next begins at day 1 with the next number (the same number entering
// a leap month, 1 after 12); one new year per year of the table and one leap month per leap
// word.
TEST(LunarFromSolar, EveryDayOfTheRangeFollowsTheDayBefore) {
  const unsigned monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  unsigned prevMonth = 0, prevDay = 0, newYears = 0, leapStarts = 0;
  for (unsigned y = 1901; y <= 2099; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      unsigned last = monthDays[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
      for (unsigned d = 1; d <= last; ++d) {
        if (y == 1901 && (m < 2 || (m == 2 && d < 19))) continue;
        uint32_t packed = 0;
        ASSERT_GE(lunar_from_solar(y, m, d, &packed), 0) << y << "-" << m << "-" << d;
        unsigned lm = (packed >> 6) & 15, ld = packed & 63;
        ASSERT_GE(lm, 1u);
        ASSERT_LE(lm, 12u);
        ASSERT_GE(ld, 1u);
        ASSERT_LE(ld, 30u);
        if (prevMonth != 0) {
          if (ld == 1) {
            ASSERT_GE(prevDay, 29u) << y << "-" << m << "-" << d;
            bool next = lm == prevMonth % 12 + 1;
            ASSERT_TRUE(next || lm == prevMonth) << y << "-" << m << "-" << d;
            if (!next) ++leapStarts;
          } else {
            ASSERT_EQ(lm, prevMonth) << y << "-" << m << "-" << d;
            ASSERT_EQ(ld, prevDay + 1) << y << "-" << m << "-" << d;
          }
        }
        if (lm == 1 && ld == 1) ++newYears;
        prevMonth = lm;
        prevDay = ld;
      }
    }
  }
  EXPECT_EQ(newYears, kLunarYearCount);
  unsigned leapYears = 0;
  for (uint32_t word : lunar_year_info) leapYears += ((word >> 20) & 15) != 0;
  EXPECT_EQ(leapStarts, leapYears);
}

}  // namespace
}  // namespace qimu
