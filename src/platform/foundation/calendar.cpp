/*
 * Does calendar arithmetic on dates with ICU: splitting a date into fields, building one from
 * fields, adding and subtracting fields, and finding the range of a unit. A Calendar holds its
 * settings and one ICU calendar, built on first use and dropped when a setting changes.
 * Calculations load their date or fields into that shared object under the mutex, and so leave it
 * changed. Days and longer units go through ICU and follow the wall clock, while hours and shorter
 * units count as elapsed time. The calendar set as current belongs to the AppContext.
 */
#include "platform/foundation/calendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <mutex>
#include "platform/foundation/app_context.h"

namespace qimu {

// ---------------------------------------------------------------------------------------
// Calendar

namespace {

// ICU's calendars cover about +-5.8 million years around 1970; stay inside that.
constexpr double kMaxMillis = 183882168921600000.0;
// Years (and eras) beyond this are refused before ICU does arithmetic on them in 32 bits.
constexpr int64_t kMaxYears = 5000000;
constexpr int64_t kInt32Max = 2147483647;

// NaN and infinities fail here too, so callers can hand the value to ICU or convert it without a
// further check.
bool inRange(double millis) {
  return std::isfinite(millis) && std::fabs(millis) <= kMaxMillis;
}

// The calendar the context was given (Calendar::setCurrent), else the default one.
struct CurrentCalendar {
  std::mutex mutex;
  std::optional<Calendar> calendar;
};

CurrentCalendar& currentCalendar() {
  return AppContext::current().state<CurrentCalendar>();
}

// This sets fields without computing a time; ICU resolves them at the next getTime. Where midnight
// is skipped by a clock change, 00:00 resolves to 01:00 under the option set in Impl::get().
void zeroTime(icu::Calendar& cal) {
  cal.set(UCAL_HOUR_OF_DAY, 0);
  cal.set(UCAL_MINUTE, 0);
  cal.set(UCAL_SECOND, 0);
  cal.set(UCAL_MILLISECOND, 0);
}

// Checks that `value + offset` fits the limit and gives it as a 32-bit field value.
std::optional<int32_t> fieldValue(int64_t value, int64_t limit, int64_t offset = 0) {
  // The limit is checked on `value` before the offset is added, so the caller picks a limit that
  // leaves room for it. Months use kInt32Max - 1 with offset -1, which makes the lowest result
  // -2147483647 and still fits 32 bits.
  if (value > limit || value < -limit) return std::nullopt;
  return static_cast<int32_t>(value + offset);
}

}  // namespace

struct Calendar::Impl {
  std::string identifier;
  TimeZone zone;
  Locale locale;
  std::optional<int> firstWeekday;

  // Held for a whole calculation, not just for building `cal`, because even the const methods move
  // the ICU calendar's time and fields.
  mutable std::mutex mutex;
  // Built on first use after a change of the settings above.
  mutable std::unique_ptr<icu::Calendar> cal;

  Impl(std::string_view id, TimeZone z, Locale l)
      : identifier(id), zone(std::move(z)), locale(std::move(l)) {}
  // The copy gets its own mutex and a clone of the ICU calendar, so two Calendar objects never
  // share changing state and the copy need not build one again.
  Impl(const Impl& other)
      : identifier(other.identifier),
        zone(other.zone),
        locale(other.locale),
        firstWeekday(other.firstWeekday) {
    std::lock_guard lock(other.mutex);
    if (other.cal) cal.reset(other.cal->clone());
  }

  bool isChinese() const { return identifier == CalendarIdentifier::Chinese; }

  // The ICU calendar of the settings; nullptr when ICU cannot make one. Call with `mutex`
  // held.
  icu::Calendar* get() const {
    // The cached calendar still carries the fields of the last calculation. Whoever reads or moves
    // a date with it must begin with setTime() or clear().
    if (cal) return cal.get();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale loc(locale.identifier().c_str());
    // The keyword makes ICU use this calendar whatever the locale would pick by itself.
    loc.setKeywordValue("calendar", identifier.c_str(), status);
    if (U_FAILURE(status)) return nullptr;
    icu::TimeZone* tz = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.name()));
    // createInstance takes ownership of `tz`, so it must not be deleted here.
    std::unique_ptr<icu::Calendar> made(icu::Calendar::createInstance(tz, loc, status));
    if (U_FAILURE(status) || !made) return nullptr;
    // Lenient fields roll over instead of failing: month 14 of 2023 becomes February 2024.
    made->setLenient(true);
    // When clocks go back, a wall time that happens twice means its first occurrence; when
    // they jump forward, a skipped wall time reads with the offset before the jump (02:30
    // of a skipped hour is 03:30).
    made->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    made->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    // Replaces the first weekday that ICU took from the locale. Both sides number the days from 1
    // for Sunday to 7 for Saturday.
    if (firstWeekday) made->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(*firstWeekday));
    cal = std::move(made);
    return cal.get();
  }
};

