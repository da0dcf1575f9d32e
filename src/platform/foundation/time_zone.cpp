/*
 * Turns zone names, GMT offsets and the host's setting into values that share immutable ICU zones.
 * Apart from the fixed UTC zone, they are all built in named(): an offset is first spelled as a
 * custom name, and the host's zone is looked up again by its ICU identifier. local() asks the
 * context's override under its mutex, then a machine zone cached for the process.
 */
#include "platform/foundation/time_zone.h"

#include "platform/foundation/app_context.h"
#include "platform/foundation/icu_text.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace qimu {

// The name is also what ICU knows the zone by, so calendars and formatters rebuild the same
// zone from it. ICU's const TimeZone operations are safe to call from several threads.
struct TimeZone::Impl {
  // Kept as the caller spelled it. Equality compares this text, so "UTC" and "GMT" are different
  // zones even with equal offsets.
  std::string name;
  std::unique_ptr<icu::TimeZone> zone;
};

namespace {

// The zone the context was given (TimeZone::setDefault), else the machine's.
struct DefaultZone {
  std::mutex mutex;
  std::optional<TimeZone> zone;
};

DefaultZone& defaultZone() {
  return AppContext::current().state<DefaultZone>();
}

}  // namespace

TimeZone::TimeZone() : impl_(utc().impl_) {}

TimeZone TimeZone::utc() {
  static const std::shared_ptr<const Impl> kUtc = [] {
    auto impl = std::make_shared<Impl>();
    impl->name = "UTC";
    impl->zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    return impl;
  }();
  return TimeZone(kUtc);
}

std::optional<TimeZone> TimeZone::named(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
      icu::StringPiece(name.data(), static_cast<int32_t>(name.size())))));
  // ICU answers an unrecognised name with its unknown zone, not with null, so both are tested.
  if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
  auto impl = std::make_shared<Impl>();
  impl->name = std::string(name);
  impl->zone = std::move(zone);
  return TimeZone(std::move(impl));
}

std::optional<TimeZone> TimeZone::fromSecondsFromGMT(int seconds) {
  constexpr int kLimit = 18 * 3600;
  if (seconds < -kLimit || seconds > kLimit) return std::nullopt;
  std::string name = "GMT";
  if (seconds != 0) {
    // The sign is printed separately, so the divisions work on a positive number: -12600 has
    // magnitude 12600, giving 3 hours and 30 minutes, "GMT-0330".
    int magnitude = std::abs(seconds);
    char buffer[32];
    if (magnitude % 60 == 0) {
      std::snprintf(buffer, sizeof buffer, "%c%02d%02d", seconds < 0 ? '-' : '+', magnitude / 3600,
                    magnitude / 60 % 60);
    } else {
      // Odd seconds need the colon form: 3661 gives "GMT+01:01:01".
      std::snprintf(buffer, sizeof buffer, "%c%02d:%02d:%02d", seconds < 0 ? '-' : '+',
                    magnitude / 3600, magnitude / 60 % 60, magnitude % 60);
    }
    name += buffer;
  }
  return named(name);
}

TimeZone TimeZone::local() {
  {
    // The inner block releases the mutex before the machine's zone is detected.
    DefaultZone& zone = defaultZone();
    std::lock_guard lock(zone.mutex);
    if (zone.zone) return *zone.zone;
  }
  // The machine's zone does not change under a running process; read it once.
  static const TimeZone kMachine = [] {
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    if (host && *host != icu::TimeZone::getUnknown()) {
      icu::UnicodeString id;
      if (auto zone = named(utf8FromICUString(host->getID(id)))) return *zone;
    }
    return utc();
  }();
  return kMachine;
}

void TimeZone::setDefault(std::optional<TimeZone> zone) {
  exchangeDefault(std::move(zone));
}

std::optional<TimeZone> TimeZone::exchangeDefault(std::optional<TimeZone> zone) {
  DefaultZone& current = defaultZone();
  std::lock_guard lock(current.mutex);
  // Swapping under one lock ensures that the caller gets exactly the zone it replaced.
  return std::exchange(current.zone, std::move(zone));
}

const std::string& TimeZone::name() const {
  return impl_->name;
}

int TimeZone::secondsFromGMT(Date date) const {
  double seconds = date.timeIntervalSince1970();
  if (!std::isfinite(seconds)) return 0;
  int32_t raw = 0;
  int32_t dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  // ICU takes milliseconds, and false says that they count from GMT, not local time. Both results
  // are milliseconds too: raw -18000000 plus dst 3600000 gives -14400 seconds.
  impl_->zone->getOffset(seconds * 1000.0, false, raw, dst, status);
  if (U_FAILURE(status)) return 0;
  return (raw + dst) / 1000;
}

}  // namespace qimu
