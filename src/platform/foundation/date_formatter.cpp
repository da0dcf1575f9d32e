/*
 * Formats and parses Gregorian dates through ICU's SimpleDateFormat, with the settings and the ICU
 * object kept in a private Impl. Setters change a setting under the mutex and drop the ICU
 * formatter, which the next stringFromDate or dateFromString builds again through get(). The
 * pattern is either set directly or derived from the two styles and the locale. Copies take the
 * settings but build their own ICU formatter.
 */
#include "platform/foundation/date_formatter.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <mutex>

#include "platform/foundation/icu_text.h"

namespace qimu {

namespace {

// ICU's calendars cover about +-5.8 million years around 1970.
constexpr double kMaxFormattableMillis = 183882168921600000.0;

// Mapped case by case because ICU numbers its styles the other way round (full lowest, short
// highest), so a cast would pick the wrong one.
icu::DateFormat::EStyle icuStyle(DateFormatterStyle style) {
  switch (style) {
    case DateFormatterStyle::None:
      return icu::DateFormat::kNone;
    case DateFormatterStyle::Short:
      return icu::DateFormat::kShort;
    case DateFormatterStyle::Medium:
      return icu::DateFormat::kMedium;
    case DateFormatterStyle::Long:
      return icu::DateFormat::kLong;
    case DateFormatterStyle::Full:
      return icu::DateFormat::kFull;
  }
  return icu::DateFormat::kNone;
}

// Overrides the calendar a locale would bring by itself: th_TH defaults to the Buddhist calendar,
// in which 2024 is year 2567.
icu::Locale gregorianLocale(const Locale& locale) {
  icu::Locale loc(locale.identifier().c_str());
  UErrorCode status = U_ZERO_ERROR;
  loc.setKeywordValue("calendar", "gregorian", status);
  return loc;
}

// The locale's pattern for a date style and a time style ("MMM d, y" for medium and none in
// English); "" for none and none.
std::string patternForStyles(DateFormatterStyle dateStyle, DateFormatterStyle timeStyle,
                             const Locale& locale) {
  if (dateStyle == DateFormatterStyle::None && timeStyle == DateFormatterStyle::None) return {};
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
      icuStyle(dateStyle), icuStyle(timeStyle), gregorianLocale(locale)));
  // toPattern exists only on SimpleDateFormat; a null or different format ends in an empty
  // pattern.
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
  if (!simple) return {};
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  return utf8FromICUString(pattern);
}

}  // namespace

struct DateFormatter::Impl {
  std::string pattern;
  DateFormatterStyle dateStyle = DateFormatterStyle::None;
  DateFormatterStyle timeStyle = DateFormatterStyle::None;
  // Tells setLocale whether the pattern has to be derived again or was given by the caller and
  // must stay.
  bool patternFromStyles = false;
  Locale locale = Locale::current();
  TimeZone zone = TimeZone::local();
  bool lenient = false;

  // Guards the settings while they change and the ICU formatter while it is built or used; mutable
  // because the const conversions lock it too.
  mutable std::mutex mutex;
  // Built on first use after a change of the settings above; null when ICU refuses the
  // pattern.
  mutable std::unique_ptr<icu::SimpleDateFormat> format;
  // Separates "not tried yet" from "tried and refused", both of which leave `format` null.
  mutable bool built = false;

  Impl() = default;
  // Leaves the mutex, `format` and `built` at their defaults, so the copy shares no ICU state with
  // its source.
  Impl(const Impl& other)
      : pattern(other.pattern),
        dateStyle(other.dateStyle),
        timeStyle(other.timeStyle),
        patternFromStyles(other.patternFromStyles),
        locale(other.locale),
        zone(other.zone),
        lenient(other.lenient) {}

  // Must follow any change to pattern, locale, zone or leniency, or get() keeps answering with a
  // formatter built from the old values.
  void changed() {
    format.reset();
    built = false;
  }

  // Reads both styles and the locale, so these must be stored before the call.
  void applyStyles() {
    pattern = patternForStyles(dateStyle, timeStyle, locale);
    patternFromStyles = true;
    changed();
  }

  // Call with `mutex` held.
  icu::SimpleDateFormat* get() const {
    if (built) return format.get();
    // Set before the attempt, so that a refused pattern is not tried again on each call; only
    // changed() allows another try.
    built = true;
    if (pattern.empty()) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale loc = gregorianLocale(locale);
    auto made = std::make_unique<icu::SimpleDateFormat>(icuStringFromUTF8(pattern), loc, status);
    if (U_FAILURE(status)) return nullptr;
    icu::TimeZone* tz = icu::TimeZone::createTimeZone(icuStringFromUTF8(zone.name()));
    auto* calendar = new icu::GregorianCalendar(tz, loc, status);
    // The calendar owns the zone and the formatter now owns the calendar, so adopting before the
    // status check lets the early return free all three.
    made->adoptCalendar(calendar);
    if (U_FAILURE(status)) return nullptr;
    // Has to come after adoptCalendar: leniency is also stored in the calendar, and a calendar
    // adopted later would bring its own.
    made->setLenient(lenient);
    format = std::move(made);
    return format.get();
  }
};

