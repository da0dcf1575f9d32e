/*
 * Checks time zones, locales and calendar arithmetic against instants worked out separately from
 * plain day numbers. The expected side of most tests comes from utc(), while gregorianIn() builds
 * the calendar under test with a fixed zone and locale, so the machine's settings do not matter.
 * Most tests walk a table of cases: split a date into components, build it back, add to it, or ask
 * for the range around it. Fields that are not set or not asked for stay undefined, and values
 * beyond what a calendar can hold give an empty result. Tests that replace the process-wide zone,
 * locale or calendar must undo it, through scoped objects or by passing nullopt.
 */
#include "platform/foundation/calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/civil_days.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/time_zone.h"

namespace qimu {
namespace {

// Seconds since 1970 of a UTC wall time, worked out without the calendars under test (the
// plain day numbers of civil_days.h, proleptic Gregorian).
double utcSeconds(int64_t y, int64_t m, int64_t d, int64_t h = 0, int64_t mi = 0, double s = 0) {
  // The casts to unsigned leave no room for a month or day below zero, so expected dates are
  // written in normal form and never rely on rolling over.
  const int64_t days = daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
  // The sum stays in integers until the seconds are added, so only s brings in a fraction. For 2
  // January 1970 at 01:00 it is 1 * 86400 + 3600 = 90000.
  return static_cast<double>(days * 86400 + h * 3600 + mi * 60) + s;
}

Date utc(int64_t y, int64_t m, int64_t d, int64_t h = 0, int64_t mi = 0, double s = 0) {
  return Date::fromTimeIntervalSince1970(utcSeconds(y, m, d, h, mi, s));
}

// An unknown name fails the test but still returns a zone, so callers can go on without
// dereferencing an empty optional.
TimeZone zone(const char* name) {
  auto z = TimeZone::named(name);
  EXPECT_TRUE(z.has_value()) << name;
  return z ? *z : TimeZone::utc();
}

// The default locale starts its weeks on Sunday, and the week numbers and week starts expected
// below depend on that.
Calendar gregorianIn(const TimeZone& z, const char* locale = "en_US_POSIX") {
  Calendar cal = Calendar::gregorian();
  cal.setTimeZone(z);
  cal.setLocale(Locale(locale));
  return cal;
}

// Values are stored unchecked, so tests can pass month 13 or day 0 on purpose. Without a fourth
// argument the hour stays undefined, which is not the same as asking for hour 0, although both
// lead to midnight on an ordinary day.
DateComponents ymd(int64_t y, int64_t m, int64_t d, int64_t h = DateComponentUndefined) {
  DateComponents c;
  c.year = y;
  c.month = m;
  c.day = d;
  c.hour = h;
  return c;
}

// Weekday, era and nanosecond are not part of this mask, so a test that wants them has to add
// them.
constexpr CalendarUnit kYmdhms = CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day |
                                 CalendarUnit::Hour | CalendarUnit::Minute | CalendarUnit::Second;

// ---------------------------------------------------------------------------------------
// Time zones

TEST(TimeZoneTest, NamedZonesFixedOffsetsAndUnknownNames) {
  // Offsets are seconds east of GMT: 28800 is 8 hours, -12600 is 3 hours 30 minutes to the west.
  // New York appears twice because its offset depends on the date, -18000 in winter and -14400 in
  // summer. The name of a fixed offset shows seconds only when there are some: 3661 is 1 hour, 1
  // minute and 1 second.
  struct Case {
    std::optional<TimeZone> zone;
    std::string name;
    Date at;
    int offset;
  } cases[] = {
      {TimeZone::named("Asia/Shanghai"), "Asia/Shanghai", utc(2015, 7, 1), 28800},
      {TimeZone::named("America/New_York"), "America/New_York", utc(2015, 1, 15), -18000},
      {TimeZone::named("America/New_York"), "America/New_York", utc(2015, 7, 15), -14400},
      {TimeZone::named("UTC"), "UTC", utc(2015, 7, 1), 0},
      {TimeZone::fromSecondsFromGMT(0), "GMT", utc(2015, 7, 1), 0},
      {TimeZone::fromSecondsFromGMT(28800), "GMT+0800", utc(2015, 7, 1), 28800},
      {TimeZone::fromSecondsFromGMT(-12600), "GMT-0330", utc(2015, 7, 1), -12600},
      {TimeZone::fromSecondsFromGMT(3661), "GMT+01:01:01", utc(2015, 7, 1), 3661},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.zone.has_value()) << c.name;
    EXPECT_EQ(c.zone->name(), c.name);
    EXPECT_EQ(c.zone->secondsFromGMT(c.at), c.offset) << c.name;
  }
  // Names must match exactly: a lower case spelling and a trailing space are refused like a place
  // that does not exist.
  for (const char* unknown : {"", "Mars/Olympus_Mons", "asia/shanghai", "Asia/Shanghai "}) {
    EXPECT_FALSE(TimeZone::named(unknown).has_value()) << unknown;
  }
  // Fixed offsets end at 18 hours, 64800 seconds. One second more is refused in either direction.
  EXPECT_FALSE(TimeZone::fromSecondsFromGMT(18 * 3600 + 1).has_value());
  EXPECT_FALSE(TimeZone::fromSecondsFromGMT(-18 * 3600 - 1).has_value());
  EXPECT_EQ(TimeZone().name(), "UTC");
  // An infinite date has no place on any clock. The zone must still answer with a number.
  EXPECT_EQ(TimeZone::utc().secondsFromGMT(
                Date::fromTimeIntervalSince1970(std::numeric_limits<double>::infinity())),
            0);
}

TEST(TimeZoneTest, InstalledDefaultIsTheLocalZoneUntilRemoved) {
  // Kept to compare with at the end, because the test cannot know which zone the machine uses.
  TimeZone machine = TimeZone::local();
  {
    ScopedDefaultTimeZone shanghai(zone("Asia/Shanghai"));
    EXPECT_EQ(TimeZone::local().name(), "Asia/Shanghai");
    {
      // The scopes nest: when this one ends, the zone of the outer scope must return, not the
      // machine's.
      ScopedDefaultTimeZone inner(*TimeZone::fromSecondsFromGMT(3600));
      EXPECT_EQ(TimeZone::local().secondsFromGMT(), 3600);
    }
    EXPECT_EQ(TimeZone::local().name(), "Asia/Shanghai");
  }
  EXPECT_EQ(TimeZone::local(), machine);
}

// ---------------------------------------------------------------------------------------
// Locales

TEST(LocaleTest, CodesNamesWeeksAndMeasurement) {
  // Weekdays count from 1 for Sunday, so 2 means weeks that start on Monday. The variant in
  // en_US_POSIX does not become part of the country or language code. "en" names no country: its
  // code is empty, and it shares the Sunday start and non-metric units of the US rows.
  struct Case {
    const char* id;
    const char* country;
    const char* language;
    int firstWeekday;
    bool metric;
  } cases[] = {
      {"en_US_POSIX", "US", "en", 1, false}, {"en_US", "US", "en", 1, false},
      {"en_GB", "GB", "en", 2, true},        {"de_DE", "DE", "de", 2, true},
      {"zh_CN", "CN", "zh", 2, true},        {"en", "", "en", 1, false},
  };
  for (const auto& c : cases) {
    Locale l(c.id);
    EXPECT_EQ(l.identifier(), c.id);
    EXPECT_EQ(l.countryCode(), c.country) << c.id;
    EXPECT_EQ(l.languageCode(), c.language) << c.id;
    EXPECT_EQ(l.firstWeekday(), c.firstWeekday) << c.id;
    EXPECT_EQ(l.usesMetricSystem(), c.metric) << c.id;
  }

  Locale en("en");
  Locale zh("zh_CN");
  EXPECT_EQ(en.displayNameForCountry("CN"), "China");
  EXPECT_EQ(en.displayNameForLanguage("zh"), "Chinese");
  EXPECT_EQ(zh.displayNameForCountry("US"), "美国");
  EXPECT_EQ(zh.displayNameForLanguage("en"), "英语");
  // An unknown code gives no name at all. It does not come back as its own name.
  for (const char* unknown : {"", "XY", "Q1"}) {
    EXPECT_FALSE(en.displayNameForCountry(unknown).has_value()) << unknown;
  }
  EXPECT_FALSE(en.displayNameForLanguage("").has_value());
  EXPECT_FALSE(en.displayNameForLanguage("qqq").has_value());
}

TEST(LocaleTest, CurrentLocaleCanBeInstalled) {
  Locale environment = Locale::current();
  {
    ScopedCurrentLocale zh(Locale("zh_CN"));
    EXPECT_EQ(Locale::current().identifier(), "zh_CN");
  }
  EXPECT_EQ(Locale::current(), environment);
}

// ---------------------------------------------------------------------------------------
// Splitting and building dates

TEST(CalendarTest, SplitsADateInEachZone) {
  // The quarter second is there to show that the second comes out as 56 and that building the date
  // back loses only the fraction.
  Date noonish = utc(2015, 3, 7, 12, 34, 56.25);
  Date evening = utc(2015, 2, 28, 20, 0, 0);
  // Weekday 7 is Saturday and 1 is Sunday. The evening instant is 20:00 UTC on Saturday 28
  // February: 8 hours more make it 04:00 on Sunday 1 March in Shanghai, while 3 hours 30 minutes
  // less make it 16:30 on the same Saturday.
  struct Case {
    TimeZone zone;
    Date date;
    int64_t y, m, d, h, mi, s, weekday;
  } cases[] = {
      {TimeZone::utc(), noonish, 2015, 3, 7, 12, 34, 56, 7},
      {zone("Asia/Shanghai"), noonish, 2015, 3, 7, 20, 34, 56, 7},
      {*TimeZone::fromSecondsFromGMT(-12600), noonish, 2015, 3, 7, 9, 4, 56, 7},
      // The same instant lies on another day in each zone.
      {TimeZone::utc(), evening, 2015, 2, 28, 20, 0, 0, 7},
      {zone("Asia/Shanghai"), evening, 2015, 3, 1, 4, 0, 0, 1},
      {*TimeZone::fromSecondsFromGMT(-12600), evening, 2015, 2, 28, 16, 30, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone.name());
    Calendar cal = gregorianIn(c.zone);
    DateComponents got = cal.components(kYmdhms | CalendarUnit::Weekday, c.date);
    EXPECT_EQ(got.year, c.y);
    EXPECT_EQ(got.month, c.m);
    EXPECT_EQ(got.day, c.d);
    EXPECT_EQ(got.hour, c.h);
    EXPECT_EQ(got.minute, c.mi);
    EXPECT_EQ(got.second, c.s);
    EXPECT_EQ(got.weekday, c.weekday);
    // Units that were not asked for must read as undefined and not as 0, which could be taken for
    // a real value.
    EXPECT_FALSE(DateComponents::isDefined(got.era));
    EXPECT_FALSE(DateComponents::isDefined(got.nanosecond));

    // Building the components back gives the instant again (to the second).
    auto back = cal.dateFromComponents(got);
    ASSERT_TRUE(back.has_value());
    // No nanoseconds were asked for, so the rebuilt instant is compared with the whole second
    // below the original.
    EXPECT_EQ(back->timeIntervalSince1970(), std::floor(c.date.timeIntervalSince1970()));
  }
}

TEST(CalendarTest, WeekAndOrdinalComponents) {
  Calendar cal = gregorianIn(TimeZone::utc());
  DateComponents c = cal.components(CalendarUnit::Era | CalendarUnit::WeekdayOrdinal |
                                        CalendarUnit::WeekOfMonth | CalendarUnit::WeekOfYear |
                                        CalendarUnit::YearForWeekOfYear | CalendarUnit::Nanosecond,
                                    utc(2015, 3, 7, 12, 34, 56.25));
  EXPECT_EQ(c.era, 1);
  EXPECT_EQ(c.weekdayOrdinal, 1);  // the first Saturday of March
  EXPECT_EQ(c.weekOfMonth, 1);     // March 2015 starts on a Sunday
  // With Sunday weeks, week 1 of 2015 starts on 28 December 2014. 7 March is 69 days later, and 69
  // / 7 gives 9 full weeks, so it falls in week 10.
  EXPECT_EQ(c.weekOfYear, 10);
  EXPECT_EQ(c.yearForWeekOfYear, 2015);
  // A quarter second has an exact binary form, so the nanoseconds can be compared without a
  // tolerance.
  EXPECT_EQ(c.nanosecond, 250000000);
  EXPECT_FALSE(DateComponents::isDefined(c.year));

  // 29 December 2014 falls in the first week of 2015 (US rules).
  DateComponents december = cal.components(
      CalendarUnit::WeekOfYear | CalendarUnit::YearForWeekOfYear | CalendarUnit::Year,
      utc(2014, 12, 29));
  // The calendar year and the year the week belongs to differ here: the week from 28 December to 3
  // January contains 1 January and so counts as week 1 of 2015. A week number therefore needs
  // yearForWeekOfYear beside it, not year.
  EXPECT_EQ(december.year, 2014);
  EXPECT_EQ(december.weekOfYear, 1);
  EXPECT_EQ(december.yearForWeekOfYear, 2015);

  // A date no calendar can hold has no components.
  EXPECT_EQ(cal.components(kYmdhms, Date::fromTimeIntervalSince1970(1e300)), DateComponents{});
}

TEST(CalendarTest, BuildsDatesInEachZone) {
  // The same wall time, noon on 7 March, is a different instant in each zone: 12:00 less 8 hours
  // is 04:00 UTC for Shanghai, and 12:00 plus 3 hours 30 minutes is 15:30 UTC for the zone west of
  // GMT.
  DateComponents c = ymd(2015, 3, 7, 12);
  struct Case {
    TimeZone zone;
    Date expected;
  } cases[] = {
      {TimeZone::utc(), utc(2015, 3, 7, 12)},
      {zone("Asia/Shanghai"), utc(2015, 3, 7, 4)},
      {*TimeZone::fromSecondsFromGMT(-12600), utc(2015, 3, 7, 15, 30)},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(gregorianIn(k.zone).dateFromComponents(c), k.expected) << k.zone.name();
  }
}

TEST(CalendarTest, OutOfRangeComponentsRollOver) {
  Calendar cal = gregorianIn(TimeZone::utc());
  // Month 0 is December of the year before, -1 is November, and 25 is January two years on. Day 0
  // is the last day of the month before, and 29 February moves to 1 March only when the year has
  // no such day. Hour 24 is the next midnight and hour -1 is 23:00 on the day before.
  struct Case {
    DateComponents components;
    Date expected;
  } cases[] = {
      {ymd(2015, 0, 15), utc(2014, 12, 15)},    {ymd(2015, 13, 1), utc(2016, 1, 1)},
      {ymd(2015, -1, 1), utc(2014, 11, 1)},     {ymd(2015, 25, 1), utc(2017, 1, 1)},
      {ymd(2015, 2, 29), utc(2015, 3, 1)},      {ymd(2016, 2, 29), utc(2016, 2, 29)},
      {ymd(2015, 1, 32), utc(2015, 2, 1)},      {ymd(2015, 3, 0), utc(2015, 2, 28)},
      {ymd(2015, 12, 31, 24), utc(2016, 1, 1)}, {ymd(2015, 3, 7, -1), utc(2015, 3, 6, 23)},
  };
  for (const auto& c : cases) {
    auto got = cal.dateFromComponents(c.components);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.expected) << c.components.year << "-" << c.components.month << "-"
                                << c.components.day << " " << c.components.hour;
  }
}

