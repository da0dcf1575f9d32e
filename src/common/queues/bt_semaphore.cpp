/*
 * Wraps an unnamed POSIX semaphore and keeps an atomic count beside it. initialize must succeed
 * before the other calls can. The count changes only after the system call has succeeded, so it
 * can briefly differ from the semaphore's own value.
 */
#include "common/queues/bt_semaphore.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <ctime>

namespace qimu {

BTSemaphore::~BTSemaphore() {
  if (initialized_) sem_destroy(&msem_);
  initialized_ = false;
  mValue_.store(-1);
}

int BTSemaphore::initialize(int32_t count) {
  if (count < 0 || static_cast<unsigned>(count) > SEM_VALUE_MAX) return EINVAL;
  if (initialized_) {
    // Initialising a live semaphore again is undefined, so the old one goes first; no thread may
    // be waiting on it at that moment.
    sem_destroy(&msem_);
    initialized_ = false;
  }
  // POSIX semaphores wake waiters in the order the scheduler picks; for threads of equal
  // priority that is first-in-first-out.
  if (sem_init(&msem_, 0, static_cast<unsigned>(count)) != 0) return errno;
  initialized_ = true;
  mValue_.store(count);
  return 0;
}

int BTSemaphore::wait() {
  if (!initialized_) return EINVAL;
  int rc;
  do {
    rc = sem_wait(&msem_);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return errno;
  mValue_.fetch_sub(1);
  isWait_.store(true);
  return 0;
}

int BTSemaphore::post() {
  if (!initialized_) return EINVAL;
  if (sem_post(&msem_) != 0) return errno;
  mValue_.fetch_add(1);
  isWait_.store(false);
  return 0;
}

int BTSemaphore::trywait() {
  if (!initialized_) return kTimedOut;
  const double seconds = mSeconds_.load();
  // Whole seconds only; a negative or absurd time-out waits no whole second.
  const time_t whole =
      (std::isfinite(seconds) && seconds > 0 && seconds < 1e9) ? static_cast<time_t>(seconds) : 0;
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += whole;
  deadline.tv_nsec += 1000;
  if (deadline.tv_nsec >= 1000000000L) {
    // Keeps the nanoseconds below one second, as timespec requires: 999999500 + 1000 becomes one
    // more second and 500 nanoseconds.
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  int rc;
  do {
    // The deadline is absolute, so a retry after a signal does not lengthen the wait.
    rc = sem_clockwait(&msem_, CLOCK_MONOTONIC, &deadline);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return kTimedOut;
  mValue_.fetch_sub(1);
  return post();
}

}  // namespace qimu
