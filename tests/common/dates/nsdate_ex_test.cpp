// Components, arithmetic, bounds, relative texts, China time, calendar constructions and expiry
// of the date helpers, in a fixed clock, zone and locale.
#include "common/dates/nsdate_ex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/dates/nsdate_number.h"
#include "common/app/utility.h"
#include "common/dates/nsdate_ex_test_support.h"
#include "platform/foundation/app_context.h"
#include "platform/ui/ui_device.h"

namespace qimu {
namespace {

using testing_dates::DateWorld;
using testing_dates::kChina;
using testing_dates::kNewYork;
using testing_dates::kUTC;
using testing_dates::utc;

// ---- Components: one instant split in three zones ----

struct SplitCase {
  const char* zone;
  unsigned year, month, day, hour, minute, second;
  int weekday;
  // Year, month and day as text, with month and day filled to two digits.
  const char* yearMonthDay;
};

// New York is still on winter time at this instant, five hours behind UTC, so 20:30 reads 15:30.
// China is eight hours ahead and reads 4:30 on the next day, which changes the day and the weekday
// as well.
TEST(NSDateEXComponents, OneInstantSplitsByTheDeviceZone) {
  // 2015-03-07 20:30:45 UTC, a Saturday; already Sunday morning in China.
  const Date instant = utc(1425760245);
  const SplitCase cases[] = {
      {kUTC, 2015, 3, 7, 20, 30, 45, 6, "20150307"},
      {kChina, 2015, 3, 8, 4, 30, 45, 7, "20150308"},
      {kNewYork, 2015, 3, 7, 15, 30, 45, 6, "20150307"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    DateWorld world(c.zone);
    EXPECT_EQ(getYear(instant), c.year);
    EXPECT_EQ(getMonth(instant), c.month);
    EXPECT_EQ(getDay(instant), c.day);
    EXPECT_EQ(getHour(instant), c.hour);
    EXPECT_EQ(getMinute(instant), c.minute);
    EXPECT_EQ(getSecond(instant), c.second);
    EXPECT_EQ(weekday(instant), c.weekday);
    EXPECT_EQ(getFormatYearMonthDay(instant), c.yearMonthDay);
    // The Gregorian twins agree while the current calendar is the Gregorian one.
    EXPECT_EQ(year(instant), c.year);
    EXPECT_EQ(month(instant), c.month);
    EXPECT_EQ(day(instant), c.day);
    EXPECT_EQ(hour(instant), c.hour);
    EXPECT_EQ(minute(instant), c.minute);
    EXPECT_EQ(second(instant), c.second);
    // The receiver of the two-date forms plays no part.
    EXPECT_EQ(getHour(Date(), instant), c.hour);
    EXPECT_EQ(getMinute(utc(1e9), instant), c.minute);
  }
}

TEST(NSDateEXComponents, WeekdayRunsMondayOneToSundaySeven) {
  DateWorld world(kNewYork);
  struct {
    int day;
    int expected;
  } const cases[] = {
      {8, 7} /* Sunday */, {9, 1} /* Monday */, {7, 6} /* Saturday */, {4, 3} /* Wednesday */};
  for (const auto& c : cases) {
    // One second before midnight in New York is already the next day in UTC, so a weekday computed
    // in the wrong zone would be one too high.
    EXPECT_EQ(weekday(world.local(2015, 3, c.day, 23, 59, 59)), c.expected) << c.day;
  }
}

TEST(NSDateEXComponents, DateBeyondTheCalendarGivesZeros) {
  DateWorld world(kUTC);
  // An infinite time has no calendar parts. Functions that return numbers answer zero, and those
  // that return a date answer nothing. Since weekdays run from 1 to 7, a weekday of 0 cannot be
  // mistaken for a real one.
  const Date far = utc(std::numeric_limits<double>::infinity());
  EXPECT_EQ(getYear(far), 0u);
  EXPECT_EQ(weekday(far), 0);
  // A year of 0 takes one digit and the month and day two each, which makes five zeros.
  EXPECT_EQ(getFormatYearMonthDay(far), "00000");
  EXPECT_FALSE(beginningOfDay(far).has_value());
  EXPECT_EQ(getWeekOfYear(far), 0);
}

TEST(NSDateEXComponents, EXFollowsTheUsersCalendarAndNumberTheGregorian) {
  DateWorld world(kChina);
  // The current calendar outlives the test, so it is put back by a destructor, which runs however
  // the test ends. Left in place, the Chinese calendar would change the results of later tests.
  struct RestoreCalendar {
    ~RestoreCalendar() { Calendar::setCurrent(std::nullopt); }
  } restore;
  Calendar::setCurrent(Calendar::withIdentifier(CalendarIdentifier::Chinese));
  world.setNow(world.local(2015, 3, 7, 15));

  const Date newYear = world.local(2015, 2, 19, 10);  // first day of the first Chinese month
  // Chinese years are counted within a cycle of sixty. The current one began in 1984, so 2015 is
  // year 2015 - 1984 + 1 = 32.
  EXPECT_EQ(getYear(newYear), 32u);
  EXPECT_EQ(getMonth(newYear), 1u);
  EXPECT_EQ(getDay(newYear), 1u);
  EXPECT_EQ(year(newYear), 2015u);
  EXPECT_EQ(month(newYear), 2u);
  EXPECT_EQ(day(newYear), 19u);
  // A Chinese month on, against a Gregorian one.
  EXPECT_EQ(dateafterMonth(newYear, 1), world.local(2015, 3, 20, 10));
  // The Chinese month that starts on 19 February has 29 days and leads to 20 March, while the
  // Gregorian step keeps the day number and leads to 19 March.
  EXPECT_EQ(addTimeIntervalOfMonth(newYear, 1), world.local(2015, 3, 19, 10));
  EXPECT_EQ(beginningOfMonth(world.local(2015, 3, 7, 10)), newYear);
  // Today's midnight is found in the user's calendar too.
  EXPECT_EQ(stringForDisplayFromDate(world.local(2015, 3, 7, 9)), "9:00 AM");
  EXPECT_EQ(stringForDisplayFromDate(world.local(2015, 3, 4, 14)), "Wednesday");
  // The Gregorian year is the same as today's, but the Chinese year changed on 19 February. The
  // date therefore counts as last year's and is shown with its year.
  EXPECT_EQ(stringForDisplayFromDate(world.local(2015, 2, 18, 14)), "Feb 18, 2015");  // year 31
}

// ---- Arithmetic ----

TEST(NSDateEXArithmetic, CalendarDaysKeepTheWallClockWhileFixedSpansDoNot) {
  // New York moves to daylight saving time on 8 March 2015 at 02:00.
  DateWorld world(kNewYork);
  const Date saturdayNoon = world.local(2015, 3, 7, 12);
  EXPECT_EQ(dateAfterDay(saturdayNoon, 1), world.local(2015, 3, 8, 12));
  EXPECT_EQ(addTimeIntervalOfDay(saturdayNoon, 1), world.local(2015, 3, 8, 12));
  EXPECT_EQ(addDays(saturdayNoon, 2), world.local(2015, 3, 9, 12));
  EXPECT_EQ(dateAfterDay(world.local(2015, 3, 9, 12), -2), saturdayNoon);
  // daySetOffAt adds spans of 24 hours. 8 March has only 23, so noon plus one span is 13:00, where
  // the calendar steps above stay at noon.
  EXPECT_EQ(daySetOffAt(saturdayNoon, 1), world.local(2015, 3, 8, 13));
  // No clock change lies between these two days, so the fixed span also lands on noon.
  EXPECT_EQ(daySetOffAt(saturdayNoon, -2), world.local(2015, 3, 5, 12));
  // Going back 24 hours over the short day lands on 11:00, not noon.
  EXPECT_EQ(beforeOfDay(world.local(2015, 3, 8, 12)), world.local(2015, 3, 7, 11));
  // An hour step is elapsed time: the clock jumps from 2:00 to 3:00, so one hour after 1:30 is
  // 3:30.
  EXPECT_EQ(addTimeIntervalOfHour(world.local(2015, 3, 8, 1, 30), 1),
            world.local(2015, 3, 8, 3, 30));
  EXPECT_EQ(addTimeIntervalOfHour(world.local(2015, 3, 8, 1, 30), -26),
            world.local(2015, 3, 6, 23, 30));
}

// Three behaviours are told apart here. addTimeIntervalOfMonth and addTimeIntervalOfYear drop the
// seconds and roll an impossible day over, so 31 January plus one month is "31 February", which
// becomes 3 March. addMonths and addYears also drop the time of day. dateafterMonth keeps the
// whole time and clamps to the last day of the month, 28 February.
TEST(NSDateEXArithmetic, MonthAndYearSteps) {
  DateWorld world(kChina);
  // The 33 seconds are there to show which functions keep them. The month makes the wrap easy to
  // trace: 11 - 11 is month 0, December of the year before, and 11 + 14 is month 25, January two
  // years on.
  const Date nov15 = world.local(2015, 11, 15, 10, 20, 33);
  struct Case {
    const char* what;
    // The results are computed while the table is being built, so the world must be declared
    // before it.
    std::optional<Date> got;
    Date expected;
  } const cases[] = {
      {"month +3 wraps the year", addTimeIntervalOfMonth(nov15, 3),
       world.local(2016, 2, 15, 10, 20)},
      {"month -11 is month 0", addTimeIntervalOfMonth(nov15, -11),
       world.local(2014, 12, 15, 10, 20)},
      {"month -12", addTimeIntervalOfMonth(nov15, -12), world.local(2014, 11, 15, 10, 20)},
      {"month +14 wraps twice", addTimeIntervalOfMonth(nov15, 14),
       world.local(2017, 1, 15, 10, 20)},
      {"month +0 drops seconds", addTimeIntervalOfMonth(nov15, 0),
       world.local(2015, 11, 15, 10, 20)},
      {"31 Jan +1 overflows February", addTimeIntervalOfMonth(world.local(2015, 1, 31, 9), 1),
       world.local(2015, 3, 3, 9)},
      {"addMonths at midnight", addMonths(nov15, 3), world.local(2016, 2, 15)},
      {"addMonths -23", addMonths(nov15, -23), world.local(2013, 12, 15)},
      {"current calendar clamps to February's end", dateafterMonth(world.local(2015, 1, 31, 9), 1),
       world.local(2015, 2, 28, 9)},
      {"dateafterMonth back", dateafterMonth(nov15, -13), world.local(2014, 10, 15, 10, 20, 33)},
      {"year +1 from 29 February", addTimeIntervalOfYear(world.local(2016, 2, 29, 10, 20, 33), 1),
       world.local(2017, 3, 1, 10, 20)},
      {"year -4 keeps 29 February", addTimeIntervalOfYear(world.local(2016, 2, 29, 10, 20, 33), -4),
       world.local(2012, 2, 29, 10, 20)},
      {"addYears at midnight", addYears(nov15, 2), world.local(2017, 11, 15)},
  };
  for (const auto& c : cases) {
    // The value is dereferenced on the next line, so a missing one has to end the test here.
    ASSERT_TRUE(c.got.has_value()) << c.what;
    EXPECT_EQ(*c.got, c.expected) << c.what << ": got " << stringFromDate(*c.got);
  }
}

// Runs a new process (a fresh application context) on a device of the given system version,
// in the zone, locale and clock of the test.
class SystemVersionScope {
 public:
  // The initializers read the zone, locale and clock that are in force before run_ opens the new
  // context. The body then sets the same three inside that context, followed by the device with
  // the requested version.
  explicit SystemVersionScope(const char* version)
      : zone_(TimeZone::local()), locale_(Locale::current()), clock_(Clock::currentShared()) {
    TimeZone::setDefault(zone_);
    Locale::setCurrent(locale_);
    Clock::setCurrent(clock_);
    DeviceProfile profile;
    profile.systemVersion = version;
    UIDevice::setCurrent(profile);
  }

 private:
  TimeZone zone_;
  Locale locale_;
  // Holds the test's own clock object, not a copy, so the time inside the scope is the time the
  // test has set.
  std::shared_ptr<Clock> clock_;
  // Must stay the last member. Members are built in the order of their declaration, so a context
  // opened earlier would be the one the saved values are read from. It is also the first to be
  // destroyed, which ends the context while the saved values still exist.
  AppContext run_;
};

TEST(NSDateEXArithmetic, SecondsAreWholeBeforeSystemFour) {
  DateWorld world(kNewYork);
  // Thirty seconds before New York's clock jumps from 2:00 to 3:00, so that the sixty-second step
  // below crosses the change.
  const Date start = world.local(2015, 3, 8, 1, 59, 30);
  struct {
    const char* version;
    // Before version 4.0 the fraction is cut off towards zero: 90.75 counts as 90, -90.75 as -90
    // and not -91, and -0.5 as no step at all. From 4.0 on the fraction is kept.
    double seconds;
    Date expected;
  } const cases[] = {
      {"8.3", 90.75, start.byAddingTimeInterval(90.75)},
      {"4.0", -0.5, start.byAddingTimeInterval(-0.5)},
      {"3.1.3", 90.75, start.byAddingTimeInterval(90)},
      {"3.1.3", -0.5, start},
      {"3.1.3", -90.75, start.byAddingTimeInterval(-90)},
  };
  for (const auto& c : cases) {
    // A new scope for each row gives each version its own context, which ends before the next one
    // starts.
    SystemVersionScope system(c.version);
    EXPECT_EQ(addTimeIntervalOfSecondes(start, c.seconds), c.expected)
        << c.version << " + " << c.seconds;
  }
  // Elapsed seconds on both roads, also across the change to summer time.
  for (const char* version : {"8.3", "3.1.3"}) {
    SystemVersionScope system(version);
    EXPECT_EQ(addTimeIntervalOfSecondes(start, 60), world.local(2015, 3, 8, 3, 0, 30)) << version;
    EXPECT_FALSE(addTimeIntervalOfSecondes(start, std::nan("")).has_value()) << version;
    EXPECT_FALSE(addTimeIntervalOfSecondes(start, INFINITY).has_value()) << version;
  }
  // The calendar's road refuses a span beyond its reach.
  SystemVersionScope system("3.1.3");
  // 1e300 is finite, so a check for infinity or NaN does not stop it, but it is far too large for
  // a 64-bit whole number and must be refused before any conversion.
  EXPECT_FALSE(addTimeIntervalOfSecondes(start, 1e300).has_value());
}

// Adding a step near the ends of the 64-bit range to a year, month or day would overflow, which is
// undefined for signed numbers, so each function has to refuse it beforehand. Four billion fits in
// 64 bits but not in 32, so it would reveal a step that is silently narrowed on the way.
TEST(NSDateEXArithmetic, StepsBeyondReachAnswerNothing) {
  DateWorld world(kUTC);
  const Date date = world.local(2015, 3, 7);
  // The largest step doubles as the calendar's "unset" marker: it must not read as no step.
  for (int64_t huge : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max() - 1,
                       std::numeric_limits<int64_t>::min(), int64_t{4'000'000'000}}) {
    SCOPED_TRACE(huge);
    EXPECT_FALSE(dateAfterDay(date, huge).has_value());
    EXPECT_FALSE(dateafterMonth(date, huge).has_value());
    EXPECT_FALSE(addTimeIntervalOfDay(date, huge).has_value());
    EXPECT_FALSE(addTimeIntervalOfYear(date, huge).has_value());
    EXPECT_FALSE(addTimeIntervalOfMonth(date, huge).has_value());
    EXPECT_FALSE(addYears(date, huge).has_value());
    EXPECT_FALSE(addMonths(date, huge).has_value());
    EXPECT_FALSE(addDays(date, huge).has_value());
  }
}

// ---- Bounds ----

TEST(NSDateEXBounds, DayWeekAndMonthBoundsKeepOrDropTheTimeOfDay) {
  for (const char* zone : {kUTC, kChina, kNewYork}) {
    SCOPED_TRACE(zone);
    DateWorld world(zone);
    // The odd time of day shows which bounds keep it. The beginning of a day or week is midnight,
    // while the end of a week and both bounds of a month stay at 10:20:30.
    const Date wednesday = world.local(2015, 3, 4, 10, 20, 30);
    EXPECT_EQ(beginningOfDay(wednesday), world.local(2015, 3, 4));
    EXPECT_EQ(beginningOfWeek(wednesday), world.local(2015, 3, 1));  // US weeks start on Sunday
    EXPECT_EQ(endOfWeek(wednesday), world.local(2015, 3, 7, 10, 20, 30));
    EXPECT_EQ(beginningOfMonth(wednesday), world.local(2015, 3, 1, 10, 20, 30));
    EXPECT_EQ(endOfMonth(wednesday), world.local(2015, 3, 31, 10, 20, 30));
    // After New York's change to summer time the wall-clock time is still kept.
    EXPECT_EQ(beginningOfMonth(world.local(2015, 3, 20, 10)), world.local(2015, 3, 1, 10));
    // The last day has to follow the leap year: 29 February in 2016.
    EXPECT_EQ(endOfMonth(world.local(2016, 2, 10, 8)), world.local(2016, 2, 29, 8));
    const Date sunday = world.local(2015, 3, 8, 18);
    // A Sunday is the first day of its own week here, so its beginning is the same day and its end
    // lies six days later, not the day before.
    EXPECT_EQ(beginningOfWeek(sunday), world.local(2015, 3, 8));
    EXPECT_EQ(endOfWeek(sunday), world.local(2015, 3, 14, 18));
  }
}

TEST(NSDateEXBounds, WeekStartsOnTheLocalesFirstWeekdayButEndsOnSaturday) {
  // The German locale moves the first weekday to Monday. The beginning of a week follows that
  // setting and the end does not.
  DateWorld world(kUTC, "de_DE");
  const Date wednesday = world.local(2015, 3, 4, 10);
  EXPECT_EQ(beginningOfWeek(wednesday), world.local(2015, 3, 2));  // Monday
  EXPECT_EQ(endOfWeek(wednesday), world.local(2015, 3, 7, 10));
  // A German Sunday ends its week; its Saturday is still the one that follows.
  EXPECT_EQ(beginningOfWeek(world.local(2015, 3, 8, 10)), world.local(2015, 3, 2));
  // For a Sunday the two bounds therefore lie twelve days apart, 2 and 14 March, and do not
  // enclose a single week.
  EXPECT_EQ(endOfWeek(world.local(2015, 3, 8, 10)), world.local(2015, 3, 14, 10));
}

TEST(NSDateEXBounds, WeekOfYearCountsSaturdaysBackToTheYearsStart) {
  DateWorld world(kNewYork);
  struct {
    int y, m, d;
    // The result is the number of Saturdays from the start of the year up to the one that closes
    // the date's week. For 4 March that is 7 March, day 66 of the year: (66 - 3) / 7 + 1 = 10, as
    // the first Saturday is day 3. 2015 has 52 Saturdays, and the one on 2 January 2016 makes 53
    // for 31 December.
    int expected;
  } const cases[] = {
      {2015, 1, 1, 1},     // Thursday; its Saturday is 3 January
      {2015, 1, 3, 1},     // that Saturday
      {2015, 1, 4, 2},     // the next Sunday
      {2015, 3, 4, 10},    // Saturday 7 March is the 10th
      {2015, 12, 31, 53},  // its Saturday lies in 2016, stepping back still counts 2015's weeks
      {2016, 1, 1, 1},     // Friday; Saturday 2 January
      {2016, 1, 3, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getWeekOfYear(world.local(c.y, c.m, c.d, 12)), c.expected)
        << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(NSDateEXBounds, WeeksTouchedByAMonth) {
  DateWorld world(kUTC);
  struct {
    int y, m;
    // Weeks run from Sunday to Saturday and partial ones count. May 2015 starts on a Friday, five
    // days into its week, so 5 + 31 = 36 days need six rows. February 2015 starts on a Sunday and
    // fills exactly four.
    int expected;
  } const cases[] = {
      {2015, 2, 4},  // Sunday 1 to Saturday 28
      {2015, 3, 5},  // Sunday 1 to Tuesday 31
      {2015, 5, 6},  // Friday 1 to Sunday 31
      {2015, 6, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getWeekNumOfMonth(world.local(c.y, c.m, 15, 9)), c.expected) << c.y << "-" << c.m;
  }
}

// ---- Relative texts ----

TEST(NSDateEXRelative, DaysAgoTextsInThreeZones) {
  for (const char* zone : {kUTC, kChina, kNewYork}) {
    SCOPED_TRACE(zone);
    DateWorld world(zone);
    // The time of day matters: at 15:00, an earlier date counts one plain day fewer when its own
    // time is later than that.
    world.setNow(world.local(2015, 3, 7, 15));
    struct {
      Date date;
      // Counted from the midnight that begins the given date. For 4 March at 18:00 that is three
      // days and fifteen hours, hence "3 days ago".
      const char* againstMidnight;  // stringDaysAgo
      // Counted from the date itself. The same 4 March at 18:00 is only two days and 21 hours
      // back, and the part of a day is cut off.
      const char* plain;            // whole days to now
    } const cases[] = {
        {world.local(2015, 3, 7, 9), "Today", "Today"},
        {world.local(2015, 3, 7, 0), "Today", "Today"},
        {world.local(2015, 3, 6, 23, 59), "Yesterday", "Today"},
        {world.local(2015, 3, 6, 0, 0), "Yesterday", "Yesterday"},
        {world.local(2015, 3, 4, 18), "3 days ago", "2 days ago"},
        {world.local(2015, 3, 4, 9), "3 days ago", "3 days ago"},
        {world.local(2015, 2, 5, 15), "30 days ago", "30 days ago"},
        // Later today's midnight is less than a day ahead: truncation makes it today.
        {world.local(2015, 3, 8, 10), "Today", "Today"},
        {world.local(2015, 3, 9, 10), "-1 days ago", "-1 days ago"},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(stringDaysAgo(c.date), c.againstMidnight) << stringFromDate(c.date);
      // stringDaysAgo must match the form with the flag set, so one expected text serves for both.
      EXPECT_EQ(stringDaysAgoAgainstMidnight(c.date, true), c.againstMidnight);
      EXPECT_EQ(stringDaysAgoAgainstMidnight(c.date, false), c.plain) << stringFromDate(c.date);
    }
  }
}

TEST(NSDateEXRelative, DaysAgoAcrossTheChangeToSummerTime) {
  DateWorld world(kNewYork);
  world.setNow(world.local(2015, 3, 9, 15));
  // From midnight on 6 March to now is three days and fourteen hours, because the change took one
  // hour away. Cutting off the part of a day still leaves three.
  EXPECT_EQ(daysAgoAgainstMidnight(world.local(2015, 3, 6, 10)), 3);
  EXPECT_EQ(daysAgo(world.local(2015, 3, 8, 15)), 1);
  // Future dates count as negative days.
  EXPECT_EQ(daysAgo(world.local(2015, 3, 12, 15)), -3);
}

// The rows follow the order of the choice: later than today's midnight gives the time, less than
// seven days ago the weekday, the same year the month and day, and anything older adds the year.
// Both limits are strict, so midnight itself already gives the weekday and exactly seven days ago
// gives the date.
TEST(NSDateEXRelative, ListDisplayTextByRow) {
  DateWorld world(kNewYork);
  world.setNow(world.local(2015, 3, 7, 15));  // a Saturday
  struct {
    Date date;
    const char* plain;
    // The prefix is "at" before a time and "on" before a weekday or a date.
    const char* prefixed;
  } const cases[] = {
      {world.local(2015, 3, 7, 14), "2:00 PM", "at 2:00 PM"},
      {world.local(2015, 3, 7, 0, 0, 1), "12:00 AM", "at 12:00 AM"},
      {world.local(2015, 3, 8, 9, 5), "9:05 AM", "at 9:05 AM"},  // after midnight: time only
      {world.local(2015, 3, 7, 0, 0, 0), "Saturday", "on Saturday"},
      {world.local(2015, 3, 4, 14), "Wednesday", "on Wednesday"},
      {world.local(2015, 2, 28, 15, 0, 1), "Saturday", "on Saturday"},
      {world.local(2015, 2, 28, 15), "Feb 28", "on Feb 28"},  // exactly 7 days ago
      {world.local(2015, 2, 15, 14), "Feb 15", "on Feb 15"},
      {world.local(2015, 1, 1, 0), "Jan 1", "on Jan 1"},
      {world.local(2014, 12, 25, 8), "Dec 25, 2014", "on Dec 25, 2014"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stringForDisplayFromDate(c.date), c.plain) << stringFromDate(c.date);
    // Leaving out the flag must mean the same as passing false.
    EXPECT_EQ(stringForDisplayFromDate(c.date, false), c.plain);
    EXPECT_EQ(stringForDisplayFromDate(c.date, true), c.prefixed);
  }
}

TEST(NSDateEXRelative, ListDisplayTextUsesTheLocalesNames) {
  DateWorld world(kChina, "zh_CN");
  world.setNow(world.local(2015, 3, 7, 15));
  EXPECT_EQ(stringForDisplayFromDate(world.local(2015, 3, 4, 14)), "星期三");
  // Only the weekday comes from the locale. The prefix stays English.
  EXPECT_EQ(stringForDisplayFromDate(world.local(2015, 3, 4, 14), true), "on 星期三");
}

// ---- China time ----

TEST(NSDateEXChinaTime, LocalClockShiftedToChina) {
  struct Case {
    const char* zone;
    const char* chinaDay;
    const char* full0;
    const char* fullMinus1;
    // Here the New York row shows an extra hour. The shift to China is fixed at 13 hours, and five
    // more make 18 hours after noon. That would be 6:00, but the clock jumps forward during the
    // night, so the text reads 7:00.
    const char* full5;
  } const cases[] = {
      // One hour ahead of UTC in winter: noon there is 19:00 in China.
      {"Europe/Berlin", "2015年3月7日", "2015年3月7日 19:00", "2015年3月7日 18:00",
       "2015年3月8日 0:00"},
      {kUTC, "2015年3月7日", "2015年3月7日 20:00", "2015年3月7日 19:00", "2015年3月8日 1:00"},
      {kChina, "2015年3月7日", "2015年3月7日 12:00", "2015年3月7日 11:00", "2015年3月7日 17:00"},
      // The shift uses today's offset: five hours on, New York has moved to summer time.
      {kNewYork, "2015年3月8日", "2015年3月8日 1:00", "2015年3月8日 0:00", "2015年3月8日 7:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    DateWorld world(c.zone);
    world.setNow(world.local(2015, 3, 7, 12));
    EXPECT_EQ(localStringToChinaDate(), c.chinaDay);
    EXPECT_EQ(localFullStringToChinaDate(0), c.full0);
    EXPECT_EQ(localFullStringToChinaDate(-1), c.fullMinus1);
    EXPECT_EQ(localFullStringToChinaDate(5), c.full5);
  }
  DateWorld world("Europe/Berlin");
  world.setNow(world.local(2015, 3, 7, 12));
  // The result is a shifted date, not the current instant: read in local time, it shows China's
  // clock. In Berlin the shift is 8 - 1 = 7 hours, and 12 + 7 = 19. Formatting it with China's
  // zone would shift it twice.
  EXPECT_EQ(getHour(localToChinaDate()), 19u);
  // The same method towards UTC: Berlin's noon minus one hour.
  EXPECT_EQ(getHour(GMTNow()), 11u);
}

TEST(NSDateEXChinaTime, GMTShiftsUseTheOffsetAtTheDate) {
  DateWorld world(kNewYork);
  const Date winter = utc(1420113600);  // 2015-01-01 12:00 UTC
  const Date summer = utc(1435752000);  // 2015-07-01 12:00 UTC
  // New York is five hours behind UTC in winter and four in summer. The offset must be the one
  // valid at the given date, not at the current time.
  EXPECT_EQ(localDateFromGMTDate(winter).timeIntervalSinceDate(winter), -5 * 3600);
  EXPECT_EQ(localDateFromGMTDate(summer).timeIntervalSinceDate(summer), -4 * 3600);
  EXPECT_EQ(localDateToGMTDate(winter).timeIntervalSinceDate(winter), 5 * 3600);
  EXPECT_EQ(localDateToGMTDate(summer).timeIntervalSinceDate(summer), 4 * 3600);
  // Moves the clock to summer, so the functions that read it must now use the four-hour offset.
  // Local time is then 8:00, which gives 12:00 for UTC and 20:00 for China.
  world.setNow(summer);
  EXPECT_EQ(GMTNow().timeIntervalSinceDate(summer), 4 * 3600);
  EXPECT_EQ(getHour(GMTNow()), 12u);  // read in local time: the UTC clock
  EXPECT_EQ(getHour(localToChinaDate()), 20u);
}

// ---- Calendar constructions ----

TEST(NSDateEXConstructions, LeapYearsAndMonthLengths) {
  struct {
    unsigned year;
    // Years divisible by 100 are leap years only if 400 divides them as well: 1900 and 2100 are
    // not, 2000 is. Year 0 passes the same test.
    bool leap;
  } const years[] = {{1900, false}, {2000, true},  {2016, true},
                     {2015, false}, {2100, false}, {0, true}};
  for (const auto& y : years) EXPECT_EQ(isLeapYear(y.year), y.leap) << y.year;

  struct {
    // Month numbers outside 1 to 12 are not refused but count 31 days, as the rows for 0, 13 and
    // 99 show.
    unsigned month, year, days;
  } const months[] = {{2, 1900, 28}, {2, 2000, 29},  {2, 2016, 29}, {2, 2015, 28},  {1, 2015, 31},
                      {4, 2015, 30}, {6, 2015, 30},  {9, 2015, 30}, {11, 2015, 30}, {12, 2015, 31},
                      {0, 2015, 31}, {13, 2015, 31}, {99, 2016, 31}};
  for (const auto& m : months) {
    EXPECT_EQ(getDayCountOfaMonth(m.month, m.year), m.days) << m.month << "/" << m.year;
  }
}

TEST(NSDateEXConstructions, DateFromYearSetsOnlyTheNonZeroParts) {
  DateWorld world(kChina);
  // A zero part is left unset, so the month and day fall back to 1. It is not read as month 0,
  // which would lead into the year before.
  EXPECT_EQ(DateFromYear(2015, 0, 0, 0, 0), world.local(2015, 1, 1));
  // There is no hour among the arguments: the last two are minutes and seconds, so 30 and 15 give
  // 0:30:15.
  EXPECT_EQ(DateFromYear(2015, 3, 7, 30, 15), world.local(2015, 3, 7, 0, 30, 15));
  EXPECT_EQ(DateFromYear(2015, 3, 7), world.local(2015, 3, 7));
  EXPECT_EQ(DateFromYear(2015, 0, 7), world.local(2015, 1, 7));
  // February 2016 has 29 days, so the 30th becomes 1 March.
  EXPECT_EQ(DateFromYear(2016, 2, 30), world.local(2016, 3, 1));  // rolls over
  EXPECT_EQ(DateFromYear(2015, 13, 1), world.local(2016, 1, 1));
}

TEST(NSDateEXConstructions, ConvertsDaysBetweenGregorianAndChinese) {
  DateWorld world(kChina);  // today (2026) lies in the Chinese cycle of 1984-2043
  struct Case {
    const char* what;
    const char* from;
    // A Chinese year is only its place in the sixty-year cycle, so 32 alone does not name one
    // year. Within the cycle of today it is 1984 + 31 = 2015, and 43 is 1984 + 42 = 2026.
    unsigned y, m, d;
    const char* to;
    // The parts carry no mark for a leap month. Both the sixth month and the leap sixth month of
    // 2017 read as 6, so these numbers alone do not always lead back to the same day.
    unsigned toY, toM, toD;
    Date day;
  } const cases[] = {
      {"new year 2015", "gregorian", 2015, 2, 19, "chinese", 32, 1, 1, world.local(2015, 2, 19)},
      // 23 July 2017 opens the leap sixth month; the result stays on that day.
      {"leap month", "gregorian", 2017, 7, 23, "chinese", 34, 6, 1, world.local(2017, 7, 23)},
      {"last day of a year", "gregorian", 2015, 2, 18, "chinese", 31, 12, 30,
       world.local(2015, 2, 18)},
      {"back to Gregorian", "chinese", 32, 1, 1, "gregorian", 2015, 2, 19,
       world.local(2015, 2, 19)},
      {"this year's new year", "chinese", 43, 1, 1, "gregorian", 2026, 2, 17,
       world.local(2026, 2, 17)},
      {"Gregorian to itself", "gregorian", 2015, 3, 7, "gregorian", 2015, 3, 7,
       world.local(2015, 3, 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set to zero again for each row, so that a value left over from the row before cannot pass
    // for a result.
    unsigned y = 0, m = 0, d = 0;
    std::optional<Date> result =
        DateFromCalendarIdentifier(c.from, c.y, c.m, c.d, c.to, &y, &m, &d);
    // Guards the dereference that follows.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.day) << stringFromDate(*result);
    EXPECT_EQ(y, c.toY);
    EXPECT_EQ(m, c.toM);
    EXPECT_EQ(d, c.toD);
  }

  // Out-parameters are optional.
  unsigned month = 0;
  EXPECT_EQ(
      DateFromCalendarIdentifier("gregorian", 2015, 2, 19, "chinese", nullptr, &month, nullptr),
      world.local(2015, 2, 19));
  EXPECT_EQ(month, 1u);

  // An unknown calendar answers nothing and leaves the out-parameters alone.
  unsigned y = 7, m = 7, d = 7;
  EXPECT_FALSE(DateFromCalendarIdentifier("hebrew", 2015, 1, 1, "gregorian", &y, &m, &d));
  EXPECT_FALSE(DateFromCalendarIdentifier("gregorian", 2015, 1, 1, "lunar", &y, &m, &d));
  // The three sevens are still there only if neither call wrote to them. The first call has an
  // unknown source calendar and the second an unknown target, so both names are covered.
  EXPECT_EQ(y + m + d, 21u);
}

// ---- Expiry ----

TEST(NSDateEXExpiry, ExpiredWhenOldEnough) {
  DateWorld world(kUTC);
  world.setNow(world.local(2015, 3, 7, 12));
  // The clock is fixed, so the ages below are exact and the rows at the very limit are reliable.
  const Date now = world.now();
  struct {
    // Seconds before now, so a negative value means a date in the future.
    double ago;
    double seconds;
    // A date has expired once its age reaches the limit, with equality included: 86400 against
    // 86400 has expired, 86399.5 has not. A future date has a negative age and does not expire
    // even with a limit of zero.
    bool expired;
  } const cases[] = {
      {2 * 86400, 86400, true},
      {3600, 86400, false},
      {86400, 86400, true},  // exactly that old
      {86399.5, 86400, false},
      {-3600, 0, false},  // a future date
      {0, 0, true},
      {432000, 432000, true},
      {431999, 432000, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expirationDay(now.byAddingTimeInterval(-c.ago), c.seconds), c.expired)
        << c.ago << " s ago against " << c.seconds;
  }
  // With two dates the first has expired when it is not later than the second, so equal dates
  // count as expired here too.
  EXPECT_TRUE(expirationDate(now, now));
  EXPECT_TRUE(expirationDate(now.byAddingTimeInterval(-1), now));
  EXPECT_FALSE(expirationDate(now.byAddingTimeInterval(1), now));
}

}  // namespace
}  // namespace qimu