TEST(CalendarTest, UnsetFieldsStartAtTheirFirstValue) {
  Calendar cal = gregorianIn(zone("Asia/Shanghai"));
  DateComponents yearOnly;
  yearOnly.year = 2015;
  // Month, day and time fall back to 1 January 00:00 in the calendar's own zone, which in Shanghai
  // is 16:00 UTC on the day before.
  EXPECT_EQ(cal.dateFromComponents(yearOnly), utc(2014, 12, 31, 16));
  // Year 1 is reckoned in the Julian calendar, two days before the proleptic Gregorian one.
  EXPECT_EQ(gregorianIn(TimeZone::utc()).dateFromComponents(DateComponents{}),
            utc(1, 1, 1).byAddingTimeInterval(-2 * 86400));
  // 4 October 1582 is still a Julian date and equals 14 October in the day numbers utc() uses. The
  // next line is 15 October in both, so the two calls name neighbouring days across the change of
  // calendar.
  EXPECT_EQ(gregorianIn(TimeZone::utc()).dateFromComponents(ymd(1582, 10, 4)), utc(1582, 10, 14));
  EXPECT_EQ(gregorianIn(TimeZone::utc()).dateFromComponents(ymd(1582, 10, 15)), utc(1582, 10, 15));

  DateComponents withNanos = ymd(2015, 3, 7);
  withNanos.nanosecond = 500000000;
  EXPECT_EQ(gregorianIn(TimeZone::utc()).dateFromComponents(withNanos), utc(2015, 3, 7, 0, 0, 0.5));
}

