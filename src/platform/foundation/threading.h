#pragma once
// Threads and locks of the platform.
//
// - detachThread: starts a detached, optionally named, background thread.
// - synchronized / ObjectLock: a recursive lock per object address (the platform's
//   `@synchronized`). Locks exist only while held or waited for, so the table never grows
//   beyond the objects locked at one moment.
// - Semaphore: a counting semaphore with a timed wait.
// - Plain locks are std::mutex; atomics are std::atomic.
// - One-time initialisation: a function-local static is initialised once, thread-safely
//   (`static Settings* s = new Settings();`); std::call_once covers the other cases. A
//   singleton that threads may reach while the process exits is created with `new` and never
//   destroyed.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace qimu {

// Starts `fn` on a new detached thread. The name (at most 15 bytes show) appears in
// debuggers. An exception escaping `fn` is logged instead of ending the process. False when
// the system could not start a thread (logged).
bool detachThread(std::function<void()> fn, std::string name = std::string());

// Holds the recursive lock of `object` for its lifetime. A null object locks nothing.
class ObjectLock {
 public:
  explicit ObjectLock(const void* object);
  ~ObjectLock();
  ObjectLock(const ObjectLock&) = delete;
  ObjectLock& operator=(const ObjectLock&) = delete;

 private:
  const void* object_;
  void* monitor_;
};

// Number of objects whose lock is held or waited for right now (tests).
size_t objectLocksInUse();

// Runs `fn` holding the recursive lock of `object`, and returns what it returns.
template <class Fn>
decltype(auto) synchronized(const void* object, Fn&& fn) {
  ObjectLock lock(object);
  return std::forward<Fn>(fn)();
}

// A counting semaphore.
class Semaphore {
 public:
  explicit Semaphore(long initialCount = 0) : count_(initialCount) {}
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Adds one to the count, waking one waiter.
  void signal();
  // Waits until the count is positive, then takes one.
  void wait();
  // As wait(), giving up after `seconds` of real time; false when it gave up.
  bool waitFor(double seconds);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  long count_;
};

}  // namespace qimu
