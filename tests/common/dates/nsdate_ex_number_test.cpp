// The date category number: day numbers, their ranges and texts, in a fixed clock, zone and
// locale.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/dates/nsdate_number.h"
#include "common/dates/nsdate_ex_test_support.h"

namespace qimu {
namespace {

using testing_dates::DateWorld;
using testing_dates::kChina;
using testing_dates::kNewYork;
using testing_dates::kUTC;
using testing_dates::utc;

// The same instant falls on different days depending on the zone, so the numbers must come from
// the device's local calendar. At UTC+8 this Saturday evening is already Sunday, which also moves
// the week on by seven days.
TEST(NSDateNumber, DayAndMonthNumbersFollowTheDeviceZone) {
  const Date instant = utc(1425760245);  // 2015-03-07 20:30:45 UTC
  struct {
    const char* zone;
    uint64_t day;
    DayRange week;
  } const cases[] = {
      {kUTC, 20150307, {20150301, 20150307}},
      {kChina, 20150308, {20150308, 20150314}},  // already Sunday there
      {kNewYork, 20150307, {20150301, 20150307}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    // The functions under test take no zone as an argument, so the world has to be in place before
    // they are called.
    DateWorld world(c.zone);
    EXPECT_EQ(numberDate(instant), c.day);
    EXPECT_EQ(numberMonth(instant), 201503u);
    EXPECT_EQ(getWeekRangeWithDate(instant), c.week);
    // The last two digits of a day number are the day, 20150308 % 100 = 8. The date that comes
    // back is local midnight, so the time of the instant is lost.
    EXPECT_EQ(dateFromNumber(c.day), world.local(2015, 3, static_cast<int>(c.day % 100)));
  }
}

TEST(NSDateNumber, DateFromNumberRollsOverOutOfRangeParts) {
  DateWorld world(kChina);
  struct {
    // A number packs year * 10000 + month * 100 + day. 20151301 splits into 2015, month 13, day 1,
    // and month 13 rolls over to January 2016.
    uint64_t number;
    Date expected;
  } const cases[] = {
      {20150307, world.local(2015, 3, 7)},  {20151301, world.local(2016, 1, 1)},
      {20150229, world.local(2015, 3, 1)},  {20160229, world.local(2016, 2, 29)},
      {20150300, world.local(2015, 2, 28)},  // day 0 is the last of the month before
      {20150001, world.local(2014, 12, 1)},  // month 0 is December of the year before
  };
  for (const auto& c : cases) EXPECT_EQ(dateFromNumber(c.number), c.expected) << c.number;
  // The year part of this number has sixteen digits, beyond the calendar's reach. The date form
  // answers nothing and the text form an empty string.
  EXPECT_FALSE(dateFromNumber(std::numeric_limits<uint64_t>::max()).has_value());
  EXPECT_EQ(getDayStringWithNumber(std::numeric_limits<uint64_t>::max()), "");
}

TEST(NSDateNumber, YearMonthAndWeekRanges) {
  DateWorld world(kNewYork);
  // The bounds are numbers to compare with, not real days: the lower one ends in zeros and a month
  // always ends in 31, even February. Don't turn them into dates, since dateFromNumber reads
  // 20150200 as 31 January.
  EXPECT_EQ(getYearRangeWithDate(world.local(2015, 6, 1)), (DayRange{20150000, 20151231}));
  EXPECT_EQ(getMonthRangeWithDate(world.local(2015, 2, 10)), (DayRange{20150200, 20150231}));
  EXPECT_EQ(getMonthRangeWithDate(world.local(2015, 11, 30, 23, 59)),
            (DayRange{20151100, 20151131}));
  struct {
    Date date;
    // Unlike the year and month ranges, a week's bounds are real days, so they may lie in two
    // months or two years.
    DayRange week;
  } const weeks[] = {
      {world.local(2015, 3, 4, 10), {20150301, 20150307}},       // Wednesday
      {world.local(2015, 3, 8, 0), {20150308, 20150314}},        // Sunday starts one
      {world.local(2015, 3, 14, 23, 59), {20150308, 20150314}},  // Saturday ends it
      {world.local(2015, 12, 30, 12), {20151227, 20160102}},     // across the year
  };
  for (const auto& w : weeks) {
    EXPECT_EQ(getWeekRangeWithDate(w.date), w.week) << numberDate(w.date);
  }

  // The forms without a date read the clock, so it is set first. 10 February 2016 is a Wednesday,
  // hence the week from the 7th to the 13th.
  world.setNow(world.local(2016, 2, 10, 8));
  EXPECT_EQ(getYearRange(), (DayRange{20160000, 20161231}));
  EXPECT_EQ(getMonthRange(), (DayRange{20160200, 20160231}));
  EXPECT_EQ(getWeekRange(), (DayRange{20160207, 20160213}));
}

TEST(NSDateNumber, WeekRangeIsSundayToSaturdayWhateverTheLocale) {
  // German weeks start on Monday, which would put Sunday 8 March in the week of the 2nd. The range
  // must ignore that and start on the 8th.
  DateWorld world(kUTC, "de_DE");
  EXPECT_EQ(getWeekRangeWithDate(world.local(2015, 3, 8, 12)), (DayRange{20150308, 20150314}));
  // The text holds the months of the first and last day, not the days themselves.
  EXPECT_EQ(getWeekRangeStringWithDate(world.local(2015, 3, 8, 12)), "03 - 03");
}

TEST(NSDateNumber, Texts) {
  DateWorld world(kChina);
  struct {
    int day;
    const char* text;
  } const days[] = {{5, "5"}, {15, "15"}, {10, "10"}, {1, "1"}, {31, "31"}};
  for (const auto& d : days) EXPECT_EQ(dayString(world.local(2015, 3, d.day, 23)), d.text);

  const Date date = world.local(2015, 3, 7, 9);
  EXPECT_EQ(monthString(date), "Mar");
  EXPECT_EQ(getYearStringWithDate(date), "2015");
  EXPECT_EQ(getMonthStringWithDate(date), "Mar 2015");
  EXPECT_EQ(getWeekRangeStringWithDate(date), "03 - 03");
  EXPECT_EQ(getDayStringWithNumber(20150307), "Mar 7, 2015");

  // The week of 30 December 2015 ends in January: two months, and "YYYY" is the year that
  // week belongs to.
  const Date lastWeek = world.local(2015, 12, 30, 9);
  EXPECT_EQ(getWeekRangeStringWithDate(lastWeek), "12 - 01");
  EXPECT_EQ(getMonthStringWithDate(lastWeek), "Dec 2016");
  // The year text keeps the calendar year, so for this date it differs from the year in the month
  // text above.
  EXPECT_EQ(getYearStringWithDate(lastWeek), "2015");

  world.setNow(world.local(2016, 2, 10, 8));
  EXPECT_EQ(getYearString(), "2016");
  EXPECT_EQ(getMonthString(), "Feb 2016");
  EXPECT_EQ(getWeekRangeString(), "02 - 02");
}

TEST(NSDateNumber, TextsInTheUsersLocale) {
  DateWorld world(kChina, "zh_CN");
  EXPECT_EQ(getDayStringWithNumber(20150307), "2015年3月7日");
  EXPECT_EQ(monthString(world.local(2015, 3, 7)), "3月");
  // Day numbers stay plain digits whatever the locale, while the texts above follow it.
  EXPECT_EQ(numberDate(world.local(2015, 3, 7)), 20150307u);
}

TEST(NSDateNumber, DayNumbersDoNotDependOnTheLocalesDigits) {
  // Arabic and Persian locales write dates in their own digits.
  for (const char* locale : {"ar_EG", "fa_IR"}) {
    DateWorld world(kChina, locale);
    SCOPED_TRACE(locale);
    const Date date = world.local(2015, 3, 7, 9);
    // This shows that the locale really is in force. Without it the checks below could pass simply
    // because ordinary digits were in use.
    EXPECT_NE(dayString(date), "7");
    EXPECT_EQ(numberDate(date), 20150307u);
    EXPECT_EQ(numberMonth(date), 201503u);
    EXPECT_EQ(getWeekRangeWithDate(date), (DayRange{20150301, 20150307}));
  }
}

}  // namespace
}  // namespace qimu
