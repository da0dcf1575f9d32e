// Placeholder until the run loop lands: system clock only.
#include "platform/foundation/clock.h"

#include <chrono>
#include <mutex>

#include "platform/foundation/date.h"

namespace qimu {

namespace {
std::mutex g_clockMutex;
std::shared_ptr<Clock> g_clock;
}  // namespace

Clock& Clock::current() {
  static SystemClock system;
  std::lock_guard lock(g_clockMutex);
  return g_clock ? *g_clock : system;
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
  std::lock_guard lock(g_clockMutex);
  g_clock = std::move(clock);
}

double SystemClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

Date Date::now() { return Date::fromTimeIntervalSince1970(Clock::current().now()); }

}  // namespace qimu