TEST(CalendarTest, WeekdayPicksTheDayWhenNoDayIsGiven) {
  Calendar cal = gregorianIn(TimeZone::utc());
  // Weekday 3 is Tuesday. March 2015 starts on a Sunday, so its Tuesdays are the 3rd and the 10th,
  // and the ordinal 2 picks the 10th.
  DateComponents secondTuesday;
  secondTuesday.year = 2015;
  secondTuesday.month = 3;
  secondTuesday.weekday = 3;
  secondTuesday.weekdayOrdinal = 2;
  EXPECT_EQ(cal.dateFromComponents(secondTuesday), utc(2015, 3, 10));

  // Week 10 runs from Sunday 1 March to Saturday 7 March, so its Monday is 2 March. Neither year
  // nor month is set: the week year and week number are enough to fix the day.
  DateComponents mondayOfWeek10;
  mondayOfWeek10.yearForWeekOfYear = 2015;
  mondayOfWeek10.weekOfYear = 10;
  mondayOfWeek10.weekday = 2;
  EXPECT_EQ(cal.dateFromComponents(mondayOfWeek10), utc(2015, 3, 2));

  // A day wins over a weekday that does not agree with it.
  DateComponents both = ymd(2015, 3, 7);
  // 7 March 2015 is a Saturday, while these two fields ask for the first Monday, 2 March.
  both.weekday = 2;
  both.weekdayOrdinal = 1;
  EXPECT_EQ(cal.dateFromComponents(both), utc(2015, 3, 7));
}

