// Components, arithmetic, bounds, relative texts, China time, calendar constructions and
// expiry of the date category EX. The texts and parsing are in nsdate_ex_text.cpp.
#include "common/dates/nsdate_ex.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "common/app/utility.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/time_zone.h"

namespace qimu {

namespace {

// Answers date questions by asking a Calendar for components or by adding a DateComponents step to
// a date, and keeps no state between calls. Single units are read through component(), which gives
// DateComponentUndefined when the calendar cannot hold the date; functions that return a number
// turn that into 0, and those that return an optional into nullopt. Larger answers rest on smaller
// ones: getWeekNumOfMonth needs the month bounds and getWeekOfYear, which in turn needs endOfWeek.
// Fixed shifts in seconds and calendar steps are separate routes that differ when the local clock
// changes, so they are not interchangeable.
constexpr CalendarUnit kYearMonthDay = CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kChinaOffset = 28800.0;  // UTC+8

// Zero stands for "undefined" because an unsigned result has no other way to say it; real months
// and days start at 1, but for hours, minutes and seconds a 0 is ambiguous.
unsigned unsignedOf(int64_t value) {
  return DateComponents::isDefined(value) ? static_cast<unsigned>(value) : 0;
}

// Takes exactly one unit. A combination such as kYearMonthDay matches no case and comes back as
// DateComponentUndefined, so callers that need several fields ask the calendar themselves.
int64_t component(const Calendar& calendar, CalendarUnit unit, Date date) {
  DateComponents c = calendar.components(unit, date);
  switch (unit) {
    case CalendarUnit::Era:
      return c.era;
    case CalendarUnit::Year:
      return c.year;
    case CalendarUnit::Month:
      return c.month;
    case CalendarUnit::Day:
      return c.day;
    case CalendarUnit::Hour:
      return c.hour;
    case CalendarUnit::Minute:
      return c.minute;
    case CalendarUnit::Second:
      return c.second;
    case CalendarUnit::Weekday:
      return c.weekday;
    default:
      return DateComponentUndefined;
  }
}

// A step of DateComponentUndefined would read as "no step": it is beyond reach anyway.
std::optional<Date> addDaysIn(const Calendar& calendar, Date date, int64_t days) {
  if (!DateComponents::isDefined(days)) return std::nullopt;
  DateComponents step;
  step.day = days;
  return calendar.dateByAddingComponents(step, date);
}

// Has the same guard as addDaysIn, so an undefined count gives nullopt and not the unmoved date.
std::optional<Date> addHoursIn(const Calendar& calendar, Date date, int64_t hours) {
  if (!DateComponents::isDefined(hours)) return std::nullopt;
  DateComponents step;
  step.hour = hours;
  return calendar.dateByAddingComponents(step, date);
}

// Year and month moved by `n` months as the month arithmetic does it: one wrap above 12,
// the calendar normalises whatever is left outside 1-12.
bool shiftMonth(DateComponents& c, int64_t n) {
  int64_t m = 0;
  // The sum is checked before it is stored, so a huge `n` leaves the components as they were and
  // the caller answers nullopt.
  if (__builtin_add_overflow(c.month, n, &m)) return false;
  if (m > 12) {
    // November + 3 gives 14, stored as month 2 of the next year. November + 20 gives 31, stored as
    // month 19 of the next year, which the calendar then carries on to July of the year after.
    c.month = m - 12;
    c.year += 1;
  } else {
    c.month = m;
  }
  return true;
}

// The era and year of a date, so years of the Chinese calendar (1-60 in each cycle) compare
// across cycles.
std::pair<int64_t, int64_t> eraAndYear(const Calendar& calendar, Date date) {
  DateComponents c = calendar.components(CalendarUnit::Era | CalendarUnit::Year, date);
  // Pairs compare by era first, so year 1 of era 78 is later than year 60 of era 77, although 1 is
  // less than 60.
  return {c.era, c.year};
}

std::string formatted(Date date, std::string pattern) {
  return DateFormatter(std::move(pattern)).stringFromDate(date);
}

}  // namespace

// ---- Components ----

unsigned getYear(Date date) {
  return unsignedOf(component(Calendar::current(), CalendarUnit::Year, date));
}
unsigned getMonth(Date date) {
  return unsignedOf(component(Calendar::current(), CalendarUnit::Month, date));
}
unsigned getDay(Date date) {
  return unsignedOf(component(Calendar::current(), CalendarUnit::Day, date));
}
unsigned getHour(Date date) {
  return unsignedOf(component(Calendar::current(), CalendarUnit::Hour, date));
}
unsigned getMinute(Date date) {
  return unsignedOf(component(Calendar::current(), CalendarUnit::Minute, date));
}
unsigned getSecond(Date date) {
  return unsignedOf(component(Calendar::current(), CalendarUnit::Second, date));
}
unsigned getHour(Date /*receiver*/, Date date) {
  return getHour(date);
}
unsigned getMinute(Date /*receiver*/, Date date) {
  return getMinute(date);
}

int weekday(Date date) {
  int64_t w = component(Calendar::current(), CalendarUnit::Weekday, date);
  if (!DateComponents::isDefined(w)) return 0;
  // The calendar counts from Sunday as 1, so Monday's 2 becomes 1, Saturday's 7 becomes 6 and
  // Sunday moves to the end as 7.
  return w == 1 ? 7 : static_cast<int>(w - 1);
}

std::string getFormatYearMonthDay(Date date) {
  DateComponents c = Calendar::current().components(kYearMonthDay, date);
  // Three ints of at most 11 characters each fit with room to spare, and snprintf cuts the text if
  // a longer pattern ever outgrows the buffer.
  char text[64];
  std::snprintf(text, sizeof text, "%d%02d%02d", static_cast<int>(unsignedOf(c.year)),
                static_cast<int>(unsignedOf(c.month)), static_cast<int>(unsignedOf(c.day)));
  return text;
}

// ---- Arithmetic ----

std::optional<Date> dateAfterDay(Date date, int64_t n) {
  return addDaysIn(Calendar::current(), date, n);
}

// Hands the calendar a month step, which pulls a day past the month's end back to the last one.
// addTimeIntervalOfMonth rebuilds the date from its parts instead and rolls over, so swapping the
// two changes results at month ends.
std::optional<Date> dateafterMonth(Date date, int64_t n) {
  if (!DateComponents::isDefined(n)) return std::nullopt;
  DateComponents step;
  step.month = n;
  return Calendar::current().dateByAddingComponents(step, date);
}

std::optional<Date> addTimeIntervalOfDay(Date date, int64_t n) {
  return addDaysIn(Calendar::gregorian(), date, n);
}

std::optional<Date> addTimeIntervalOfHour(Date date, int64_t n) {
  return addHoursIn(Calendar::gregorian(), date, n);
}

std::optional<Date> addTimeIntervalOfSecondes(Date date, double seconds) {
  if (Utility::IOSVersion40Late()) {
    Date later = date.byAddingTimeInterval(seconds);
    // Adding a huge interval can reach infinity, which is no usable date.
    if (!std::isfinite(later.timeIntervalSince1970())) return std::nullopt;
    return later;
  }
  // Older systems: the whole seconds, through the Gregorian calendar.
  double whole = std::trunc(seconds);
  // The limit keeps the cast to int64_t below within range; converting a double that does not fit
  // is undefined behaviour. Truncation goes toward zero, so -1.9 adds -1 second.
  if (!std::isfinite(whole) || std::fabs(whole) > 1e15) return std::nullopt;
  DateComponents step;
  step.second = static_cast<int64_t>(whole);
  return Calendar::gregorian().dateByAddingComponents(step, date);
}

std::optional<Date> addTimeIntervalOfYear(Date date, int64_t n) {
  Calendar gregorian = Calendar::gregorian();
  DateComponents c =
      gregorian.components(kYearMonthDay | CalendarUnit::Hour | CalendarUnit::Minute, date);
  if (!DateComponents::isDefined(c.year)) return std::nullopt;
  // On overflow the wrapped year is discarded with the whole set of components, because the
  // function returns at once.
  if (__builtin_add_overflow(c.year, n, &c.year)) return std::nullopt;
  // Seconds were not among the units asked for, so they are given a value here before the date is
  // rebuilt.
  c.second = 0;
  return gregorian.dateFromComponents(c);
}

std::optional<Date> addTimeIntervalOfMonth(Date date, int64_t n) {
  Calendar gregorian = Calendar::gregorian();
  DateComponents c =
      gregorian.components(kYearMonthDay | CalendarUnit::Hour | CalendarUnit::Minute, date);
  // The year is tested first, so shiftMonth works only on components the calendar could supply.
  // For 15 November 2015 and n = 3 it leaves month 2 of 2016.
  if (!DateComponents::isDefined(c.year) || !shiftMonth(c, n)) return std::nullopt;
  c.second = 0;
  return gregorian.dateFromComponents(c);
}

Date beforeOfDay(Date date) {
  // A fixed 86400 seconds, not a calendar day: across a change to or from summer time the local
  // hour of the result shifts. Use dateAfterDay with -1 to keep the time of day.
  return date.byAddingTimeInterval(-kSecondsPerDay);
}

Date daySetOffAt(Date date, int64_t n) {
  return date.byAddingTimeInterval(static_cast<double>(n) * kSecondsPerDay);
}

// ---- Bounds ----

std::optional<Date> beginningOfDay(Date date) {
  Calendar calendar = Calendar::current();
  // startOfDay has no way to report failure, so the reach of the calendar is tested through a
  // component first.
  if (!DateComponents::isDefined(component(calendar, CalendarUnit::Year, date))) {
    return std::nullopt;
  }
  return calendar.startOfDay(date);
}

std::optional<Date> beginningOfWeek(Date date) {
  Calendar calendar = Calendar::current();
  // The range comes from the calendar and so follows its own first weekday. The code below runs
  // only when no range is available, and then counts from Sunday.
  if (auto week = calendar.rangeOfUnit(CalendarUnit::WeekOfYear, date)) return week->start;
  int64_t w = component(calendar, CalendarUnit::Weekday, date);
  if (!DateComponents::isDefined(w)) return std::nullopt;
  // A Wednesday has weekday 4, so the step is -3. The step keeps the time of day, which is why
  // startOfDay follows.
  auto sunday = addDaysIn(calendar, date, -(w - 1));
  if (!sunday) return std::nullopt;
  return calendar.startOfDay(*sunday);
}

std::optional<Date> endOfWeek(Date date) {
  Calendar calendar = Calendar::current();
  int64_t w = component(calendar, CalendarUnit::Weekday, date);
  if (!DateComponents::isDefined(w)) return std::nullopt;
  // Sunday is 1 and moves 6 days on, Saturday is 7 and stays put. getWeekOfYear depends on this
  // being a Saturday.
  return addDaysIn(calendar, date, 7 - w);
}

std::optional<Date> beginningOfMonth(Date date) {
  Calendar calendar = Calendar::current();
  int64_t d = component(calendar, CalendarUnit::Day, date);
  if (!DateComponents::isDefined(d)) return std::nullopt;
  return addDaysIn(calendar, date, -(d - 1));
}

std::optional<Date> endOfMonth(Date date) {
  Calendar calendar = Calendar::current();
  int64_t d = component(calendar, CalendarUnit::Day, date);
  auto days = calendar.rangeOfUnit(CalendarUnit::Day, CalendarUnit::Month, date);
  if (!DateComponents::isDefined(d) || !days) return std::nullopt;
  // `location` is the first day number and `length` the count, so location + length - 1 is the
  // last day. For 7 March that is 1 + 31 - 1 - 7 = 24 days on, the 31st.
  return addDaysIn(calendar, date, days->location + days->length - 1 - d);
}

// For Saturday 7 March 2015, nine steps back reach 3 January and the tenth reaches 27 December
// 2014, so the week is 10.
int getWeekOfYear(Date date) {
  Calendar calendar = Calendar::current();
  auto year = eraAndYear(calendar, date);
  auto saturday = endOfWeek(date);
  if (!DateComponents::isDefined(year.second) || !saturday) return 0;
  // A year has at most 55 weeks in any calendar offered; the bound only guards the loop.
  for (int steps = 1; steps <= 60; ++steps) {
    auto reached = addDaysIn(calendar, *saturday, -7 * static_cast<int64_t>(steps));
    if (!reached) return 0;
    // The comparison is with the date's own year, not its Saturday's. 31 December 2014 has its
    // Saturday on 3 January 2015 and counts back to 28 December 2013, giving 53 and not 1;
    // getWeekNumOfMonth relies on this in December.
    if (eraAndYear(calendar, *reached) != year) return steps;
  }
  return 0;
}

int getWeekNumOfMonth(Date date) {
  auto first = beginningOfMonth(date);
  auto last = endOfMonth(date);
  if (!first || !last) return 0;
  // For March 2015 the first day is in week 10 and the last in week 14, so the month touches 14 -
  // 10 + 1 = 5 weeks.
  return getWeekOfYear(*last) - getWeekOfYear(*first) + 1;
}

// ---- Relative texts ----

int64_t daysAgo(Date date) {
  int64_t days = Calendar::current().components(CalendarUnit::Day, date, Date::now()).day;
  // An undefined count becomes 0, which stringDaysAgoAgainstMidnight then words as "Today".
  return DateComponents::isDefined(days) ? days : 0;
}

int64_t daysAgoAgainstMidnight(Date date) {
  // The day's midnight, as the text of the day read back.
  DateFormatter formatter(dateFormatString);
  std::optional<Date> midnight = formatter.dateFromString(formatter.stringFromDate(date));
  if (!midnight) midnight = beginningOfDay(date);
  if (!midnight) return 0;
  double distance = midnight->timeIntervalSinceNow();
  if (!std::isfinite(distance)) return 0;
  // The distance is negative for a past midnight, so the negative divisor makes the count
  // positive. At 15:00, yesterday's midnight is -140400 seconds away and -140400 / -86400
  // truncates to 1, while today's gives 0.
  return static_cast<int64_t>(distance) / -86400;
}

std::string stringDaysAgoAgainstMidnight(Date date, bool againstMidnight) {
  int64_t count = againstMidnight ? daysAgoAgainstMidnight(date) : daysAgo(date);
  if (count == 0) return "Today";
  if (count == 1) return "Yesterday";
  return std::to_string(count) + " days ago";
}

std::string stringDaysAgo(Date date) {
  return stringDaysAgoAgainstMidnight(date, true);
}

std::string stringForDisplayFromDate(Date date, bool prefixed) {
  Calendar calendar = Calendar::current();
  Date now = Date::now();
  // The era goes along so the year is rebuilt in its own era. No hour is asked for, which makes
  // the rebuilt date today's midnight.
  DateComponents today = calendar.components(CalendarUnit::Era | kYearMonthDay, now);
  std::optional<Date> midnight = calendar.dateFromComponents(today);
  std::optional<Date> weekAgo = addDaysIn(calendar, now, -7);

  std::string pattern;
  // The quotes belong to the pattern: without them the formatter would read the letters of the
  // word as date fields.
  const char* prefix = "'on' ";
  // The order of the tests matters, since a date of today would also pass the week test. If either
  // limit could not be computed, its test is skipped and the date falls through to the year
  // comparison.
  if (midnight && date > *midnight) {
    pattern = "h:mm a";
    prefix = "'at' ";
  } else if (weekAgo && date > *weekAgo) {
    pattern = "EEEE";
  } else if (eraAndYear(calendar, date) < eraAndYear(calendar, now)) {
    pattern = "MMM d, yyyy";
  } else {
    pattern = "MMM d";
  }
  if (prefixed) pattern = prefix + pattern;
  return formatted(date, std::move(pattern));
}

std::string stringForDisplayFromDate(Date date) {
  return stringForDisplayFromDate(date, false);
}

// ---- Time zones and China time ----

Date GMTNow() {
  Date now = Date::now();
  // This moves the instant itself, so the result has the right clock reading only when shown in
  // the local zone; comparing it with a real date would be off by the offset.
  return now.byAddingTimeInterval(-TimeZone::local().secondsFromGMT(now));
}

Date localDateFromGMTDate(Date date) {
  // The offset is looked up at the date given, so summer time is judged for that moment and not
  // for now.
  return date.byAddingTimeInterval(TimeZone::local().secondsFromGMT(date));
}

Date localDateToGMTDate(Date date) {
  return date.byAddingTimeInterval(-TimeZone::local().secondsFromGMT(date));
}

Date localToChinaDate() {
  // In a zone at UTC-5 the steps add 5 and then 8 hours; read locally, 5 hours behind, the moved
  // instant shows UTC+8.
  return GMTNow().byAddingTimeInterval(kChinaOffset);
}

std::string localStringToChinaDate() {
  Date china = localToChinaDate();
  // The current calendar is what reads the shifted date. A calendar in another zone would undo the
  // shift, and the year printed is the one this calendar counts.
  DateComponents c = Calendar::current().components(kYearMonthDay, china);
  char text[96];
  std::snprintf(text, sizeof text, "%d年%d月%d日", static_cast<int>(unsignedOf(c.year)),
                static_cast<int>(unsignedOf(c.month)), static_cast<int>(unsignedOf(c.day)));
  return text;
}

std::string localFullStringToChinaDate(int64_t hours) {
  // The hours are added before the split into components, so a sum past midnight changes the day
  // too, and a negative count goes back.
  Date china = localToChinaDate().byAddingTimeInterval(static_cast<double>(hours) * 3600.0);
  DateComponents c = Calendar::current().components(kYearMonthDay | CalendarUnit::Hour, china);
  char text[128];
  std::snprintf(text, sizeof text, "%d年%d月%d日 %d:00", static_cast<int>(unsignedOf(c.year)),
                static_cast<int>(unsignedOf(c.month)), static_cast<int>(unsignedOf(c.day)),
                static_cast<int>(unsignedOf(c.hour)));
  return text;
}

// ---- Calendar constructions ----

bool isLeapYear(unsigned year) {
  // 2000 passes by the first test, 1900 fails both, and 2012 passes by the second.
  return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

unsigned getDayCountOfaMonth(unsigned month, unsigned year) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return isLeapYear(year) ? 29 : 28;
    default:
      return 31;
  }
}

