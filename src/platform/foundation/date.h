#pragma once
// A point in time, as seconds (with fraction) since 1970-01-01 00:00:00 UTC.
// Calendars, time zones and formatting live in calendar.h.
#include <compare>

namespace qimu {

class Date {
 public:
  // Seconds between 1970-01-01 and 2001-01-01, the platform's reference date.
  static constexpr double kReferenceDateOffset = 978307200.0;

  constexpr Date() = default;
  static constexpr Date fromTimeIntervalSince1970(double seconds) { return Date(seconds); }
  static constexpr Date fromTimeIntervalSinceReferenceDate(double seconds) {
    return Date(seconds + kReferenceDateOffset);
  }
  // The current time of the process clock (a manual clock under tests).
  static Date now();

  constexpr double timeIntervalSince1970() const { return seconds_; }
  constexpr double timeIntervalSinceReferenceDate() const { return seconds_ - kReferenceDateOffset; }
  constexpr double timeIntervalSinceDate(Date other) const { return seconds_ - other.seconds_; }
  double timeIntervalSinceNow() const { return seconds_ - now().seconds_; }
  constexpr Date byAddingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

  constexpr auto operator<=>(const Date&) const = default;
  constexpr bool operator==(const Date&) const = default;

 private:
  constexpr explicit Date(double seconds) : seconds_(seconds) {}
  double seconds_ = 0;
};

}  // namespace qimu