TEST(CalendarTest, ComponentsBeyondAnyDateGiveNothing) {
  Calendar cal = gregorianIn(TimeZone::utc());
  DateComponents hugeYear = ymd(1000000000000LL, 1, 1);
  // One below the marker for an undefined field is still a set value, so it must be refused as a
  // month and not skipped as missing.
  DateComponents hugeMonth = ymd(2015, DateComponentUndefined - 1, 1);
  // Five thousand million does not fit in 32 bits. A value cut down to that size could still
  // produce a date, a wrong one, where the test wants none.
  DateComponents hugeDay = ymd(2015, 1, -5000000000LL);
  DateComponents hugeHours = ymd(2015, 1, 1, 5000000000LL);
  for (const auto& c : {hugeYear, hugeMonth, hugeDay, hugeHours}) {
    EXPECT_FALSE(cal.dateFromComponents(c).has_value());
  }
}

// ---------------------------------------------------------------------------------------
// Adding and differences

TEST(CalendarTest, AddsComponentsAcrossMonthEnds) {
  struct Case {
    TimeZone zone;
    Date from;
    DateComponents add;
    Date expected;
  };
  // Sets one field only. The others stay undefined and must add nothing.
  auto months = [](int64_t n) {
    DateComponents c;
    c.month = n;
    return c;
  };
  auto days = [](int64_t n) {
    DateComponents c;
    c.day = n;
    return c;
  };
  DateComponents oneYear;
  oneYear.year = 1;
  // From 31 January the month is held at 28 February, the last day there is, and the extra day
  // then leads to 1 March.
  DateComponents monthAndDay;
  monthAndDay.month = 1;
  monthAndDay.day = 1;
  DateComponents hours25;
  hours25.hour = 25;
  DateComponents twoWeeks;
  twoWeeks.weekOfYear = 2;
  // The parts may have different signs: 1 hour less 30 minutes plus 15.5 seconds moves 12:00:00 to
  // 12:30:15.5.
  DateComponents mixedTime;
  mixedTime.hour = 1;
  mixedTime.minute = -30;
  mixedTime.second = 15;
  mixedTime.nanosecond = 500000000;
  TimeZone shanghai = zone("Asia/Shanghai");
  // When the target month is shorter, the day is held at its end: 31 January plus a month gives 28
  // February in 2015 and 29 February in 2016, and 29 February 2016 plus a year gives 28 February
  // 2017. In the last row, 02:00 UTC on 1 March is 22:30 on 28 February local time, and a day
  // later it is 22:30 on 1 March, which is 02:00 UTC on 2 March.
  Case cases[] = {
      {TimeZone::utc(), utc(2015, 1, 31, 9, 15), months(1), utc(2015, 2, 28, 9, 15)},
      {TimeZone::utc(), utc(2016, 1, 31), months(1), utc(2016, 2, 29)},
      {TimeZone::utc(), utc(2015, 3, 31), months(-1), utc(2015, 2, 28)},
      {TimeZone::utc(), utc(2015, 11, 15), months(3), utc(2016, 2, 15)},
      {TimeZone::utc(), utc(2015, 12, 31, 23), days(1), utc(2016, 1, 1, 23)},
      {TimeZone::utc(), utc(2015, 3, 1), days(-1), utc(2015, 2, 28)},
      {TimeZone::utc(), utc(2016, 2, 29), oneYear, utc(2017, 2, 28)},
      {TimeZone::utc(), utc(2015, 1, 31), monthAndDay, utc(2015, 3, 1)},
      {TimeZone::utc(), utc(2015, 3, 7, 12), hours25, utc(2015, 3, 8, 13)},
      {TimeZone::utc(), utc(2015, 3, 7), twoWeeks, utc(2015, 3, 21)},
      {TimeZone::utc(), utc(2015, 3, 7, 12), mixedTime, utc(2015, 3, 7, 12, 30, 15.5)},
      // Month ends of Shanghai, not of UTC: 31 January 20:00 there is 12:00 UTC.
      {shanghai, utc(2015, 1, 31, 12), months(1), utc(2015, 2, 28, 12)},
      // 1 March 00:00 in Shanghai plus a month is 1 April there (28 March in UTC terms).
      {shanghai, utc(2015, 2, 28, 16), months(1), utc(2015, 3, 31, 16)},
      {*TimeZone::fromSecondsFromGMT(-12600), utc(2015, 3, 1, 2), days(1), utc(2015, 3, 2, 2)},
  };
  for (const auto& c : cases) {
    auto got = gregorianIn(c.zone).dateByAddingComponents(c.add, c.from);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->timeIntervalSince1970(), c.expected.timeIntervalSince1970())
        << c.zone.name() << " from " << c.from.timeIntervalSince1970();
  }
}