DateFormatter::DateFormatter() : impl_(std::make_unique<Impl>()) {}

DateFormatter::DateFormatter(std::string dateFormat) : DateFormatter() {
  impl_->pattern = std::move(dateFormat);
}

DateFormatter::DateFormatter(DateFormatterStyle dateStyle, DateFormatterStyle timeStyle)
    : DateFormatter() {
  impl_->dateStyle = dateStyle;
  impl_->timeStyle = timeStyle;
  impl_->applyStyles();
}

DateFormatter::DateFormatter(const DateFormatter& other)
    : impl_(std::make_unique<Impl>(*other.impl_)) {}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
  // Self-assignment is skipped to keep the ICU formatter already built. Otherwise the whole Impl
  // is replaced, which ends references obtained earlier from dateFormat(), locale() or timeZone().
  if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
  return *this;
}

DateFormatter::~DateFormatter() = default;

const std::string& DateFormatter::dateFormat() const {
  return impl_->pattern;
}

void DateFormatter::setDateFormat(std::string pattern) {
  std::lock_guard lock(impl_->mutex);
  impl_->pattern = std::move(pattern);
  // The stored styles stay as they are, so setting either style later replaces this pattern again.
  impl_->patternFromStyles = false;
  impl_->changed();
}

DateFormatterStyle DateFormatter::dateStyle() const {
  return impl_->dateStyle;
}

void DateFormatter::setDateStyle(DateFormatterStyle style) {
  std::lock_guard lock(impl_->mutex);
  impl_->dateStyle = style;
  impl_->applyStyles();
}

DateFormatterStyle DateFormatter::timeStyle() const {
  return impl_->timeStyle;
}

void DateFormatter::setTimeStyle(DateFormatterStyle style) {
  std::lock_guard lock(impl_->mutex);
  impl_->timeStyle = style;
  impl_->applyStyles();
}

const Locale& DateFormatter::locale() const {
  return impl_->locale;
}

void DateFormatter::setLocale(Locale locale) {
  std::lock_guard lock(impl_->mutex);
  impl_->locale = std::move(locale);
  // A pattern given by the caller is kept and only its month and day names follow the new locale.
  if (impl_->patternFromStyles) impl_->applyStyles();
  impl_->changed();
}

const TimeZone& DateFormatter::timeZone() const {
  return impl_->zone;
}

void DateFormatter::setTimeZone(TimeZone zone) {
  std::lock_guard lock(impl_->mutex);
  impl_->zone = std::move(zone);
  impl_->changed();
}

bool DateFormatter::isLenient() const {
  return impl_->lenient;
}

void DateFormatter::setLenient(bool lenient) {
  std::lock_guard lock(impl_->mutex);
  impl_->lenient = lenient;
  impl_->changed();
}

std::string DateFormatter::stringFromDate(Date date) const {
  // ICU counts in milliseconds: 1.5 seconds become 1500.0.
  double millis = date.timeIntervalSince1970() * 1000.0;
  if (!std::isfinite(millis) || std::fabs(millis) > kMaxFormattableMillis) return {};
  std::lock_guard lock(impl_->mutex);
  icu::SimpleDateFormat* format = impl_->get();
  if (!format) return {};
  icu::UnicodeString text;
  format->format(millis, text);
  return utf8FromICUString(text);
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
  std::lock_guard lock(impl_->mutex);
  icu::SimpleDateFormat* format = impl_->get();
  if (!format) return std::nullopt;
  icu::UnicodeString input = icuStringFromUTF8(text);
  // Parse into a fresh calendar whose unset fields read 2000-01-01 00:00:00.
  std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
  // Without clearing, fields missing from the text would keep whatever the formatter's calendar
  // held.
  calendar->clear();
  calendar->set(2000, UCAL_JANUARY, 1);
  icu::ParsePosition position(0);
  format->parse(input, *calendar, position);
  // The error index stays -1 on success. Both lengths are in UTF-16 units: with "yyyy-MM-dd",
  // "2024-05-01x" stops at 10 of 11 and is refused.
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) {
    return std::nullopt;
  }
  UErrorCode status = U_ZERO_ERROR;
  // The fields become a time only here, where a strict calendar reports a failure for a day such
  // as 30 February.
  double millis = calendar->getTime(status);
  if (U_FAILURE(status) || !std::isfinite(millis)) return std::nullopt;
  return Date::fromTimeIntervalSince1970(millis / 1000.0);
}

}  // namespace qimu
