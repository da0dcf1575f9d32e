#pragma once
// The main run loop: work posted from any thread runs on the thread that runs the loop,
// in order; delayed calls and timers run when due on the current Clock.
#include <chrono>
#include <functional>
#include <memory>

namespace qimu {

using Task = std::function<void()>;
// Identifies who asked for a delayed call, so that all of its pending calls can be cancelled
// (the platform's "cancel previous perform requests with target").
using TargetId = const void*;

class Timer;

class RunLoop {
 public:
  // The main loop of the process.
  static RunLoop& main();

  // Queues a task to run on the loop's thread (never synchronously, even from that thread).
  void dispatch(Task task);
  // Runs `fn` after `seconds` on the loop; `target` may be null.
  void performAfter(double seconds, TargetId target, Task fn);
  // Cancels every pending delayed call made for `target`.
  void cancelPerforms(TargetId target);

  // Runs queued and due work until `predicate` is true or `timeoutSeconds` of real time
  // passed; true when the predicate became true. Nested calls are allowed (a blocking
  // alert runs the loop until it is answered).
  bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds);
  // Runs whatever is queued or due now, without waiting; returns the number of tasks run.
  size_t runPending();
  // Runs until stop() is called.
  void run();
  void stop();

  bool isMainThread() const;
};

// Shorthand for RunLoop::main().dispatch(fn).
void dispatchMain(Task task);
bool isMainThread();

// A one-shot or repeating timer on the main loop.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  static std::shared_ptr<Timer> scheduled(double intervalSeconds, bool repeats, std::function<void(Timer&)> fn);
  void invalidate();
  bool isValid() const;
  double interval() const;
  // Runs the timer's function now (a repeating timer keeps its schedule).
  void fire();

  virtual ~Timer() = default;
};

}  // namespace qimu