TEST(CalendarTest, AddingDaysKeepsTheWallClockAcrossDaylightSaving) {
  // New York moved its clocks forward on 8 March 2015 at 02:00.
  Calendar cal = gregorianIn(zone("America/New_York"));
  Date saturdayNoon = utc(2015, 3, 7, 17);  // 12:00 EST
  // A day and 24 hours are different amounts here. Adding a day keeps noon on the clock, so only
  // 23 hours pass and the UTC time moves from 17:00 to 16:00. Adding 24 hours counts time that has
  // really passed, and the clock then shows 13:00.
  DateComponents oneDay;
  oneDay.day = 1;
  DateComponents hours24;
  hours24.hour = 24;
  EXPECT_EQ(cal.dateByAddingComponents(oneDay, saturdayNoon), utc(2015, 3, 8, 16));   // 12:00 EDT
  EXPECT_EQ(cal.dateByAddingComponents(hours24, saturdayNoon), utc(2015, 3, 8, 17));  // 13:00 EDT

  // A sum that no calendar can hold and a start that is not a number both have to give an empty
  // result instead of some date.
  DateComponents hugeYears;
  hugeYears.year = 1000000000000LL;
  EXPECT_FALSE(cal.dateByAddingComponents(hugeYears, saturdayNoon).has_value());
  EXPECT_FALSE(cal.dateByAddingComponents(oneDay, Date::fromTimeIntervalSince1970(
                                                      std::numeric_limits<double>::quiet_NaN()))
                   .has_value());
}

