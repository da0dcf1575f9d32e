#pragma once
// Where time comes from: the real clock, or a manual one that tests advance. Date::now(),
// the run loop's delayed calls and timers all read the current clock.
#include <memory>

namespace qimu {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1970-01-01 UTC.
  virtual double now() const = 0;

  // The process clock (the system clock unless a test installed another).
  static Clock& current();
  // Installs a clock; nullptr restores the system clock.
  static void setCurrent(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
 public:
  double now() const override;
};

// A clock that moves only when told. Advancing it runs, on the calling thread and in
// order of due time, the main run loop's delayed calls and timers that fall due.
class ManualClock : public Clock {
 public:
  // 2026-01-01 00:00:00 UTC unless told otherwise.
  explicit ManualClock(double start = 1767225600.0);
  double now() const override;
  void set(double secondsSince1970);
  void advance(double seconds);

 private:
  double now_;
};

// Installs a ManualClock for the scope's lifetime (tests).
class ScopedManualClock {
 public:
  explicit ScopedManualClock(double start = 1767225600.0);
  ~ScopedManualClock();
  ManualClock& clock() { return *clock_; }
  void advance(double seconds) { clock_->advance(seconds); }

 private:
  std::shared_ptr<ManualClock> clock_;
};

}  // namespace qimu