Calendar::Calendar()
    : impl_(std::make_unique<Impl>(CalendarIdentifier::Gregorian, TimeZone::local(),
                                   Locale::current())) {}

Calendar::Calendar(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Calendar::Calendar(const Calendar& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}

Calendar& Calendar::operator=(const Calendar& other) {
  if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
  return *this;
}

Calendar::~Calendar() = default;

std::optional<Calendar> Calendar::withIdentifier(std::string_view identifier) {
  if (identifier != CalendarIdentifier::Gregorian && identifier != CalendarIdentifier::Chinese) {
    return std::nullopt;
  }
  return Calendar(std::make_unique<Impl>(identifier, TimeZone::local(), Locale::current()));
}

Calendar Calendar::gregorian() {
  return Calendar();
}

// Answers a copy made under the lock, so changing the result does not change the context's
// calendar; setCurrent does that. With none set, a new default calendar takes the local time zone
// and locale at the time of the call.
Calendar Calendar::current() {
  {
    std::lock_guard lock(currentCalendar().mutex);
    if (currentCalendar().calendar) return *currentCalendar().calendar;
  }
  return Calendar();
}

// Passing nullopt goes back to the default calendar.
void Calendar::setCurrent(std::optional<Calendar> calendar) {
  std::lock_guard lock(currentCalendar().mutex);
  currentCalendar().calendar = std::move(calendar);
}

const std::string& Calendar::identifier() const {
  return impl_->identifier;
}

TimeZone Calendar::timeZone() const {
  return impl_->zone;
}

void Calendar::setTimeZone(TimeZone zone) {
  std::lock_guard lock(impl_->mutex);
  impl_->zone = std::move(zone);
  // The ICU calendar was built with the old zone; get() makes a new one at the next use.
  impl_->cal.reset();
}

Locale Calendar::locale() const {
  return impl_->locale;
}

void Calendar::setLocale(Locale locale) {
  std::lock_guard lock(impl_->mutex);
  impl_->locale = std::move(locale);
  impl_->cal.reset();
}

// A weekday set by the caller wins, else the locale's convention as ICU knows it. When ICU fails
// the answer is 1, Sunday.
int Calendar::firstWeekday() const {
  if (impl_->firstWeekday) return *impl_->firstWeekday;
  std::lock_guard lock(impl_->mutex);
  icu::Calendar* cal = impl_->get();
  if (!cal) return 1;
  UErrorCode status = U_ZERO_ERROR;
  UCalendarDaysOfWeek day = cal->getFirstDayOfWeek(status);
  return U_SUCCESS(status) ? static_cast<int>(day) : 1;
}

void Calendar::setFirstWeekday(int weekday) {
  // Values outside 1 to 7 are ignored and the earlier setting stays.
  if (weekday < 1 || weekday > 7) return;
  std::lock_guard lock(impl_->mutex);
  impl_->firstWeekday = weekday;
  impl_->cal.reset();
}

// Fields that were not asked for keep the value of a new DateComponents. An out-of-range date or
// an ICU failure gives a result with no field filled in.
DateComponents Calendar::components(CalendarUnit units, Date date) const {
  DateComponents out;
  double seconds = date.timeIntervalSince1970();
  double millis = seconds * 1000.0;
  if (!inRange(millis)) return out;
  std::lock_guard lock(impl_->mutex);
  icu::Calendar* cal = impl_->get();
  if (!cal) return out;
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(millis, status);
  // ICU calls skip their work once `status` holds a failure, so one check after the last field is
  // enough.
  auto field = [&](CalendarUnit unit, UCalendarDateFields f, int64_t& slot, int64_t offset = 0) {
    if (hasUnit(units, unit)) slot = static_cast<int64_t>(cal->get(f, status)) + offset;
  };
  field(CalendarUnit::Era, UCAL_ERA, out.era);
  field(CalendarUnit::Year, UCAL_YEAR, out.year);
  // ICU counts months from 0 and DateComponents from 1, hence the offset.
  field(CalendarUnit::Month, UCAL_MONTH, out.month, 1);
  if (hasUnit(units, CalendarUnit::Month))
    out.leapMonth = cal->get(UCAL_IS_LEAP_MONTH, status) != 0;
  field(CalendarUnit::Day, UCAL_DATE, out.day);
  field(CalendarUnit::Hour, UCAL_HOUR_OF_DAY, out.hour);
  field(CalendarUnit::Minute, UCAL_MINUTE, out.minute);
  field(CalendarUnit::Second, UCAL_SECOND, out.second);
  field(CalendarUnit::Weekday, UCAL_DAY_OF_WEEK, out.weekday);
  field(CalendarUnit::WeekdayOrdinal, UCAL_DAY_OF_WEEK_IN_MONTH, out.weekdayOrdinal);
  field(CalendarUnit::WeekOfMonth, UCAL_WEEK_OF_MONTH, out.weekOfMonth);
  field(CalendarUnit::WeekOfYear, UCAL_WEEK_OF_YEAR, out.weekOfYear);
  field(CalendarUnit::YearForWeekOfYear, UCAL_YEAR_WOY, out.yearForWeekOfYear);
  if (hasUnit(units, CalendarUnit::Nanosecond)) {
    // Zone offsets are whole seconds, so the fraction of the second is the same in every
    // zone.
    double fraction = seconds - std::floor(seconds);
    // floor keeps the fraction positive before 1970: -0.25 s gives 0.75, that is 750000000 ns. The
    // upper bound stops a fraction just under one from rounding up to a full second.
    out.nanosecond = std::min<int64_t>(std::llround(fraction * 1e9), 999999999);
  }
  if (U_FAILURE(status)) return DateComponents{};
  return out;
}

// Splits the time between two dates into the units asked for, largest first. Each fieldDifference
// moves the calendar forward by the units it counted, so the next one measures the remainder.
// January 15 to March 20 gives 2 months and 5 days, but with days alone 64 in a common year. When
// `to` lies before `from` the counts are negative.
DateComponents Calendar::components(CalendarUnit units, Date from, Date to) const {
  DateComponents out;
  double fromMillis = from.timeIntervalSince1970() * 1000.0;
  double toMillis = to.timeIntervalSince1970() * 1000.0;
  if (!inRange(fromMillis) || !inRange(toMillis)) return out;
  std::lock_guard lock(impl_->mutex);
  icu::Calendar* cal = impl_->get();
  if (!cal) return out;
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(fromMillis, status);
  bool moved = false;
  auto difference = [&](bool wanted, UCalendarDateFields f, int64_t& slot) {
    if (!wanted) return;
    slot = cal->fieldDifference(toMillis, f, status);
    moved = true;
  };
  difference(hasUnit(units, CalendarUnit::Era), UCAL_ERA, out.era);
  difference(hasUnit(units, CalendarUnit::Year), UCAL_YEAR, out.year);
  difference(hasUnit(units, CalendarUnit::Month), UCAL_MONTH, out.month);
  // Both week units count the same seven-day steps, so one of them takes the weeks. When both are
  // asked for, weekOfYear gets the number and weekOfMonth is left unfilled.
  if (hasUnit(units, CalendarUnit::WeekOfYear)) {
    difference(true, UCAL_WEEK_OF_YEAR, out.weekOfYear);
  } else {
    difference(hasUnit(units, CalendarUnit::WeekOfMonth), UCAL_WEEK_OF_YEAR, out.weekOfMonth);
  }
  difference(hasUnit(units, CalendarUnit::Day), UCAL_DATE, out.day);
  if (U_FAILURE(status)) return DateComponents{};

  // What is left is elapsed time. ICU keeps whole milliseconds once it has moved the
  // calendar, so the fraction of `from` is added back. Rounding to the microsecond keeps
  // binary noise from turning an exact hour into 59:59.999.
  double base = fromMillis;
  // When no calendar unit was asked for, `base` stays the exact start, with its fraction of a
  // millisecond.
  if (moved) {
    base = cal->getTime(status) + (fromMillis - std::floor(fromMillis));
    if (U_FAILURE(status)) return DateComponents{};
  }
  double rest = std::round((toMillis - base) * 1000.0) / 1e6;  // seconds, microsecond steps
  auto take = [&](bool wanted, double unitSeconds, int64_t& slot) {
    if (!wanted) return;
    // trunc rounds towards zero, so a negative rest splits evenly in sign: -5400 s gives -1 hour
    // and -30 minutes. A unit not asked for passes its share down, so 5400 s in minutes alone is
    // 90.
    double count = std::trunc(rest / unitSeconds);
    slot = static_cast<int64_t>(count);
    rest -= count * unitSeconds;
  };
  take(hasUnit(units, CalendarUnit::Hour), 3600, out.hour);
  take(hasUnit(units, CalendarUnit::Minute), 60, out.minute);
  take(hasUnit(units, CalendarUnit::Second), 1, out.second);
  if (hasUnit(units, CalendarUnit::Nanosecond)) out.nanosecond = std::llround(rest * 1e9);
  return out;
}

// Builds a date from the defined fields. A given day decides the date and the weekday and week
// fields are then ignored; without one, a weekday counts when some week field goes with it. Any
// field beyond its limit makes the whole result nullopt.
std::optional<Date> Calendar::dateFromComponents(const DateComponents& c) const {
  std::lock_guard lock(impl_->mutex);
  icu::Calendar* cal = impl_->get();
  if (!cal) return std::nullopt;
  // Removes what the last calculation left, so fields not set below take ICU's defaults and not
  // old values.
  cal->clear();
  bool ok = true;
  auto set = [&](UCalendarDateFields f, int64_t value, int64_t limit, int64_t offset = 0) {
    if (!DateComponents::isDefined(value)) return;
    auto v = fieldValue(value, limit, offset);
    if (!v) {
      ok = false;
      return;
    }
    cal->set(f, *v);
  };
  set(UCAL_ERA, c.era, kMaxYears);
  set(UCAL_YEAR, c.year, kMaxYears);
  set(UCAL_YEAR_WOY, c.yearForWeekOfYear, kMaxYears);
  // ICU's Gregorian calendar starts an empty date in 1970; the first year is the start of
  // every other field, so it is here too.
  if (!DateComponents::isDefined(c.year) && !DateComponents::isDefined(c.yearForWeekOfYear) &&
      !impl_->isChinese()) {
    cal->set(UCAL_YEAR, 1);
  }
  set(UCAL_MONTH, c.month, kInt32Max - 1, -1);
  // A leap month has the same number as the month it follows, so this flag is what tells the two
  // apart.
  if (c.leapMonth && impl_->isChinese()) cal->set(UCAL_IS_LEAP_MONTH, 1);
  if (DateComponents::isDefined(c.day)) {
    set(UCAL_DATE, c.day, kInt32Max);
  } else if (DateComponents::isDefined(c.weekday) && (DateComponents::isDefined(c.weekdayOrdinal) ||
                                                      DateComponents::isDefined(c.weekOfMonth) ||
                                                      DateComponents::isDefined(c.weekOfYear))) {
    set(UCAL_WEEK_OF_YEAR, c.weekOfYear, kInt32Max);
    set(UCAL_WEEK_OF_MONTH, c.weekOfMonth, kInt32Max);
    set(UCAL_DAY_OF_WEEK_IN_MONTH, c.weekdayOrdinal, kInt32Max);
    // Set last so ICU resolves the day from the weekday and the week just given.
    set(UCAL_DAY_OF_WEEK, c.weekday, kInt32Max);
  }
  set(UCAL_HOUR_OF_DAY, c.hour, kInt32Max);
  set(UCAL_MINUTE, c.minute, kInt32Max);
  set(UCAL_SECOND, c.second, kInt32Max);
  if (!ok) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  double millis = cal->getTime(status);
  if (U_FAILURE(status) || !inRange(millis)) return std::nullopt;
  double seconds = millis / 1000.0;
  // ICU calendars stop at milliseconds, so the finer part is added to the finished time.
  if (DateComponents::isDefined(c.nanosecond)) seconds += static_cast<double>(c.nanosecond) / 1e9;
  if (!inRange(seconds * 1000.0)) return std::nullopt;
  return Date::fromTimeIntervalSince1970(seconds);
}

// Calendar units are added first, from the largest down, and the order matters: January 30 plus
// one month and one day goes through February 28 to March 1 in a common year, while adding the day
// first would end on February 28. Hours and shorter units are then added as elapsed seconds. One
// day therefore keeps the wall time across a clock change, and 24 hours may not.
std::optional<Date> Calendar::dateByAddingComponents(const DateComponents& c, Date date) const {
  double millis = date.timeIntervalSince1970() * 1000.0;
  if (!inRange(millis)) return std::nullopt;
  std::lock_guard lock(impl_->mutex);
  icu::Calendar* cal = impl_->get();
  if (!cal) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(millis, status);
  bool ok = true;
  bool moved = false;
  auto add = [&](UCalendarDateFields f, int64_t amount, int64_t limit) {
    if (!DateComponents::isDefined(amount) || amount == 0) return;
    auto v = fieldValue(amount, limit);
    if (!v) {
      ok = false;
      return;
    }
    cal->add(f, *v, status);
    moved = true;
  };
  add(UCAL_ERA, c.era, kMaxYears);
  add(UCAL_YEAR, c.year, kMaxYears);
  add(UCAL_MONTH, c.month, 12 * kMaxYears);
  int64_t weeks = 0;
  for (int64_t w : {c.weekOfYear, c.weekOfMonth}) {
    if (!DateComponents::isDefined(w)) continue;
    // Each count is checked before it joins the 64-bit sum, which keeps the sum from overflowing.
    // The sum is checked against the 32-bit limit again in `add`.
    if (w > kInt32Max || w < -kInt32Max)
      ok = false;
    else
      weeks += w;
  }
  add(UCAL_WEEK_OF_YEAR, weeks, kInt32Max);
  add(UCAL_DATE, c.day, kInt32Max);
  if (!ok || U_FAILURE(status)) return std::nullopt;
  double result = millis;
  if (moved) {
    // Puts back the fraction of a millisecond that ICU drops. With nothing moved, the original
    // value is used untouched.
    result = cal->getTime(status) + (millis - std::floor(millis));
    if (U_FAILURE(status)) return std::nullopt;
  }
  double seconds = result / 1000.0;
  auto elapsed = [&](int64_t amount, double unitSeconds) {
    if (DateComponents::isDefined(amount)) seconds += static_cast<double>(amount) * unitSeconds;
  };
  elapsed(c.hour, 3600);
  elapsed(c.minute, 60);
  elapsed(c.second, 1);
  elapsed(c.nanosecond, 1e-9);
  if (!inRange(seconds * 1000.0)) return std::nullopt;
  return Date::fromTimeIntervalSince1970(seconds);
}

std::optional<CalendarRange> Calendar::rangeOfUnit(CalendarUnit smaller, CalendarUnit larger,
                                                   Date date) const {
  using U = CalendarUnit;
  // A range is a first value and a count, so {0, 24} means 0 to 23. These pairs are answered
  // before the date is looked at, so even an out-of-range date gets them.
  if (smaller == U::Month && larger == U::Year) return CalendarRange{1, 12};
  if (smaller == U::Hour && larger == U::Day) return CalendarRange{0, 24};
  if (smaller == U::Minute && larger == U::Hour) return CalendarRange{0, 60};
  if (smaller == U::Second && larger == U::Minute) return CalendarRange{0, 60};
  if (smaller == U::Weekday && (larger == U::WeekOfMonth || larger == U::WeekOfYear)) {
    return CalendarRange{1, 7};
  }
  bool dayInMonth = smaller == U::Day && larger == U::Month;
  bool dayInYear = smaller == U::Day && larger == U::Year;
  bool weekInMonth = smaller == U::WeekOfMonth && larger == U::Month;
  if (!dayInMonth && !dayInYear && !weekInMonth) return std::nullopt;

  double millis = date.timeIntervalSince1970() * 1000.0;
  if (!inRange(millis)) return std::nullopt;
  std::lock_guard lock(impl_->mutex);
  icu::Calendar* cal = impl_->get();
  if (!cal) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(millis, status);
  CalendarRange range;
  if (dayInMonth || dayInYear) {
    // The last day is the day before the first of the next month (year). ICU's actual
    // maximum of the day field misses the length of Chinese leap months; stepping does not.
    UCalendarDateFields day = dayInMonth ? UCAL_DATE : UCAL_DAY_OF_YEAR;
    // Going to day 1 first keeps the month step from being shortened, as it would be from January
    // 31. For February 15, 2024 the steps are February 1, March 1 and February 29, giving {1, 29}.
    cal->set(day, 1);
    cal->add(dayInMonth ? UCAL_MONTH : UCAL_YEAR, 1, status);
    cal->add(UCAL_DATE, -1, status);
    range = {1, cal->get(day, status)};
  } else {
    // Read before the day is changed, while the calendar still stands on the date asked about.
    int32_t lastDay = cal->getActualMaximum(UCAL_DATE, status);
    cal->set(UCAL_DATE, 1);
    int32_t first = cal->get(UCAL_WEEK_OF_MONTH, status);
    cal->set(UCAL_DATE, lastDay);
    int32_t last = cal->get(UCAL_WEEK_OF_MONTH, status);
    // The first week may be number 0 when the month's opening days are too few to make a week 1;
    // weeks 0 to 4 give {0, 5}.
    range = {first, last - first + 1};
  }
  if (U_FAILURE(status)) return std::nullopt;
  return range;
}

// Finds the span of the given unit that contains the date, as a start and a length in seconds.
// Units without a case in either switch give nullopt.
std::optional<DateInterval> Calendar::rangeOfUnit(CalendarUnit unit, Date date) const {
  double millis = date.timeIntervalSince1970() * 1000.0;
  if (!inRange(millis)) return std::nullopt;
  std::lock_guard lock(impl_->mutex);
  icu::Calendar* cal = impl_->get();
  if (!cal) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(millis, status);

  // Hours, minutes and seconds are whole spans of elapsed time that start where the wall
  // clock's smaller fields are zero.
  auto fixedSpan = [&](int64_t intoSpanMillis, double spanSeconds) -> std::optional<DateInterval> {
    if (U_FAILURE(status)) return std::nullopt;
    // At 10:20:30.250 the hour is 1230250 ms old, and taking that off gives 10:00:00.000. floor
    // drops the part below a millisecond, before 1970 as well.
    double start = std::floor(millis) - static_cast<double>(intoSpanMillis);
    return DateInterval{Date::fromTimeIntervalSince1970(start / 1000.0), spanSeconds};
  };
  auto ms = [&](UCalendarDateFields f) { return static_cast<int64_t>(cal->get(f, status)); };
  switch (unit) {
    case CalendarUnit::Hour:
      return fixedSpan(ms(UCAL_MINUTE) * 60000 + ms(UCAL_SECOND) * 1000 + ms(UCAL_MILLISECOND),
                       3600);
    case CalendarUnit::Minute:
      return fixedSpan(ms(UCAL_SECOND) * 1000 + ms(UCAL_MILLISECOND), 60);
    case CalendarUnit::Second:
      return fixedSpan(ms(UCAL_MILLISECOND), 1);
    default:
      break;
  }

  // Days and longer: go to the first day of the span at midnight, take the time, step one
  // span on and go to midnight again (a day may begin later than 00:00 when the clocks
  // jump forward at midnight).
  UCalendarDateFields step;
  int32_t stepAmount = 1;
  switch (unit) {
    case CalendarUnit::Year:
      cal->set(UCAL_DAY_OF_YEAR, 1);
      step = UCAL_YEAR;
      break;
    case CalendarUnit::Month:
      cal->set(UCAL_DATE, 1);
      step = UCAL_MONTH;
      break;
    case CalendarUnit::Day:
      step = UCAL_DATE;
      break;
    case CalendarUnit::WeekOfYear:
    case CalendarUnit::WeekOfMonth: {
      int32_t weekday = cal->get(UCAL_DAY_OF_WEEK, status);
      int32_t first = cal->getFirstDayOfWeek(status);
      // Days back to the start of the week, always 0 to 6. With weeks starting on Monday (2), a
      // Sunday (1) gives (1 - 2 + 7) % 7 = 6.
      cal->add(UCAL_DATE, -((weekday - first + 7) % 7), status);
      step = UCAL_DATE;
      stepAmount = 7;
      break;
    }
    default:
      return std::nullopt;
  }
  zeroTime(*cal);
  double start = cal->getTime(status);
  cal->add(step, stepAmount, status);
  zeroTime(*cal);
  double end = cal->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  // The length is the distance between two real instants, so a day that loses an hour to a clock
  // change is 82800 s long.
  return DateInterval{Date::fromTimeIntervalSince1970(start / 1000.0), (end - start) / 1000.0};
}

Date Calendar::startOfDay(Date date) const {
  auto day = rangeOfUnit(CalendarUnit::Day, date);
  // When the day cannot be worked out, the date itself comes back, so callers get no sign of the
  // failure.
  return day ? day->start : date;
}

}  // namespace qimu