std::optional<Date> DateFromYear(unsigned year, unsigned month, unsigned day, unsigned minute,
                                 unsigned second) {
  DateComponents c;
  c.year = year;
  // A zero is left unset so the calendar falls back to its default; stored as given, it would
  // count as a month before the first.
  if (month != 0) c.month = month;
  if (day != 0) c.day = day;
  if (minute != 0) c.minute = minute;
  if (second != 0) c.second = second;
  return Calendar::current().dateFromComponents(c);
}

std::optional<Date> DateFromYear(unsigned year, unsigned month, unsigned day) {
  return DateFromYear(year, month, day, 0, 0);
}

std::optional<Date> DateFromCalendarIdentifier(std::string_view fromIdentifier, unsigned year,
                                               unsigned month, unsigned day,
                                               std::string_view toIdentifier, unsigned* toYear,
                                               unsigned* toMonth, unsigned* toDay) {
  auto from = Calendar::withIdentifier(fromIdentifier);
  auto to = Calendar::withIdentifier(toIdentifier);
  if (!from || !to) return std::nullopt;

  DateComponents source;
  source.year = year;
  source.month = month;
  source.day = day;
  // A Chinese year without its cycle would fall in the first cycle, 27 centuries BC; the
  // year given is read in today's cycle.
  if (from->identifier() == CalendarIdentifier::Chinese) {
    // The cycle is taken from the source calendar, since era numbers have a meaning only within
    // the calendar that gave them.
    source.era = component(*from, CalendarUnit::Era, Date::now());
    if (!DateComponents::isDefined(source.era)) return std::nullopt;
  }
  std::optional<Date> date = from->dateFromComponents(source);
  if (!date) return std::nullopt;

  // The era and the leap-month flag go with the year, month and day, so the day built
  // back in the second calendar is the same day.
  DateComponents target = to->components(CalendarUnit::Era | kYearMonthDay, *date);
  if (!DateComponents::isDefined(target.year)) return std::nullopt;
  std::optional<Date> result = to->dateFromComponents(target);
  if (!result) return std::nullopt;
  // Written only after every step that can fail, so a nullopt answer never leaves the caller with
  // partly changed values.
  if (toYear) *toYear = unsignedOf(target.year);
  if (toMonth) *toMonth = unsignedOf(target.month);
  if (toDay) *toDay = unsignedOf(target.day);
  return result;
}

// ---- Expiry ----

bool expirationDate(Date date, Date limit) {
  return date <= limit;
}

bool expirationDay(Date date, double seconds) {
  // The limit is now minus `seconds`: with 3600, a date two hours old has expired and one half an
  // hour old has not. A negative value puts the limit in the future.
  return expirationDate(date, Date::now().byAddingTimeInterval(-seconds));
}

}  // namespace qimu
