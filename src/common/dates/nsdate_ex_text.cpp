// Texts and parsing of the date category EX: fixed patterns, styles, and the RFC 1123, RFC 3339
// and "RFC8821" forms.
#include <algorithm>
#include <utility>

#include "common/dates/nsdate_ex.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/time_zone.h"

namespace qimu {

namespace {

// Turns dates into text and back by setting up a DateFormatter for each form and letting it do the
// work. Fixed-pattern texts pass through stringWithFormat and dateFromString, while style-based
// texts build their formatter directly. The internet forms also set a zone or a locale, because
// the device's settings must not change how they are read. Both RFC 3339 conversions share one
// routine and differ only in whether their formatters are new for the call or kept for the
// process.
constexpr const char* kRFC8821Format = "yyyy-MM-dd HH:mm:ss Z";
// The Z is quoted, so it is matched as a plain letter and tells the formatter nothing about the
// zone. The reader has to be set to UTC itself.
constexpr const char* kRFC3339Format = "yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'";

DateFormatterStyle styleOf(unsigned style) {
  // The clamp comes before the cast, so a larger number never becomes a value outside the 0 to 4
  // that callers may pass.
  return static_cast<DateFormatterStyle>(std::min(style, 4u));
}

TimeZone utcZone() {
  // The lookup by name can come back empty, and the built-in UTC zone then takes its place.
  return TimeZone::named("UTC").value_or(TimeZone::utc());
}

DateFormatter rfc8821Formatter() {
  DateFormatter formatter(kRFC8821Format);
  // The zone decides the clock that is written, and the pattern's Z adds its offset. When a text
  // is read, the offset in the text places the instant.
  formatter.setTimeZone(utcZone());
  return formatter;
}

// Reads an RFC 3339 UTC time with a literal Z.
DateFormatter rfc3339Reader() {
  DateFormatter reader(kRFC3339Format);
  // The fixed locale keeps the user's region and 12 or 24 hour setting from changing how the
  // digits and hours are read.
  reader.setLocale(Locale("en_US_POSIX"));
  reader.setTimeZone(TimeZone::fromSecondsFromGMT(0).value_or(TimeZone::utc()));
  return reader;
}

DateFormatter userVisibleWriter() {
  return DateFormatter(DateFormatterStyle::Short, DateFormatterStyle::Short);
}

// The formatters come in as arguments so that new and kept ones follow the same path. Each failure
// ends in nullopt before the writer is used.
std::optional<std::string> rfc3339ToUserVisible(const DateFormatter& reader,
                                                const DateFormatter& writer,
                                                std::string_view text) {
  // The formatter lets a text end before a closing literal of its pattern; the Z must be
  // there.
  if (text.empty() || text.back() != 'Z') return std::nullopt;
  std::optional<Date> date = reader.dateFromString(text);
  if (!date) return std::nullopt;
  return writer.stringFromDate(*date);
}

}  // namespace

// Other fixed-pattern writers here delegate to this function, so a change to its locale or zone
// would show in all of them.
std::string stringWithFormat(Date date, std::string_view pattern) {
  return DateFormatter(std::string(pattern)).stringFromDate(date);
}

std::string string(Date date) {
  return stringWithFormat(date, dbFormatString);
}

std::string stringFromDate(Date date, std::string_view pattern) {
  return stringWithFormat(date, pattern);
}

std::string stringFromDate(Date date) {
  return stringWithFormat(date, dbFormatString);
}

std::optional<Date> dateFromString(std::string_view text, std::string_view pattern) {
  return DateFormatter(std::string(pattern)).dateFromString(text);
}

std::optional<Date> dateFromString(std::string_view text) {
  return dateFromString(text, dbFormatString);
}

std::string stringWithDateStyle(Date date, unsigned dateStyle, unsigned timeStyle) {
  return DateFormatter(styleOf(dateStyle), styleOf(timeStyle)).stringFromDate(date);
}

std::optional<Date> weatherDateFrom(std::string_view text) {
  return dateFromString(text, "MM/dd/yyyy h:mm a");
}

// The text holds no day, so only the time of day in the result comes from it.
std::optional<Date> weatherDateTimeFrom(std::string_view text) {
  return dateFromString(text, "h:mm a");
}

std::string chartDateString(Date date) {
  return stringWithFormat(date, "MMM d");
}

std::string oilHistoryDateString(Date date) {
  return DateFormatter(DateFormatterStyle::Medium, DateFormatterStyle::None).stringFromDate(date);
}

std::string localWeekString(Date date) {
  return stringWithFormat(date, "ccc");
}

std::string settingDateString(Date date) {
  return DateFormatter(DateFormatterStyle::Medium, DateFormatterStyle::Medium).stringFromDate(date);
}

// Must use the same two styles as settingDateString. The styles follow the locale, so a text
// written under one locale may not read back under another.
std::optional<Date> dateFromSettingDateString(std::string_view text) {
  return DateFormatter(DateFormatterStyle::Medium, DateFormatterStyle::Medium).dateFromString(text);
}

std::string RFC8821String(Date date) {
  return rfc8821Formatter().stringFromDate(date);
}

std::optional<Date> dateFromRFC8821String(std::string_view text) {
  return rfc8821Formatter().dateFromString(text);
}

std::optional<Date> dateFromRFC1123String(std::string_view text) {
  // The pattern is fitted to the text: "Sun, 06 Nov 1994 08:49:37 GMT" has a comma and two colons
  // and gets "EEE, dd MMM yyyy HH:mm:ss z", while "06 Nov 1994 08:49 GMT" gets "dd MMM yyyy HH:mm
  // z".
  bool hasWeekday = text.find(',') != std::string_view::npos;
  bool hasSeconds = std::count(text.begin(), text.end(), ':') == 2;
  std::string pattern = hasWeekday ? "EEE, " : "";
  pattern += "dd MMM yyyy HH:mm";
  if (hasSeconds) pattern += ":ss";
  pattern += " z";
  DateFormatter formatter(std::move(pattern));
  // Month and weekday names in this form are English, so a device in another language could not
  // match them without this locale.
  formatter.setLocale(Locale("en_US_POSIX"));
  return formatter.dateFromString(text);
}

std::optional<std::string> userVisibleDateTimeStringForRFC3339DateTimeString(
    Date /*receiver*/, std::string_view text) {
  return rfc3339ToUserVisible(rfc3339Reader(), userVisibleWriter(), text);
}

std::optional<std::string> userVisibleDateTimeStringCatchForRFC3339DateTimeString(
    Date /*receiver*/, std::string_view text) {
  // Built once for the process; the formatters lock, so callers on any thread may share them.
  static const DateFormatter reader = rfc3339Reader();
  static const DateFormatter writer = userVisibleWriter();
  return rfc3339ToUserVisible(reader, writer, text);
}

}  // namespace qimu
