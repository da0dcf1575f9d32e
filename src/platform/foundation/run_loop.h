#pragma once
// The main run loop: work posted from any thread runs on the main thread, in order; delayed
// calls and timers run when due on the current Clock.
//
// The main thread is the process's initial thread (the one that runs main() and, under
// GoogleTest, every test). makeCurrentThreadMain() hands the role to another thread.
// Only the main thread runs the loop's work: runUntil() and run() called on another thread
// just wait (sleeping, never spinning) for their condition, and runPending() runs nothing
// there. ManualClock::advance is the exception: it runs due delayed calls and timers on
// whichever thread calls it.
//
// A task that throws is logged and the loop goes on.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace qimu {

using Task = std::function<void()>;
// Identifies who asked for a delayed call, so that all of its pending calls can be cancelled
// (the platform's "cancel previous perform requests with target").
using TargetId = const void*;

class Timer;
class ManualClock;

class RunLoop {
 public:
  // The main loop of the current application context (it lives as long as the context).
  static RunLoop& main();

  // Queues a task to run on the loop's thread (never synchronously, even from that thread).
  void dispatch(Task task);
  // Runs the task on the main thread and returns once it ran: inline when called on the
  // main thread, else queued and waited for (the main thread must be running the loop).
  // Returns at once, without running it, if the loop's work is discarded meanwhile.
  void dispatchSync(Task task);

  // Runs `fn` after `seconds` on the loop; `target` may be null. A delay of zero or less
  // means "on the next turn". Calls due at the same time run in the order they were made.
  void performAfter(double seconds, TargetId target, Task fn);
  // The same, with a selector text so that the target's calls can be cancelled one kind at
  // a time.
  void performAfter(double seconds, TargetId target, std::string selector, Task fn);
  // The same, remembering the call's argument, so that a call can be cancelled by target,
  // selector and argument together (`performSelector:withObject:afterDelay:`; absent for
  // `nil`).
  void performAfter(double seconds, TargetId target, std::string selector, Value argument,
                    Task fn);
  // Cancels every pending delayed call made for `target` (nothing for a null target).
  void cancelPerforms(TargetId target);
  // Cancels the target's pending delayed calls made with that selector, whatever their
  // argument.
  void cancelPerforms(TargetId target, std::string_view selector);
  // Cancels the target's pending calls made with that selector and an equal argument
  // (Value equality: objects by isEqual; absent matches absent only)
  // (`cancelPreviousPerformRequestsWithTarget:selector:object:`).
  void cancelPerforms(TargetId target, std::string_view selector, const Value& argument);

  // Runs queued and due work until `predicate` is true or `timeoutSeconds` of real time
  // passed; true when the predicate became true. The predicate is checked before any work
  // and after every task. Nested calls are allowed (a blocking alert runs the loop until it
  // is answered). While a ManualClock is installed, waiting does not advance it.
  bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds);
  // Runs whatever is queued or due now, without waiting, including work that this work
  // queues, until nothing is left; returns the number of tasks run. Delayed calls count as
  // due when due at the moment runPending was called. Work that keeps re-queuing itself is
  // cut off after a large number of turns, with a log line.
  size_t runPending();
  // Runs until stop() is called. Nested runs are allowed; stop() ends the innermost.
  void run();
  // Ends the innermost run(); does nothing when no run() is active.
  void stop();
  // Ends every active run(), the nested ones (a blocking alert's) and the outermost.
  void stopAll();
  // True from a stopAll() until the outermost run() has ended: a wait of its own (runUntil
  // in a loop, as the verification code's) ends then too, or the application could not stop.
  bool isStoppingAll() const;
  // Wakes a waiting runUntil so that it checks its predicate again now (useful when the
  // predicate is changed by another thread without queuing work).
  void wakeUp();

  // Calls `fn` on the main thread each time the loop ran work and has none left for now:
  // before a runUntil (or run) goes to sleep, and at the end of runPending. It is called
  // once per batch of work, never while the loop is idle (the platform's "before waiting"
  // observer); work it queues runs before the loop sleeps, and calls it again. Answers the
  // observer's number for removeBeforeWaitingObserver.
  uint64_t addBeforeWaitingObserver(Task fn);
  void removeBeforeWaitingObserver(uint64_t observer);

  bool isMainThread() const;
  // Makes the calling thread the main thread.
  void makeCurrentThreadMain();

  // Drops every queued task and delayed call and invalidates every scheduled timer
  // (tests: ScopedManualClock does this when it ends).
  void discardAll();
  // Number of queued tasks plus pending delayed calls and timers (tests).
  size_t pendingCount() const;

  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

 private:
  friend class Timer;
  friend class Clock;
  friend class ManualClock;
  struct Impl;
  struct Main;
  RunLoop();
  ~RunLoop();

  // Runs, in order of due time, delayed calls and timers due at or before `limit`,
  // moving `clock` to each one's due time first.
  void runDelayedThrough(double limit, ManualClock& clock);
  // Moves every pending due time by `seconds` (the clock was replaced).
  void shiftDueTimes(double seconds);

  std::unique_ptr<Impl> impl_;
};

// Shorthand for RunLoop::main().dispatch(fn).
void dispatchMain(Task task);
// Shorthand for RunLoop::main().dispatchSync(fn) (the platform's "perform on main thread
// and wait until done").
void dispatchMainSync(Task task);
bool isMainThread();

// A one-shot or repeating timer on the main loop. The loop holds a scheduled timer until it
// is invalidated (a one-shot timer invalidates itself after firing). A repeating timer's
// next firing is one interval after the due time of the last one; firings missed while the
// loop was busy are skipped, not made up. Invalidation releases the timer's function.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  // Intervals under 0.1 ms (and NaN) count as 0.1 ms.
  static std::shared_ptr<Timer> scheduled(double intervalSeconds, bool repeats,
                                          std::function<void(Timer&)> fn);
  // Stops the timer; safe from inside its own function and from any thread.
  void invalidate();
  bool isValid() const;
  double interval() const;
  bool repeats() const;
  // Runs the timer's function now (a repeating timer keeps its schedule, a one-shot timer
  // is then invalidated). Does nothing on an invalid timer.
  void fire();

  virtual ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

 private:
  friend class RunLoop;
  struct State;
  Timer(double interval, bool repeats, std::function<void(Timer&)> fn);
  // Runs the function; false when the timer was invalid.
  bool invoke();

  std::unique_ptr<State> state_;
};

}  // namespace qimu
