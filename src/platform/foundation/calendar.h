#pragma once
// Calendars (Gregorian and Chinese) over a time zone and a locale: splitting a date into its
// components, building a date from components (out-of-range values roll over: month 13 is
// January of the next year, day 32 a day of the next month), adding components, differences
// in components, and the ranges of units (the days of a month, the start of a day or week).
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/date.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/time_zone.h"

namespace qimu {

// Calendar units; combine them with | to ask for several components at once.
enum class CalendarUnit : uint32_t {
  Era = 1u << 1,
  Year = 1u << 2,
  Month = 1u << 3,
  Day = 1u << 4,
  Hour = 1u << 5,
  Minute = 1u << 6,
  Second = 1u << 7,
  Weekday = 1u << 9,
  WeekdayOrdinal = 1u << 10,
  WeekOfMonth = 1u << 12,
  WeekOfYear = 1u << 13,
  YearForWeekOfYear = 1u << 14,
  Nanosecond = 1u << 15,
};

constexpr CalendarUnit operator|(CalendarUnit a, CalendarUnit b) {
  return static_cast<CalendarUnit>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
// True when every unit of `unit` is in `units`.
constexpr bool hasUnit(CalendarUnit units, CalendarUnit unit) {
  return (static_cast<uint32_t>(units) & static_cast<uint32_t>(unit)) ==
         static_cast<uint32_t>(unit);
}

// The value of a component that is not set.
inline constexpr int64_t DateComponentUndefined = std::numeric_limits<int64_t>::max();

// A date split into calendar components. Unset fields hold DateComponentUndefined. Months
// and days count from 1; weekdays run Sunday 1 to Saturday 7.
struct DateComponents {
  int64_t era = DateComponentUndefined;
  int64_t year = DateComponentUndefined;
  int64_t month = DateComponentUndefined;
  int64_t day = DateComponentUndefined;
  int64_t hour = DateComponentUndefined;
  int64_t minute = DateComponentUndefined;
  int64_t second = DateComponentUndefined;
  int64_t nanosecond = DateComponentUndefined;
  int64_t weekday = DateComponentUndefined;
  int64_t weekdayOrdinal = DateComponentUndefined;
  int64_t weekOfMonth = DateComponentUndefined;
  int64_t weekOfYear = DateComponentUndefined;
  int64_t yearForWeekOfYear = DateComponentUndefined;
  // Chinese calendar: the month is the leap month that follows the month of the same number.
  // (There the era is the 60-year cycle, 78 for 1984-2043, and the year counts 1-60 within
  // it; a year given without its era falls in the first cycle, 27 centuries BC.)
  bool leapMonth = false;

  static constexpr bool isDefined(int64_t value) { return value != DateComponentUndefined; }

  bool operator==(const DateComponents&) const = default;
};

// Identifiers of the calendars this platform offers.
namespace CalendarIdentifier {
inline constexpr std::string_view Gregorian = "gregorian";
inline constexpr std::string_view Chinese = "chinese";
}  // namespace CalendarIdentifier

// A range of component values: `location` is the first, `length` how many there are.
struct CalendarRange {
  int64_t location = 0;
  int64_t length = 0;
  bool operator==(const CalendarRange&) const = default;
};

// A span of time from `start`, `duration` seconds long.
struct DateInterval {
  Date start;
  double duration = 0;
  Date end() const { return start.byAddingTimeInterval(duration); }
  bool operator==(const DateInterval&) const = default;
};

// The Gregorian calendar follows the Julian one before 15 October 1582, as the platform's
// does (1 January of year 1 is two days before the proleptic Gregorian one).
//
// A calendar value. Its const operations may run on several threads at once (they lock an
// inner calendar); copies are cheap, so each user can also keep its own.
class Calendar {
 public:
  // The Gregorian calendar in the device's zone and the user's locale.
  Calendar();
  // "gregorian" or "chinese" (CalendarIdentifier); nullopt for any other identifier. The
  // calendar starts in the device's zone and the user's locale.
  static std::optional<Calendar> withIdentifier(std::string_view identifier);
  static Calendar gregorian();

  // The user's calendar: the one installed with setCurrent, else the Gregorian calendar in
  // TimeZone::local() and Locale::current() as they are at the call.
  static Calendar current();
  static void setCurrent(std::optional<Calendar> calendar);

  Calendar(const Calendar& other);
  Calendar& operator=(const Calendar& other);
  ~Calendar();

  const std::string& identifier() const;
  TimeZone timeZone() const;
  void setTimeZone(TimeZone zone);
  Locale locale() const;
  // Also resets the first weekday to the locale's unless one was set.
  void setLocale(Locale locale);
  // Sunday 1 to Saturday 7; the locale's unless set. Values outside 1-7 are ignored.
  int firstWeekday() const;
  void setFirstWeekday(int weekday);

  // The components of `date` named by `units`; the others stay undefined. A date outside
  // the calendar's reach (not finite, or millions of years away) gives no components.
  DateComponents components(CalendarUnit units, Date date) const;
  // The difference from `from` to `to` in the given units, larger units first (negative
  // when `to` is earlier). Weeks are counted in weekOfYear (or weekOfMonth when only that
  // is asked).
  DateComponents components(CalendarUnit units, Date from, Date to) const;

  // The date of the components. Unset fields take their first value (year 1, month 1,
  // day 1, 00:00:00); values out of range roll over into the next larger unit (month 0 is
  // December of the year before, month 13 January of the year after, day 32 of a 31-day
  // month the 1st of the next). Without a day, a weekday together with weekdayOrdinal,
  // weekOfMonth or weekOfYear picks the day. nullopt when a value is beyond what a date
  // can hold.
  std::optional<Date> dateFromComponents(const DateComponents& components) const;
  // `date` moved by the components, larger units first: a month added to 31 January is the
  // last day of February; days keep the wall-clock time; hours, minutes, seconds and
  // nanoseconds are elapsed time. nullopt when a value is beyond what a date can hold.
  std::optional<Date> dateByAddingComponents(const DateComponents& components, Date date) const;

  // The values `smaller` takes within the `larger` unit that contains `date`: Day in Month
  // (1, days of the month), Day in Year, Month in Year, Hour in Day, Minute in Hour, Second
  // in Minute, Weekday in WeekOfMonth or WeekOfYear, WeekOfMonth in Month. nullopt for other
  // pairs.
  std::optional<CalendarRange> rangeOfUnit(CalendarUnit smaller, CalendarUnit larger,
                                           Date date) const;
  // The Year, Month, Day, Hour, Minute, Second or week (WeekOfYear / WeekOfMonth, starting
  // on firstWeekday) that contains `date`. nullopt for other units.
  std::optional<DateInterval> rangeOfUnit(CalendarUnit unit, Date date) const;
  // The first moment of the day of `date` (midnight, or the first hour that exists when
  // the day starts with a daylight-saving jump).
  Date startOfDay(Date date) const;

 private:
  struct Impl;
  explicit Calendar(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace qimu