TEST(CalendarTest, DifferencesInComponents) {
  Calendar cal = gregorianIn(zone("Asia/Shanghai"));
  constexpr CalendarUnit kRefreshUnits =
      CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Hour | CalendarUnit::Minute;
  // The difference is counted from the largest unit down, each smaller unit taking what is left.
  // From 10 January to 19 February there is 1 month to 10 February, then 9 days. From 31 January
  // the month is held at 28 February, so 1 March is 1 day further. Going backwards makes the
  // fields negative: 12:00 to 10:45 is -1 hour and -15 minutes. The 30 seconds of the first row
  // show nowhere, because seconds are not asked for.
  struct Case {
    Date from, to;
    int64_t months, days, hours, minutes;
  } cases[] = {
      {utc(2015, 3, 7, 12), utc(2015, 3, 7, 12, 0, 30), 0, 0, 0, 0},
      {utc(2015, 3, 7, 12), utc(2015, 3, 7, 13, 30), 0, 0, 1, 30},
      {utc(2015, 3, 7, 12), utc(2015, 3, 10, 12), 0, 3, 0, 0},
      {utc(2015, 1, 10), utc(2015, 2, 19), 1, 9, 0, 0},
      {utc(2015, 2, 19), utc(2015, 1, 10), -1, -9, 0, 0},
      {utc(2015, 1, 31), utc(2015, 3, 1), 1, 1, 0, 0},
      {utc(2015, 3, 7, 12), utc(2015, 3, 7, 10, 45), 0, 0, -1, -15},
  };
  for (const auto& c : cases) {
    DateComponents d = cal.components(kRefreshUnits, c.from, c.to);
    EXPECT_EQ(d.month, c.months) << c.to.timeIntervalSince1970();
    EXPECT_EQ(d.day, c.days) << c.to.timeIntervalSince1970();
    EXPECT_EQ(d.hour, c.hours) << c.to.timeIntervalSince1970();
    EXPECT_EQ(d.minute, c.minutes) << c.to.timeIntervalSince1970();
    EXPECT_FALSE(DateComponents::isDefined(d.year));
  }

  // Fractions of a second do not turn a whole hour into 59:59.
  DateComponents exact = cal.components(
      CalendarUnit::Hour | CalendarUnit::Minute | CalendarUnit::Second | CalendarUnit::Nanosecond,
      Date::fromTimeIntervalSince1970(0.1), Date::fromTimeIntervalSince1970(3600.1));
  // Neither 0.1 nor 3600.1 is exact in binary, so their difference need not be exactly 3600. A
  // tiny shortfall, cut off unit by unit, would read as 0 hours, 59 minutes and 59 seconds.
  EXPECT_EQ(exact.hour, 1);
  EXPECT_EQ(exact.minute, 0);
  EXPECT_EQ(exact.second, 0);
  EXPECT_EQ(exact.nanosecond, 0);

  // With no larger unit in the mask, the whole day is counted in seconds.
  DateComponents seconds = cal.components(CalendarUnit::Second, utc(2015, 3, 7), utc(2015, 3, 8));
  EXPECT_EQ(seconds.second, 86400);
}

// ---------------------------------------------------------------------------------------
// Chinese calendar

TEST(CalendarTest, ChineseCalendarYearsMonthsAndLeapMonths) {
  auto chinese = Calendar::withIdentifier(CalendarIdentifier::Chinese);
  ASSERT_TRUE(chinese.has_value());
  // The zone decides on which day an instant falls, and so which Chinese date belongs to it.
  chinese->setTimeZone(zone("Asia/Shanghai"));
  EXPECT_EQ(chinese->identifier(), "chinese");
  // An era is a cycle of 60 years, and year counts within it. From era 76 year 38 to era 78 year
  // 32 is 2 * 60 - 6 = 114 years, the distance from 1901 to 2015.
  struct Case {
    int y, m, d;  // Gregorian, Shanghai
    int64_t era, year, month, day;
    bool leap;
  } cases[] = {
      {2015, 2, 19, 78, 32, 1, 1, false},    // new year
      {2015, 2, 18, 78, 31, 12, 30, false},  // the eve
      {2017, 6, 23, 78, 34, 5, 29, false},
      {2017, 7, 23, 78, 34, 6, 1, true},  // first day of the leap sixth month
      {2017, 8, 21, 78, 34, 6, 30, true},
      {1901, 2, 19, 76, 38, 1, 1, false},
  };
  constexpr CalendarUnit kUnits =
      CalendarUnit::Era | CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    Date noon = utc(c.y, c.m, c.d, 4);  // 12:00 in Shanghai
    // The result carries the leap flag as well as the four units, and the way back needs it.
    // Without the flag, the first day of the leap sixth month would build 24 June and not 23 July.
    DateComponents got = chinese->components(kUnits, noon);
    EXPECT_EQ(got.era, c.era);
    EXPECT_EQ(got.year, c.year);
    EXPECT_EQ(got.month, c.month);
    EXPECT_EQ(got.day, c.day);
    EXPECT_EQ(got.leapMonth, c.leap);
    // And back: midnight of that day in Shanghai.
    EXPECT_EQ(chinese->dateFromComponents(got), utc(c.y, c.m, c.d).byAddingTimeInterval(-8 * 3600));
  }

  // The regular sixth month of 2017 comes before the leap one.
  DateComponents regularSixth;
  // leapMonth is left unset, which selects the regular month. The expected 16:00 UTC is midnight
  // in Shanghai at the start of 24 June.
  regularSixth.era = 78;
  regularSixth.year = 34;
  regularSixth.month = 6;
  regularSixth.day = 1;
  EXPECT_EQ(chinese->dateFromComponents(regularSixth), utc(2017, 6, 23, 16));  // 24 June there

  // The leap month has 30 days, the month before it 29.
  EXPECT_EQ(chinese->rangeOfUnit(CalendarUnit::Day, CalendarUnit::Month, utc(2017, 7, 23, 4)),
            (CalendarRange{1, 30}));
  // 23 June is day 29 of the fifth month in the table above, so this is the length of the fifth
  // month.
  EXPECT_EQ(chinese->rangeOfUnit(CalendarUnit::Day, CalendarUnit::Month, utc(2017, 6, 23, 4)),
            (CalendarRange{1, 29}));

  // Gregorian components never carry the leap flag.
  EXPECT_FALSE(
      gregorianIn(TimeZone::utc()).components(CalendarUnit::Month, utc(2017, 7, 23)).leapMonth);
}

