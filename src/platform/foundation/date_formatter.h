#pragma once
// Date formatters: write dates as text and read them back, by a pattern in the Unicode date
// pattern syntax ("yyyy-MM-dd HH:mm:ss", "EEE, dd MMM yyyy HH:mm:ss z") or by the locale's
// date and time styles, in a locale and a time zone (the user's locale and the device's zone
// unless set). Dates are always in the Gregorian calendar.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/date.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/time_zone.h"

namespace qimu {

enum class DateFormatterStyle { None = 0, Short = 1, Medium = 2, Long = 3, Full = 4 };

// Building one is costly (locale data); keep it for repeated use. Its operations lock, so
// it may be shared between threads, although each thread keeping its own is faster.
class DateFormatter {
 public:
  // No pattern yet: writes "" and reads nothing until a pattern or a style is set.
  DateFormatter();
  explicit DateFormatter(std::string dateFormat);
  DateFormatter(DateFormatterStyle dateStyle, DateFormatterStyle timeStyle);
  DateFormatter(const DateFormatter& other);
  DateFormatter& operator=(const DateFormatter& other);
  ~DateFormatter();

  // The pattern in use: the one set last, or the one of the styles set last.
  const std::string& dateFormat() const;
  void setDateFormat(std::string pattern);
  // Setting a style replaces the pattern with the locale's pattern for both styles; both
  // None gives an empty pattern.
  DateFormatterStyle dateStyle() const;
  void setDateStyle(DateFormatterStyle style);
  DateFormatterStyle timeStyle() const;
  void setTimeStyle(DateFormatterStyle style);

  const Locale& locale() const;
  // With styles in use, the pattern becomes the new locale's.
  void setLocale(Locale locale);
  const TimeZone& timeZone() const;
  void setTimeZone(TimeZone zone);
  // Off by default: reading then accepts only texts that match the pattern and name a real
  // date (no 30 February, no month 13). Two-letter day, minute and second fields ("dd",
  // "mm", "ss") want two digits; "MM", "HH" and "h" take one or two.
  bool isLenient() const;
  void setLenient(bool lenient);

  // The date as text; "" without a pattern or for a date that is not finite.
  std::string stringFromDate(Date date) const;
  // The date the whole text denotes; nullopt when it does not match the pattern (trailing
  // text included). Fields the pattern lacks take 2000-01-01 00:00:00 in the formatter's
  // zone; a zone in the text wins over the formatter's.
  std::optional<Date> dateFromString(std::string_view text) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qimu
