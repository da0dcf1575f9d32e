#pragma once
// A fixed world for the date helper tests: a manual clock, an installed device zone and an
// installed locale ("en_US_POSIX" unless a test asks for another), so nothing depends on
// the machine.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/calendar.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/date.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/time_zone.h"

namespace qimu::testing_dates {

inline TimeZone zoneNamed(const std::string& name) {
  std::optional<TimeZone> zone = TimeZone::named(name);
  EXPECT_TRUE(zone.has_value()) << name;
  return zone.value_or(TimeZone::utc());
}

// The zones the helpers are checked in: the machine's usual UTC, China, and a zone with
// daylight saving.
inline constexpr const char* kUTC = "UTC";
inline constexpr const char* kChina = "Asia/Shanghai";
inline constexpr const char* kNewYork = "America/New_York";

// Installs the zone, the locale and a manual clock; local() builds wall-clock dates in the
// installed zone.
class DateWorld {
 public:
  explicit DateWorld(const std::string& zone, const std::string& locale = "en_US_POSIX")
      : zone_(zoneNamed(zone)), locale_(Locale(locale)) {}

  Date local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) const {
    DateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    c.second = s;
    std::optional<Date> date = Calendar::gregorian().dateFromComponents(c);
    EXPECT_TRUE(date.has_value());
    return date.value_or(Date());
  }

  // Sets "now" to a wall-clock time of the installed zone.
  void setNow(Date date) { clock_.clock().set(date.timeIntervalSince1970()); }
  Date now() const { return Date::now(); }

 private:
  ScopedDefaultTimeZone zone_;
  ScopedCurrentLocale locale_;
  ScopedManualClock clock_;
};

inline Date utc(double secondsSince1970) {
  return Date::fromTimeIntervalSince1970(secondsSince1970);
}

}  // namespace qimu::testing_dates