TEST(CalendarTest, OnlyGregorianAndChineseAreOffered) {
  // The identifier has to match in case as well: "gregorian" is offered, "Gregorian" below is not.
  EXPECT_EQ(Calendar::withIdentifier("gregorian")->identifier(), "gregorian");
  for (const char* other : {"hebrew", "buddhist", "", "Gregorian"}) {
    EXPECT_FALSE(Calendar::withIdentifier(other).has_value()) << other;
  }
}

// ---------------------------------------------------------------------------------------
// Ranges and the current calendar

TEST(CalendarTest, DaysInMonthAndYear) {
  Calendar cal = gregorianIn(TimeZone::utc());
  // A range holds the first value and how many there are, not the last value: hours are {0, 24}
  // for 0 to 23. 1900 has no 29 February because it divides by 100 but not by 400, while 2000
  // divides by both. August 2015 starts on a Saturday, so its first week holds one day and the
  // 30th and 31st reach a sixth week.
  struct Case {
    CalendarUnit smaller, larger;
    Date date;
    CalendarRange expected;
  } cases[] = {
      {CalendarUnit::Day, CalendarUnit::Month, utc(2015, 2, 10), {1, 28}},
      {CalendarUnit::Day, CalendarUnit::Month, utc(2016, 2, 10), {1, 29}},
      {CalendarUnit::Day, CalendarUnit::Month, utc(1900, 2, 10), {1, 28}},
      {CalendarUnit::Day, CalendarUnit::Month, utc(2000, 2, 10), {1, 29}},
      {CalendarUnit::Day, CalendarUnit::Month, utc(2015, 4, 30), {1, 30}},
      {CalendarUnit::Day, CalendarUnit::Year, utc(2016, 7, 1), {1, 366}},
      {CalendarUnit::Month, CalendarUnit::Year, utc(2016, 7, 1), {1, 12}},
      {CalendarUnit::Hour, CalendarUnit::Day, utc(2016, 7, 1), {0, 24}},
      {CalendarUnit::Weekday, CalendarUnit::WeekOfYear, utc(2016, 7, 1), {1, 7}},
      // March 2015 starts on a Sunday and spans five weeks; August 2015 six.
      {CalendarUnit::WeekOfMonth, CalendarUnit::Month, utc(2015, 3, 20), {1, 5}},
      {CalendarUnit::WeekOfMonth, CalendarUnit::Month, utc(2015, 8, 20), {1, 6}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cal.rangeOfUnit(c.smaller, c.larger, c.date), c.expected)
        << c.date.timeIntervalSince1970();
  }
  // The units are the wrong way round here, since a year does not fit in a day, and that gives no
  // range.
  EXPECT_FALSE(cal.rangeOfUnit(CalendarUnit::Year, CalendarUnit::Day, utc(2016, 7, 1)).has_value());
}

TEST(CalendarTest, StartsOfDaysWeeksMonthsAndHours) {
  Calendar sundayFirst = gregorianIn(TimeZone::utc());
  Calendar mondayFirst = gregorianIn(TimeZone::utc());
  // Set after the locale, whose own first weekday is Sunday. Valid values are 1 to 7, so the 9
  // below must leave this one in place.
  mondayFirst.setFirstWeekday(2);
  EXPECT_EQ(mondayFirst.firstWeekday(), 2);
  mondayFirst.setFirstWeekday(9);  // ignored
  EXPECT_EQ(mondayFirst.firstWeekday(), 2);
  Calendar shanghai = gregorianIn(zone("Asia/Shanghai"));
  Calendar kathmandu = gregorianIn(zone("Asia/Kathmandu"));  // UTC+05:45

  Date saturday = utc(2015, 3, 7, 12, 34, 56.25);
  // The case refers to its calendar and does not copy it, so the calendars must be named objects
  // that live as long as the table. Saturday 7 March belongs to the week from 1 March when weeks
  // start on Sunday and to the one from 2 March when they start on Monday. Sunday 1 March closes
  // the Monday week that began on 23 February. In Kathmandu 12:34:56 UTC is 18:19:56, and 18:00
  // there is 12:15 UTC.
  struct Case {
    const Calendar& cal;
    CalendarUnit unit;
    Date date;
    Date start;
    double duration;
  } cases[] = {
      {sundayFirst, CalendarUnit::Day, saturday, utc(2015, 3, 7), 86400},
      {sundayFirst, CalendarUnit::WeekOfYear, saturday, utc(2015, 3, 1), 7 * 86400},
      {mondayFirst, CalendarUnit::WeekOfMonth, saturday, utc(2015, 3, 2), 7 * 86400},
      {mondayFirst, CalendarUnit::WeekOfYear, utc(2015, 3, 1, 23), utc(2015, 2, 23), 7 * 86400},
      {sundayFirst, CalendarUnit::Month, utc(2015, 2, 10, 5), utc(2015, 2, 1), 28 * 86400},
      {sundayFirst, CalendarUnit::Year, saturday, utc(2015, 1, 1), 365 * 86400},
      {sundayFirst, CalendarUnit::Hour, saturday, utc(2015, 3, 7, 12), 3600},
      {sundayFirst, CalendarUnit::Minute, saturday, utc(2015, 3, 7, 12, 34), 60},
      {sundayFirst, CalendarUnit::Second, saturday, utc(2015, 3, 7, 12, 34, 56), 1},
      // Shanghai's 1 March starts at 16:00 UTC on 28 February.
      {shanghai, CalendarUnit::Day, utc(2015, 2, 28, 20), utc(2015, 2, 28, 16), 86400},
      {shanghai, CalendarUnit::Month, utc(2015, 2, 28, 20), utc(2015, 2, 28, 16), 31 * 86400},
      // Hours of Kathmandu begin at a quarter past the hour in UTC.
      {kathmandu, CalendarUnit::Hour, saturday, utc(2015, 3, 7, 12, 15), 3600},
  };
  for (const auto& c : cases) {
    auto range = c.cal.rangeOfUnit(c.unit, c.date);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->start, c.start)
        << c.cal.timeZone().name() << " unit " << static_cast<uint32_t>(c.unit);
    EXPECT_EQ(range->duration, c.duration) << static_cast<uint32_t>(c.unit);
  }
  // No start and length are given for an era, so the result is empty.
  EXPECT_FALSE(sundayFirst.rangeOfUnit(CalendarUnit::Era, saturday).has_value());
  EXPECT_EQ(shanghai.startOfDay(utc(2015, 2, 28, 20)), utc(2015, 2, 28, 16));
}

