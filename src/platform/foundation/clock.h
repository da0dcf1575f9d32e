#pragma once
// Where time comes from: the real clock, or a manual one that tests advance. Date::now(),
// the run loop's delayed calls and timers all read the current clock.
#include <atomic>
#include <memory>

namespace qimu {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1970-01-01 UTC.
  virtual double now() const = 0;

  // The current context's clock (the system clock unless a test installed another).
  static Clock& current();
  // The same clock, kept alive for as long as the caller holds it (safe against a clock
  // being replaced by another thread meanwhile).
  static std::shared_ptr<Clock> currentShared();
  // Installs a clock; nullptr restores the system clock. Delayed calls and timers already
  // pending on the main run loop keep the delay they had left, measured on the new clock.
  static void setCurrent(std::shared_ptr<Clock> clock);
};

class SystemClock : public Clock {
 public:
  double now() const override;
};

// A clock that moves only when told. Advancing it runs, on the calling thread and in
// order of due time, the main run loop's delayed calls and timers that fall due; each
// sees now() equal to its own due time. A call scheduled while advancing that falls due
// within the advanced span runs too. Only the installed clock drives the run loop.
class ManualClock : public Clock {
 public:
  // 2026-01-01 00:00:00 UTC unless told otherwise.
  explicit ManualClock(double start = 1767225600.0);
  double now() const override;
  // Jumps to a time (backwards too) without running anything.
  void set(double secondsSince1970);
  // Moves forward (a negative or NaN span counts as zero) and runs what fell due.
  void advance(double seconds);

 private:
  friend class RunLoop;
  // Moves to `t` unless already later.
  void moveForwardTo(double t);
  std::atomic<double> now_;
};

// Installs a ManualClock for the scope's lifetime (tests). When the scope ends, the clock
// that was current before comes back, and the main run loop's pending work (queued tasks,
// delayed calls, timers) is discarded: it belongs to the test that is ending and may refer
// to objects that no longer exist.
class ScopedManualClock {
 public:
  explicit ScopedManualClock(double start = 1767225600.0);
  ~ScopedManualClock();
  ScopedManualClock(const ScopedManualClock&) = delete;
  ScopedManualClock& operator=(const ScopedManualClock&) = delete;

  ManualClock& clock() { return *clock_; }
  double now() const { return clock_->now(); }
  void advance(double seconds) { clock_->advance(seconds); }

 private:
  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<Clock> previous_;
};

}  // namespace qimu
