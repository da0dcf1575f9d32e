#pragma once
// BTSemaphore: a counting semaphore over a POSIX semaphore, with a tracked count and a tested
// (not held) timed wait. Each operation answers 0 for success or a system error code.
#include <semaphore.h>

#include <atomic>
#include <cstdint>

namespace qimu {

class BTSemaphore {
 public:
  // What trywait answers when the semaphore was not available in time (or on failure).
  static constexpr int kTimedOut = 258;

  // No semaphore yet, mSeconds 0, isWait false.
  BTSemaphore() = default;
  // Destroys the semaphore when there is one.
  ~BTSemaphore();
  BTSemaphore(const BTSemaphore&) = delete;
  BTSemaphore& operator=(const BTSemaphore&) = delete;

  // Creates the semaphore with an initial count (an earlier one is destroyed first); on
  // success mValue becomes the count.
  int initialize(int32_t count);
  // Blocks until the semaphore is available; on success mValue decreases by one and isWait
  // becomes true. EINVAL before initialize.
  int wait();
  // Signals the semaphore; on success mValue increases by one and isWait becomes false.
  // EINVAL before initialize.
  int post();
  // Waits at most mSeconds (whole seconds; the fraction is dropped) plus 1000 nanoseconds.
  // When the semaphore was available, posts it again at once, so it is only tested, and
  // answers 0; otherwise kTimedOut.
  int trywait();

  int32_t mValue() const { return mValue_.load(); }
  void setMValue(int32_t value) { mValue_.store(value); }
  double mSeconds() const { return mSeconds_.load(); }
  void setMSeconds(double seconds) { mSeconds_.store(seconds); }
  bool isWait() const { return isWait_.load(); }

 private:
  sem_t msem_{};
  bool initialized_ = false;
  std::atomic<double> mSeconds_{0};
  std::atomic<bool> isWait_{false};
  std::atomic<int32_t> mValue_{0};
};

}  // namespace qimu
