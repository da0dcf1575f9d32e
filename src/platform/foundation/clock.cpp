/*
 * Keeps one replaceable time source per application context, guarded by a mutex, and reads the
 * current date from it. Replacing the source moves the main run loop's due times by the difference
 * between the two clocks. Advancing the installed manual clock first lets the run loop work
 * through delayed calls up to the target, then settles on that time.
 */
#include "platform/foundation/clock.h"

#include <chrono>
#include <cmath>
#include <mutex>

#include "platform/foundation/app_context.h"
#include "platform/foundation/date.h"
#include "platform/foundation/run_loop.h"

namespace qimu {

namespace {

// The context's clock.
struct InstalledClock {
  std::mutex mutex;
  std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
};

InstalledClock& installedClock() {
  return AppContext::current().state<InstalledClock>();
}

}  // namespace

Clock& Clock::current() {
  return *currentShared();
}

std::shared_ptr<Clock> Clock::currentShared() {
  InstalledClock& installed = installedClock();
  std::lock_guard lock(installed.mutex);
  return installed.clock;
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
  // One shared instance, so that restoring the system clock twice compares equal below and shifts
  // nothing.
  static const auto system = std::make_shared<SystemClock>();
  std::shared_ptr<Clock> next = clock ? std::move(clock) : system;
  std::shared_ptr<Clock> previous;
  {
    InstalledClock& installed = installedClock();
    std::lock_guard lock(installed.mutex);
    previous = installed.clock;
    installed.clock = next;
  }
  if (previous == next) return;
  // Pending delayed calls keep the delay they had left.
  RunLoop::main().shiftDueTimes(next->now() - previous->now());
}

double SystemClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(double start) : now_(start) {}

double ManualClock::now() const {
  return now_.load();
}

void ManualClock::set(double secondsSince1970) {
  now_.store(secondsSince1970);
}

void ManualClock::moveForwardTo(double t) {
  double current = now_.load();
  // A failed exchange reloads `current`, so the loop ends once another thread has moved the clock
  // to `t` or later.
  while (current < t && !now_.compare_exchange_weak(current, t)) {
  }
}

void ManualClock::advance(double seconds) {
  if (std::isnan(seconds) || seconds < 0) seconds = 0;
  const double target = now() + seconds;
  if (Clock::currentShared().get() == this) RunLoop::main().runDelayedThrough(target, *this);
  // Covers a clock that is not installed; a later time set by a delayed call stands.
  moveForwardTo(target);
}

ScopedManualClock::ScopedManualClock(double start)
    : clock_(std::make_shared<ManualClock>(start)), previous_(Clock::currentShared()) {
  Clock::setCurrent(clock_);
}

ScopedManualClock::~ScopedManualClock() {
  // Discard first, or restoring the clock would shift work that is about to be dropped.
  RunLoop::main().discardAll();
  Clock::setCurrent(previous_);
}

Date Date::now() {
  return Date::fromTimeIntervalSince1970(Clock::currentShared()->now());
}

}  // namespace qimu