TEST(CalendarTest, DayStartsWhenItsFirstHourExists) {
  // Sao Paulo jumped from 00:00 to 01:00 on 4 November 2018: that day began at 01:00 local
  // (03:00 UTC) and lasted 23 hours.
  Calendar cal = gregorianIn(zone("America/Sao_Paulo"));
  // Clocks are 2 hours behind UTC after the jump, so 14:00 UTC is noon.
  Date noon = utc(2018, 11, 4, 14);
  EXPECT_EQ(cal.startOfDay(noon), utc(2018, 11, 4, 3));
  auto day = cal.rangeOfUnit(CalendarUnit::Day, noon);
  ASSERT_TRUE(day.has_value());
  // The day runs from 03:00 UTC to the next midnight, 02:00 UTC on 5 November, because the offset
  // shrinks from 3 hours to 2 on the way.
  EXPECT_EQ(day->duration, 23 * 3600);
  // Hour 0 is asked for but does not exist on that day, so the first moment that does is returned,
  // the same one startOfDay gives.
  EXPECT_EQ(cal.dateFromComponents(ymd(2018, 11, 4, 0)), utc(2018, 11, 4, 3));

  // New York's 8 March 2015 lasted 23 hours, its 1 November 25.
  Calendar ny = gregorianIn(zone("America/New_York"));
  EXPECT_EQ(ny.rangeOfUnit(CalendarUnit::Day, utc(2015, 3, 8, 17))->duration, 23 * 3600);
  EXPECT_EQ(ny.rangeOfUnit(CalendarUnit::Day, utc(2015, 11, 1, 17))->duration, 25 * 3600);
  // 01:30 on 1 November happened twice; it means the first time (EDT).
  EXPECT_EQ(ny.dateFromComponents([] {
    // ymd() takes no minute, so the lambda adds it. In EDT, 01:30 is 05:30 UTC; the second 01:30,
    // in EST, would be 06:30 UTC.
    DateComponents c = ymd(2015, 11, 1, 1);
    c.minute = 30;
    return c;
  }()),
            utc(2015, 11, 1, 5, 30));
}

TEST(CalendarTest, CurrentCalendarFollowsTheInstalledZoneAndLocale) {
  ScopedDefaultTimeZone zoneScope(zone("Asia/Shanghai"));
  ScopedCurrentLocale localeScope(Locale("de_DE"));
  // No calendar is installed, so this one is put together from the scoped zone and locale. German
  // weeks start on Monday, hence the 2 below, and 12:00 UTC reads as 20 in Shanghai.
  Calendar cal = Calendar::current();
  EXPECT_EQ(cal.identifier(), "gregorian");
  EXPECT_EQ(cal.timeZone().name(), "Asia/Shanghai");
  EXPECT_EQ(cal.locale().identifier(), "de_DE");
  EXPECT_EQ(cal.firstWeekday(), 2);
  EXPECT_EQ(cal.components(CalendarUnit::Hour, utc(2015, 3, 7, 12)).hour, 20);

  Calendar utcCalendar = gregorianIn(TimeZone::utc());
  // An installed calendar goes before the scoped zone and locale. It has no scoped object to
  // remove it, so the call with nullopt below is needed, or it would stay in force for later
  // tests.
  Calendar::setCurrent(utcCalendar);
  EXPECT_EQ(Calendar::current().timeZone().name(), "UTC");
  Calendar::setCurrent(std::nullopt);
  EXPECT_EQ(Calendar::current().timeZone().name(), "Asia/Shanghai");

  // Copies are independent.
  Calendar copy = cal;
  // Changing the copy's zone must not reach cal: the same instant reads as 12 in the copy and
  // still as 20 in the calendar it came from.
  copy.setTimeZone(TimeZone::utc());
  EXPECT_EQ(copy.components(CalendarUnit::Hour, utc(2015, 3, 7, 12)).hour, 12);
  EXPECT_EQ(cal.components(CalendarUnit::Hour, utc(2015, 3, 7, 12)).hour, 20);
}

}  // namespace
}  // namespace qimu
