// The date category number: Gregorian components and arithmetic, day numbers and their texts.
#include "common/dates/nsdate_number.h"

#include <charconv>
#include <utility>

#include "platform/foundation/calendar.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/locale.h"

namespace qimu {

namespace {

// Works with Gregorian dates as parts, as shifted dates and as plain numbers of the form yyyyMMdd,
// in which later days compare as larger numbers. Dates become numbers through a formatter with a
// fixed locale, and numbers become dates by splitting off their digits. The year and month ranges
// are pure arithmetic on the components, while week ranges first find the real Sunday and
// Saturday. The functions without a date argument pass the current time to their counterparts.
constexpr CalendarUnit kNumberYearMonthDay = CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day;

unsigned numberUnsignedOf(int64_t value) {
  // An undefined component becomes 0, so the range functions below still give a result for a date
  // beyond the calendar's reach, built on year 0.
  return DateComponents::isDefined(value) ? static_cast<unsigned>(value) : 0;
}

DateComponents gregorianComponents(CalendarUnit units, Date date) {
  return Calendar::gregorian().components(units, date);
}

std::string formattedNumberDate(Date date, std::string pattern) {
  return DateFormatter(std::move(pattern)).stringFromDate(date);
}

std::string asciiFormatted(Date date, std::string pattern) {
  DateFormatter formatter(std::move(pattern));
  formatter.setLocale(Locale("en_US_POSIX"));
  return formatter.stringFromDate(date);
}

// The leading decimal digits of a text as a number; 0 without any.
uint64_t leadingNumber(const std::string& text) {
  uint64_t value = 0;
  // Parsing stops at the first character that is not a digit. On failure, whether no digit was
  // found or the number is too large, from_chars leaves `value` untouched, so the 0 set above is
  // the answer.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The Gregorian Sunday (first) and Saturday (second) of the date's week.
std::optional<std::pair<Date, Date>> gregorianWeek(Date date) {
  Calendar gregorian = Calendar::gregorian();
  int64_t w = gregorian.components(CalendarUnit::Weekday, date).weekday;
  if (!DateComponents::isDefined(w)) return std::nullopt;
  // Weekdays run from Sunday 1 to Saturday 7, so a Wednesday, 4, goes back 3 days and forward 3.
  // Both ends keep the date's time of day.
  auto sunday = addDays(date, -(w - 1));
  auto saturday = addDays(date, 7 - w);
  if (!sunday || !saturday) return std::nullopt;
  return std::pair{*sunday, *saturday};
}

}  // namespace

// ---- Gregorian components ----

unsigned year(Date date) {
  return numberUnsignedOf(gregorianComponents(CalendarUnit::Year, date).year);
}
unsigned month(Date date) {
  return numberUnsignedOf(gregorianComponents(CalendarUnit::Month, date).month);
}
unsigned day(Date date) {
  return numberUnsignedOf(gregorianComponents(CalendarUnit::Day, date).day);
}
unsigned hour(Date date) {
  return numberUnsignedOf(gregorianComponents(CalendarUnit::Hour, date).hour);
}
unsigned minute(Date date) {
  return numberUnsignedOf(gregorianComponents(CalendarUnit::Minute, date).minute);
}
unsigned second(Date date) {
  return numberUnsignedOf(gregorianComponents(CalendarUnit::Second, date).second);
}

// ---- Gregorian arithmetic ----

std::optional<Date> addYears(Date date, int64_t n) {
  Calendar gregorian = Calendar::gregorian();
  // Only year, month and day are taken, so the result falls at midnight, whereas
  // addTimeIntervalOfYear keeps the hour and minute. 29 February moved to a common year becomes 1
  // March.
  DateComponents c = gregorian.components(kNumberYearMonthDay, date);
  if (!DateComponents::isDefined(c.year)) return std::nullopt;
  if (__builtin_add_overflow(c.year, n, &c.year)) return std::nullopt;
  return gregorian.dateFromComponents(c);
}

std::optional<Date> addMonths(Date date, int64_t n) {
  Calendar gregorian = Calendar::gregorian();
  DateComponents c = gregorian.components(kNumberYearMonthDay, date);
  if (!DateComponents::isDefined(c.year)) return std::nullopt;
  int64_t m = 0;
  // Checked before the components change, since signed overflow is undefined behaviour. The date
  // is rebuilt from its parts, so 31 January + 1 asks for day 31 of month 2 and rolls into March.
  if (__builtin_add_overflow(c.month, n, &m)) return std::nullopt;
  // One wrap above 12; the calendar normalises what is still outside 1-12.
  if (m > 12) {
    c.month = m - 12;
    c.year += 1;
  } else {
    c.month = m;
  }
  return gregorian.dateFromComponents(c);
}

std::optional<Date> addDays(Date date, int64_t n) {
  // A step of DateComponentUndefined would read as "no step": it is beyond reach anyway.
  if (!DateComponents::isDefined(n)) return std::nullopt;
  DateComponents step;
  // A calendar step keeps the time of day, unlike addYears and addMonths, which drop it.
  step.day = n;
  return Calendar::gregorian().dateByAddingComponents(step, date);
}

// ---- Day numbers ----

// Day and month numbers are for machines: written with ASCII digits whatever the user's
// locale (an Arabic or Persian locale would write its own digits, which read as no number).
uint64_t numberDate(Date date) {
  return leadingNumber(asciiFormatted(date, "yyyyMMdd"));
}

uint64_t numberMonth(Date date) {
  return leadingNumber(asciiFormatted(date, "yyyyMM"));
}

std::optional<Date> dateFromNumber(uint64_t number) {
  // 20150307 splits into 2015, then 307 / 100 = 3 and finally 7. The parts are not checked: a
  // month or day out of range goes to the calendar as it is.
  uint64_t y = number / 10000;
  DateComponents c;
  c.year = static_cast<int64_t>(y);
  c.month = static_cast<int64_t>((number - y * 10000) / 100);
  c.day = static_cast<int64_t>(number % 100);
  return Calendar::gregorian().dateFromComponents(c);
}

DayRange getYearRangeWithDate(Date date) {
  uint64_t y = year(date);
  // For 2015 this is 20150000 to 20151231. The lower end is no real day, but lies below 20150101,
  // so each day number of the year falls between the two.
  return {y * 10000, y * 10000 + 1231};
}

DayRange getYearRange() {
  return getYearRangeWithDate(Date::now());
}

DayRange getMonthRangeWithDate(Date date) {
  DateComponents c = gregorianComponents(CalendarUnit::Year | CalendarUnit::Month, date);
  // Widened to 64 bits before multiplying, so the product cannot overflow 32 bits.
  uint64_t yearMonth = uint64_t{numberUnsignedOf(c.year)} * 100 + numberUnsignedOf(c.month);
  // The 31 serves shorter months too: for February 2015 the range ends at 20150231, and no real
  // day number lies between the 28th and that.
  return {yearMonth * 100, yearMonth * 100 + 31};
}

DayRange getMonthRange() {
  return getMonthRangeWithDate(Date::now());
}

DayRange getWeekRangeWithDate(Date date) {
  auto week = gregorianWeek(date);
  if (!week) return {};
  // Both ends are real days here, so the range can cross a year: for 31 December 2014 it runs from
  // 20141228 to 20150103. Adding 6 to the first number would not do.
  return {numberDate(week->first), numberDate(week->second)};
}

DayRange getWeekRange() {
  return getWeekRangeWithDate(Date::now());
}

// ---- Texts ----

std::string getDayStringWithNumber(uint64_t number) {
  std::optional<Date> date = dateFromNumber(number);
  // A number the calendar cannot turn into a date gives an empty text.
  if (!date) return {};
  return DateFormatter(DateFormatterStyle::Medium, DateFormatterStyle::None).stringFromDate(*date);
}

std::string dayString(Date date) {
  std::string text = formattedNumberDate(date, "dd");
  // Drops a single leading zero, so "07" becomes "7" while "10" and "20" stay whole.
  if (!text.empty() && text.front() == '0') text.erase(0, 1);
  return text;
}

std::string monthString(Date date) {
  return formattedNumberDate(date, "MMM");
}

std::string getYearStringWithDate(Date date) {
  return formattedNumberDate(date, "yyyy");
}

std::string getYearString() {
  return getYearStringWithDate(Date::now());
}

std::string getMonthStringWithDate(Date date) {
  return formattedNumberDate(date, "MMM YYYY");
}

std::string getMonthString() {
  return getMonthStringWithDate(Date::now());
}

std::string getWeekRangeStringWithDate(Date date) {
  auto week = gregorianWeek(date);
  // Without a week there are no ends to format, so the text is empty, matching the empty range
  // from getWeekRangeWithDate.
  if (!week) return {};
  return formattedNumberDate(week->first, "MM") + " - " + formattedNumberDate(week->second, "MM");
}

std::string getWeekRangeString() {
  return getWeekRangeStringWithDate(Date::now());
}

}  // namespace qimu
