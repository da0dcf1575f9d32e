/*
 * Reads the forecast's date texts and takes dates apart. Both Chinese-text readers go through
 * readChineseDay, which matches the whole text, builds the date and converts it back to refuse
 * days that do not exist. dateSSS2String chains that reader with the day shift and the weekday
 * name. A text that does not read gives nullopt, so callers must test the result before using it.
 */
#include "weather/nsdate_cweather.h"

#include "platform/foundation/locale.h"
#include "weather/nsstring_cweather.h"
#include "weather/weather_text.h"

namespace qimu {

const DateFormatter& rfc822Formatter() {
  // The formatter is never deleted, so the returned reference stays valid even while other statics
  // are destroyed at exit.
  static const DateFormatter* formatter = [] {
    auto* f = new DateFormatter("EEE, dd MMM yyyy HH:mm:ss z");
    f->setLocale(Locale("en_US"));
    return f;
  }();
  return *formatter;
}

std::optional<Date> dateFromRFC822(std::string_view text) {
  return rfc822Formatter().dateFromString(text);
}

namespace {

// Year, month, day (and an hour when asked) of the whole text, checked to name a real day of
// the Gregorian calendar; the date at that hour in the device's zone.
std::optional<Date> readChineseDay(std::string_view text, bool withHour) {
  static const std::string dayPattern = "^(\\d{1,4})年(\\d{1,2})月(\\d{1,2})日$";
  // Exactly one space and a closing colon are required: "2014年05月04日 8:" reads, while the same
  // text with minutes after the colon does not.
  static const std::string hourPattern = "^(\\d{1,4})年(\\d{1,2})月(\\d{1,2})日 (\\d{1,2}):$";
  const std::string& pattern = withHour ? hourPattern : dayPattern;
  auto year = weather_text::firstCapture(text, pattern, 1);
  auto month = weather_text::firstCapture(text, pattern, 2);
  auto day = weather_text::firstCapture(text, pattern, 3);
  if (!year || !month || !day) return std::nullopt;
  DateComponents c;
  // The patterns cap the captures at four digits, so std::stoi cannot overflow.
  c.year = std::stoi(*year);
  c.month = std::stoi(*month);
  c.day = std::stoi(*day);
  c.hour = 0;
  if (withHour) {
    auto hour = weather_text::firstCapture(text, pattern, 4);
    if (!hour) return std::nullopt;
    c.hour = std::stoi(*hour);
    if (c.hour > 23) return std::nullopt;
  }
  if (c.year < 1 || c.month < 1 || c.month > 12 || c.day < 1) return std::nullopt;
  Calendar calendar = Calendar::gregorian();
  auto date = calendar.dateFromComponents(c);
  if (!date) return std::nullopt;
  // A day beyond the month's end rolls over; such a text names no day.
  DateComponents back = calendar.components(CalendarUnit::Month | CalendarUnit::Day, *date);
  // 2014年02月30日 comes back as 2 March, and month 3 differs from 2. The year needs no test, since a
  // two-digit day cannot roll over into the same month a year later.
  if (back.month != c.month || back.day != c.day) return std::nullopt;
  return date;
}

}  // namespace

std::optional<Date> dateRS222FromString(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return readChineseDay(*text, false);
}

std::optional<Date> dateRS222HourFromString(std::string_view text) {
  return readChineseDay(text, true);
}

DateComponents dateYMDWCalendarComponents(Date date) {
  return Calendar::gregorian().components(
      CalendarUnit::Year | CalendarUnit::Month | CalendarUnit::Day | CalendarUnit::Weekday, date);
}

DateComponents addTimeIntervalToCurrent(Date date, unsigned days) {
  return dateYMDWCalendarComponents(date.byAddingTimeInterval(days * 86400.0));
}

std::string MGetYear(Date date) {
  DateComponents c = Calendar::current().components(CalendarUnit::Year, date);
  // A year the calendar leaves undefined is written as "0", so the caller gets a number text
  // either way.
  return DateComponents::isDefined(c.year) ? std::to_string(c.year) : "0";
}

std::optional<std::string> dateSSS2String(std::optional<std::string_view> text, unsigned days) {
  if (!text) return std::nullopt;
  auto date = dateRS222FromString(text);
  if (!date) return std::nullopt;
  // Month and day are written without leading zeros: "2014年05月04日" plus 1 day gives "5月5日(星期一)".
  DateComponents c = addTimeIntervalToCurrent(*date, days);
  if (!DateComponents::isDefined(c.weekday)) return std::nullopt;
  // The calendar counts from Sunday 1 but the name table from Monday 1, so Sunday 1 becomes 7 and
  // Monday 2 becomes 1.
  int weekday = c.weekday == 1 ? 7 : static_cast<int>(c.weekday) - 1;
  return std::to_string(c.month) + "月" + std::to_string(c.day) + "日(" +
         stringCHWeekFromInt(weekday) + ")";
}

std::optional<Date> MDateFromString(std::string_view text) {
  return MDateFromString(text, "yyyy-MM-dd HH:mm:ss");
}

std::optional<Date> MDateFromString(std::string_view text, std::string_view format) {
  // A formatter is built for each call and gets no explicit locale, unlike the shared RFC 822 one.
  DateFormatter formatter{std::string(format)};
  return formatter.dateFromString(text);
}

int weekdayNumber(Date date) {
  DateComponents c = Calendar::current().components(CalendarUnit::Weekday, date);
  // 0 lies outside the 1 to 7 range and marks a weekday that could not be found.
  if (!DateComponents::isDefined(c.weekday)) return 0;
  return c.weekday == 1 ? 7 : static_cast<int>(c.weekday) - 1;
}

}  // namespace qimu
