#pragma once
// The date category EX: calendar components, date arithmetic, the bounds of days, weeks and
// months, relative texts ("Today", "Yesterday"), fixed-pattern texts and parsing (RFC 1123,
// RFC 3339), conversions between local time, UTC and China time (UTC+8), and calendar
// constructions.
//
// Components, arithmetic and bounds use the current calendar (Calendar::current()) unless a
// function says Gregorian (Calendar::gregorian(): the device's zone). Patterns are read and
// written in the current locale and the device's zone unless a function fixes
// "en_US_POSIX" or a zone. Every call builds its own calendar or formatter, except the
// RFC 3339 conversion that keeps its pair. "Now" is Date::now() (the process clock).
//
// Instance operations take the date they act on first; class operations take only their
// arguments. Operations that can fail (a date beyond what a calendar can hold, a text that
// does not match its pattern) answer nullopt.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/date.h"

namespace qimu {

// The fixed patterns.
inline constexpr const char* dateFormatString = "yyyy-MM-dd";
inline constexpr const char* timeFormatString = "HH:mm:ss";
inline constexpr const char* timestampFormatString = "yyyy-MM-dd HH:mm:ss";
inline constexpr const char* dbFormatString = timestampFormatString;

// ---- Components (current calendar; 0 for a date beyond its reach) ----

unsigned getYear(Date date);
unsigned getMonth(Date date);  // 1-12
unsigned getDay(Date date);    // day of the month
unsigned getHour(Date date);   // 0-23
unsigned getMinute(Date date);
unsigned getSecond(Date date);
// The hour or minute of `date`; the receiver is not used.
unsigned getHour(Date receiver, Date date);
unsigned getMinute(Date receiver, Date date);
// Monday 1 to Sunday 7.
int weekday(Date date);
// Year, month and day as "%d%02d%02d" ("20150307").
std::string getFormatYearMonthDay(Date date);

// ---- Arithmetic (n may be negative) ----

// n days later in the current calendar, the time of day kept.
std::optional<Date> dateAfterDay(Date date, int64_t n);
// n months later in the current calendar (31 January + 1 is the last day of February).
std::optional<Date> dateafterMonth(Date date, int64_t n);
// n days (wall-clock time kept) or n hours later, Gregorian.
std::optional<Date> addTimeIntervalOfDay(Date date, int64_t n);
std::optional<Date> addTimeIntervalOfHour(Date date, int64_t n);
// `seconds` later. On a system before 4.0 (Utility::IOSVersion40Late() false) only the whole
// seconds are added, through the Gregorian calendar.
std::optional<Date> addTimeIntervalOfSecondes(Date date, double seconds);
// Gregorian year + n with month, day, hour and minute kept and the seconds set to 0 (29
// February of a year without one rolls over to 1 March).
std::optional<Date> addTimeIntervalOfYear(Date date, int64_t n);
// Gregorian month + n with day, hour and minute kept and the seconds set to 0; a month that
// falls outside 1-12 rolls over into the next or previous year, and a day beyond the
// month's end into the next month (31 January + 1 is 3 March, or 2 March in a leap year).
std::optional<Date> addTimeIntervalOfMonth(Date date, int64_t n);
// 86400 seconds earlier.
Date beforeOfDay(Date date);
// n × 86400 seconds later.
Date daySetOffAt(Date date, int64_t n);

// ---- Bounds (current calendar) ----

// The midnight that starts the date's day.
std::optional<Date> beginningOfDay(Date date);
// Midnight of the first day of the date's week (the calendar's first weekday); the Sunday of
// the week when the calendar cannot tell.
std::optional<Date> beginningOfWeek(Date date);
// The Saturday of the date's week (Sunday to Saturday), same time of day.
std::optional<Date> endOfWeek(Date date);
// Day 1 and the last day of the date's month, same time of day.
std::optional<Date> beginningOfMonth(Date date);
std::optional<Date> endOfMonth(Date date);
// The week of the year: stepping back from the week's Saturday by 7, 14, 21 ... days, the
// number of steps until a step lands in another year (a week whose Saturday falls in the
// first seven days of the year is week 1). 0 for a date beyond the calendar's reach.
int getWeekOfYear(Date date);
// The number of weeks the date's month touches.
int getWeekNumOfMonth(Date date);

// ---- Relative texts ----

// Whole days from the date to now (negative for a future date).
int64_t daysAgo(Date date);
// Days between the midnight that starts the date's day and now, truncated toward zero.
int64_t daysAgoAgainstMidnight(Date date);
// "Today" for 0, "Yesterday" for 1, else "%d days ago" of the count (daysAgoAgainstMidnight
// when `againstMidnight`, else daysAgo).
std::string stringDaysAgoAgainstMidnight(Date date, bool againstMidnight);
std::string stringDaysAgo(Date date);
// The short text of a date for lists: the time for a date after today's midnight, the weekday
// name within the last 7 days, "MMM d, yyyy" for an earlier year, else "MMM d"; prefixed,
// the time reads "at ..." and the others "on ...".
std::string stringForDisplayFromDate(Date date, bool prefixed);
std::string stringForDisplayFromDate(Date date);

// ---- Texts and parsing ----

// The date in `pattern`.
std::string stringWithFormat(Date date, std::string_view pattern);
// The date in dbFormatString.
std::string string(Date date);
std::string stringFromDate(Date date, std::string_view pattern);
std::string stringFromDate(Date date);
// The date `text` denotes in `pattern` (dbFormatString without one).
std::optional<Date> dateFromString(std::string_view text, std::string_view pattern);
std::optional<Date> dateFromString(std::string_view text);
// The date in the locale's date and time styles: 0 none, 1 short, 2 medium, 3 long, 4 full
// (larger values count as full).
std::string stringWithDateStyle(Date date, unsigned dateStyle, unsigned timeStyle);
// Read with "MM/dd/yyyy h:mm a" and with "h:mm a".
std::optional<Date> weatherDateFrom(std::string_view text);
std::optional<Date> weatherDateTimeFrom(std::string_view text);
// "MMM d".
std::string chartDateString(Date date);
// The medium date style, no time.
std::string oilHistoryDateString(Date date);
// "ccc": the short stand-alone weekday name.
std::string localWeekString(Date date);
// The medium date and time styles, and the date read back from such a text.
std::string settingDateString(Date date);
std::optional<Date> dateFromSettingDateString(std::string_view text);
// "yyyy-MM-dd HH:mm:ss Z" in the zone "UTC", and the date read back from such a text.
std::string RFC8821String(Date date);
std::optional<Date> dateFromRFC8821String(std::string_view text);
// An RFC 1123 date in "en_US_POSIX": "Sun, 06 Nov 1994 08:49:37 GMT"; the weekday is read
// when the text holds a ",", the seconds when it holds exactly two ":". The zone comes from
// the text.
std::optional<Date> dateFromRFC1123String(std::string_view text);
// An RFC 3339 UTC time with a literal Z ("2015-03-07T08:30:00Z") written in the current
// locale's short date and time styles in the device's zone; nullopt for any other text (a
// numeric offset included). The receiver is not used.
std::optional<std::string> userVisibleDateTimeStringForRFC3339DateTimeString(Date receiver,
                                                                             std::string_view text);
// The same, with its two formatters built on the first call and kept for the process (so
// they keep the locale and zone of that call).
std::optional<std::string> userVisibleDateTimeStringCatchForRFC3339DateTimeString(
    Date receiver, std::string_view text);

// ---- Time zones and China time ----

// Now minus the local zone's offset from GMT: read in local time it shows the UTC clock.
Date GMTNow();
// The date plus (From) or minus (To) the local zone's offset from GMT at that date.
Date localDateFromGMTDate(Date date);
Date localDateToGMTDate(Date date);
// Now minus the local offset plus 8 hours: read in local time it shows the clock of China.
Date localToChinaDate();
// "%d年%d月%d日" of localToChinaDate's year, month and day.
std::string localStringToChinaDate();
// localToChinaDate plus `hours`, as "%d年%d月%d日 %d:00" of its year, month, day and hour.
std::string localFullStringToChinaDate(int64_t hours);

// ---- Calendar constructions ----

// Divisible by 400, or by 4 and not by 100.
bool isLeapYear(unsigned year);
// 30 for months 4, 6, 9, 11; 28 or 29 for month 2; 31 for every other value (0 and >12
// included).
unsigned getDayCountOfaMonth(unsigned month, unsigned year);
// A date of the current calendar at hour 0: the year always; month, day, minute and second
// only when not 0 (unset: month 1, day 1, minute 0, second 0).
std::optional<Date> DateFromYear(unsigned year, unsigned month, unsigned day, unsigned minute,
                                 unsigned second);
std::optional<Date> DateFromYear(unsigned year, unsigned month, unsigned day);
// Converts a day between two calendars ("gregorian", "chinese"): the date of year, month and
// day in the first calendar (midnight); its year, month and day in the second calendar go to
// the out-parameters that are not null; the answer is that day in the second calendar, the
// same date. A Chinese year counts 1-60 within its 60-year cycle: a Chinese year given is
// read in the cycle of today, and the Chinese components written out belong to the cycle
// (and leap month) of the date. nullopt for an unknown identifier or an unreachable date;
// the out-parameters are then left alone.
std::optional<Date> DateFromCalendarIdentifier(std::string_view fromIdentifier, unsigned year,
                                               unsigned month, unsigned day,
                                               std::string_view toIdentifier, unsigned* toYear,
                                               unsigned* toMonth, unsigned* toDay);

// ---- Expiry ----

// True when `date` is not later than `limit`.
bool expirationDate(Date date, Date limit);
// True when `date` lies at least `seconds` before now.
bool expirationDay(Date date, double seconds);

}  // namespace qimu
