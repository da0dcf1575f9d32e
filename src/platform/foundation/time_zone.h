#pragma once
// Time zones: named zones of the tz database ("Asia/Shanghai", "UTC"), fixed offsets from GMT,
// and the device's local zone. A TimeZone is an immutable value; copies are cheap and may be
// used from any thread.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/date.h"
#include "platform/foundation/scoped_override.h"

namespace qimu {

class TimeZone {
 public:
  // UTC.
  TimeZone();

  // The zone named `name` in the tz database ("Asia/Shanghai", "UTC", "GMT", "EST"), or a
  // custom offset name ("GMT+0800"); nullopt for a name nobody knows. Names are case-sensitive.
  static std::optional<TimeZone> named(std::string_view name);
  static TimeZone utc();
  // A zone that is always `seconds` ahead of GMT (negative: behind), named "GMT" for 0 and
  // "GMT+0800" style otherwise; nullopt beyond 18 hours either way.
  static std::optional<TimeZone> fromSecondsFromGMT(int seconds);

  // The device's zone: the one installed with setDefault, else the machine's (the TZ
  // variable, then /etc/localtime), else UTC. Tests install a zone so they never depend on
  // the machine.
  static TimeZone local();
  // Installs the zone that local() answers; nullopt goes back to the machine's zone.
  static void setDefault(std::optional<TimeZone> zone);
  // The same, answering the zone installed before (nullopt: none was).
  static std::optional<TimeZone> exchangeDefault(std::optional<TimeZone> zone);

  // The zone's name ("Asia/Shanghai", "UTC", "GMT+0800").
  const std::string& name() const;
  // The offset from GMT in seconds at `date` (daylight saving included).
  int secondsFromGMT(Date date) const;
  int secondsFromGMT() const { return secondsFromGMT(Date::now()); }

  bool operator==(const TimeZone& other) const { return name() == other.name(); }

 private:
  struct Impl;
  explicit TimeZone(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};

// Scopes a default zone for a test: installs `zone`, restores the previous one when done.
using ScopedDefaultTimeZone = ScopedOverride<TimeZone, &TimeZone::exchangeDefault>;

}  // namespace qimu
