#include "platform/foundation/run_loop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/app_context.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"

namespace qimu {

namespace {

// The thread that runs static initialisation is the process's initial thread: the one
// that runs main().
const std::thread::id g_initialThread = std::this_thread::get_id();

// How long a bounded wait (runUntil with a time-out) sleeps at most before it checks its
// predicate again, so that a condition another thread changes without queuing work is still
// noticed; the same for a thread other than the main one, whose condition the main thread's
// work changes. An unbounded wait of the main thread (run(), the application's idle state)
// never wakes without a reason: work queued, its next delayed call or timer due, stop() or
// wakeUp() (from any thread; a stop signal's watcher calls stop()).
constexpr double kWaitSlice = 0.01;
// runPending stops after this many turns of work that keeps re-queuing itself.
constexpr size_t kMaxPendingTurns = 100000;
// The shortest timer interval.
constexpr double kMinTimerInterval = 0.0001;

void runGuarded(const Task& task) {
  if (!task) return;
  try {
    task();
  } catch (const std::exception& e) {
    qlog(std::string("RunLoop: a task threw: ") + e.what());
  } catch (...) {
    qlog("RunLoop: a task threw a non-standard exception");
  }
}

double clockNow() {
  return Clock::currentShared()->now();
}

double sanitizedDelay(double seconds) {
  return (std::isnan(seconds) || seconds < 0) ? 0.0 : seconds;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Timer state

struct Timer::State {
  mutable std::mutex mutex;
  bool valid = true;
  double interval = 0;
  bool repeats = false;
  // Shared so that a running function survives its timer being invalidated meanwhile.
  std::shared_ptr<std::function<void(Timer&)>> fn;
};

// ---------------------------------------------------------------------------------------
// Run loop

namespace {

struct Delayed {
  TargetId target = nullptr;
  std::string selector;
  Task fn;
  std::shared_ptr<Timer> timer;
  Value argument;
};

// Ordered by due time, then by the order of scheduling.
using DueKey = std::pair<double, uint64_t>;

}  // namespace

struct RunLoop::Impl {
  mutable std::mutex mutex;
  std::condition_variable cv;
  std::deque<Task> queue;
  std::map<DueKey, Delayed> delayed;
  uint64_t nextSeq = 1;
  uint64_t wakeSeq = 0;
  // Stop flags of the active run() calls, innermost last.
  std::vector<std::atomic<bool>*> runFrames;
  // Set by stopAll() while a run() is active, until the outermost one ends.
  std::atomic<bool> stoppingAll{false};
  // The "before waiting" observers, in the order added, and whether work ran since they
  // were last called.
  std::vector<std::pair<uint64_t, std::shared_ptr<Task>>> beforeWaiting;
  uint64_t nextObserver = 1;
  bool ranSinceObserved = false;
  std::atomic<std::thread::id> mainThread;

  void notify() {
    ++wakeSeq;
    cv.notify_all();
  }

  void schedule(double due, Delayed entry) {
    {
      std::lock_guard lock(mutex);
      delayed.emplace(DueKey{due, nextSeq++}, std::move(entry));
      notify();
    }
  }

  // Removes the entries matching `pred` and hands them back, so that the caller destroys
  // them (and whatever they capture) outside the lock.
  template <class Pred>
  std::vector<Delayed> removeDelayed(Pred pred) {
    std::vector<Delayed> removed;
    std::lock_guard lock(mutex);
    for (auto it = delayed.begin(); it != delayed.end();) {
      if (pred(it->second)) {
        removed.push_back(std::move(it->second));
        it = delayed.erase(it);
      } else {
        ++it;
      }
    }
    return removed;
  }

  void executeDelayed(double due, const Delayed& entry) {
    if (!entry.timer) {
      runGuarded(entry.fn);
      return;
    }
    const std::shared_ptr<Timer>& timer = entry.timer;
    if (!timer->invoke()) return;
    if (!timer->repeats()) {
      timer->invalidate();
      return;
    }
    if (!timer->isValid()) return;
    const double interval = timer->interval();
    const double now = clockNow();
    double next = due + interval;
    if (next <= now) {
      // The loop was late: skip the firings that were missed.
      next = due + interval * (std::floor((now - due) / interval) + 1);
      if (next <= now) next = now + interval;
    }
    schedule(next, Delayed{nullptr, {}, {}, timer, Value()});
  }

  // One turn: the tasks queued when the turn began, then the delayed calls that existed
  // when the turn began and are due at `now`. Stops early once `stopCheck` answers true.
  size_t runTurn(const std::function<bool()>* stopCheck, double now) {
    size_t queued = 0;
    uint64_t seqLimit = 0;
    {
      std::lock_guard lock(mutex);
      queued = queue.size();
      seqLimit = nextSeq;
    }
    size_t ran = 0;
    for (size_t i = 0; i < queued; ++i) {
      Task task;
      {
        std::lock_guard lock(mutex);
        if (queue.empty()) break;
        task = std::move(queue.front());
        queue.pop_front();
      }
      runGuarded(task);
      ++ran;
      if (stopCheck && *stopCheck && (*stopCheck)()) {
        std::lock_guard lock(mutex);
        ranSinceObserved = true;
        return ran;
      }
    }
    for (;;) {
      DueKey key;
      Delayed entry;
      {
        std::lock_guard lock(mutex);
        auto it = delayed.begin();
        while (it != delayed.end() && it->first.first <= now && it->first.second >= seqLimit) ++it;
        if (it == delayed.end() || it->first.first > now) break;
        key = it->first;
        entry = std::move(it->second);
        delayed.erase(it);
      }
      executeDelayed(key.first, entry);
      ++ran;
      if (stopCheck && *stopCheck && (*stopCheck)()) break;
    }
    if (ran > 0) {
      std::lock_guard lock(mutex);
      ranSinceObserved = true;
    }
    return ran;
  }

  // Main thread: calls the "before waiting" observers when work ran since they were last
  // called; answers whether it did.
  bool observeBeforeWaiting() {
    std::vector<std::shared_ptr<Task>> observers;
    {
      std::lock_guard lock(mutex);
      if (!ranSinceObserved) return false;
      ranSinceObserved = false;
      for (const auto& entry : beforeWaiting) observers.push_back(entry.second);
    }
    for (const auto& observer : observers) runGuarded(*observer);
    return true;
  }

  // Sleeps until work may be there or the deadline (seconds left; negative = none) passed.
  // The main thread in an unbounded wait sleeps until then and no longer; a bounded wait,
  // or one on another thread, at most one wait slice.
  void waitForWork(double secondsLeft, bool onMain) {
    auto clock = Clock::currentShared();
    const bool manual = dynamic_cast<ManualClock*>(clock.get()) != nullptr;
    const double now = clock->now();
    const bool sliced = !onMain || secondsLeft >= 0;
    double wait = sliced ? kWaitSlice : std::numeric_limits<double>::infinity();
    if (secondsLeft >= 0) wait = std::min(wait, secondsLeft);
    std::unique_lock lock(mutex);
    if (onMain) {
      if (!queue.empty()) return;
      if (!delayed.empty()) {
        const double due = delayed.begin()->first.first;
        if (due <= now) return;
        // A manual clock does not move while we wait, so its calls cannot fall due.
        if (!manual) wait = std::min(wait, due - now);
      }
    }
    if (wait <= 0) return;
    // (A due time far ahead is looked at again after an hour: no clock conversion overflows.)
    if (!std::isinf(wait)) wait = std::min(wait, 3600.0);
    const uint64_t seen = wakeSeq;
    if (std::isinf(wait)) {
      cv.wait(lock, [&] { return wakeSeq != seen; });
    } else {
      cv.wait_for(lock, std::chrono::duration<double>(wait), [&] { return wakeSeq != seen; });
    }
  }
};

RunLoop::RunLoop() : impl_(std::make_unique<Impl>()) {
  impl_->mainThread.store(g_initialThread == std::thread::id() ? std::this_thread::get_id()
                                                               : g_initialThread);
}

RunLoop::~RunLoop() {
  // What other threads queued is taken under the lock they queued it with (so its writes are
  // seen), and let go outside it (a task's captures may queue more as they go).
  std::deque<Task> queued;
  std::map<DueKey, Delayed> delayed;
  {
    std::lock_guard lock(impl_->mutex);
    queued.swap(impl_->queue);
    delayed.swap(impl_->delayed);
  }
}

struct RunLoop::Main {
  RunLoop loop;
};

RunLoop& RunLoop::main() {
  return AppContext::current().state<Main>().loop;
}

void RunLoop::dispatch(Task task) {
  if (!task) return;
  std::lock_guard lock(impl_->mutex);
  impl_->queue.push_back(std::move(task));
  impl_->notify();
}

void RunLoop::dispatchSync(Task task) {
  if (!task) return;
  if (isMainThread()) {
    runGuarded(task);
    return;
  }
  struct Done {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  };
  // Signals when the queued task is destroyed: after it ran, or when it was discarded.
  struct Signal {
    std::shared_ptr<Done> done;
    ~Signal() {
      if (!done) return;
      std::lock_guard lock(done->mutex);
      done->done = true;
      done->cv.notify_all();
    }
  };
  auto done = std::make_shared<Done>();
  auto signal = std::make_shared<Signal>();
  signal->done = done;
  dispatch([task = std::move(task), signal = std::move(signal)] { task(); });
  std::unique_lock lock(done->mutex);
  done->cv.wait(lock, [&] { return done->done; });
}

void RunLoop::performAfter(double seconds, TargetId target, Task fn) {
  performAfter(seconds, target, std::string(), std::move(fn));
}

void RunLoop::performAfter(double seconds, TargetId target, std::string selector, Task fn) {
  performAfter(seconds, target, std::move(selector), Value(), std::move(fn));
}

void RunLoop::performAfter(double seconds, TargetId target, std::string selector,
                           Value argument, Task fn) {
  if (!fn) return;
  const double due = clockNow() + sanitizedDelay(seconds);
  impl_->schedule(due, Delayed{target, std::move(selector), std::move(fn), nullptr,
                               std::move(argument)});
}

void RunLoop::cancelPerforms(TargetId target) {
  if (!target) return;
  auto removed =
      impl_->removeDelayed([&](const Delayed& d) { return !d.timer && d.target == target; });
}

void RunLoop::cancelPerforms(TargetId target, std::string_view selector) {
  if (!target) return;
  auto removed = impl_->removeDelayed(
      [&](const Delayed& d) { return !d.timer && d.target == target && d.selector == selector; });
}

void RunLoop::cancelPerforms(TargetId target, std::string_view selector, const Value& argument) {
  if (!target) return;
  auto removed = impl_->removeDelayed([&](const Delayed& d) {
    return !d.timer && d.target == target && d.selector == selector && d.argument == argument;
  });
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
  using SteadyClock = std::chrono::steady_clock;
  const auto check = [&] { return predicate && predicate(); };
  const bool unbounded = std::isnan(timeoutSeconds) || timeoutSeconds > 1e9;
  const auto start = SteadyClock::now();
  const double timeout = unbounded ? 0 : std::max(0.0, timeoutSeconds);
  const bool onMain = isMainThread();
  for (;;) {
    if (check()) return true;
    if (onMain && impl_->runTurn(&predicate, clockNow()) > 0) continue;
    // Work ran and none is left: the observers look before the loop sleeps.
    if (onMain && impl_->observeBeforeWaiting()) continue;
    double left = -1;
    if (!unbounded) {
      left = timeout - std::chrono::duration<double>(SteadyClock::now() - start).count();
      if (left <= 0) return check();
    }
    impl_->waitForWork(left, onMain);
  }
}

size_t RunLoop::runPending() {
  if (!isMainThread()) return 0;
  const double now = clockNow();
  size_t total = 0;
  for (size_t turn = 0;; ++turn) {
    if (turn == kMaxPendingTurns) {
      qlog("RunLoop: runPending stopped: work keeps re-queuing itself");
      break;
    }
    const size_t ran = impl_->runTurn(nullptr, now);
    total += ran;
    if (ran == 0 && !impl_->observeBeforeWaiting()) break;
  }
  return total;
}

void RunLoop::run() {
  std::atomic<bool> stopped{false};
  {
    std::lock_guard lock(impl_->mutex);
    impl_->runFrames.push_back(&stopped);
  }
  runUntil([&] { return stopped.load(); }, std::numeric_limits<double>::infinity());
  std::lock_guard lock(impl_->mutex);
  auto& frames = impl_->runFrames;
  frames.erase(std::remove(frames.begin(), frames.end(), &stopped), frames.end());
  if (frames.empty()) impl_->stoppingAll = false;
}

void RunLoop::stop() {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->runFrames.empty()) impl_->runFrames.back()->store(true);
  impl_->notify();
}

void RunLoop::stopAll() {
  std::lock_guard lock(impl_->mutex);
  for (std::atomic<bool>* frame : impl_->runFrames) frame->store(true);
  if (!impl_->runFrames.empty()) impl_->stoppingAll = true;
  impl_->notify();
}

bool RunLoop::isStoppingAll() const { return impl_->stoppingAll.load(); }

void RunLoop::wakeUp() {
  std::lock_guard lock(impl_->mutex);
  impl_->notify();
}

uint64_t RunLoop::addBeforeWaitingObserver(Task fn) {
  std::lock_guard lock(impl_->mutex);
  const uint64_t id = impl_->nextObserver++;
  impl_->beforeWaiting.emplace_back(id, std::make_shared<Task>(std::move(fn)));
  return id;
}

void RunLoop::removeBeforeWaitingObserver(uint64_t observer) {
  std::shared_ptr<Task> removed;
  std::lock_guard lock(impl_->mutex);
  auto& observers = impl_->beforeWaiting;
  for (auto it = observers.begin(); it != observers.end(); ++it) {
    if (it->first != observer) continue;
    removed = std::move(it->second);
    observers.erase(it);
    break;
  }
}

bool RunLoop::isMainThread() const {
  return std::this_thread::get_id() == impl_->mainThread.load();
}

void RunLoop::makeCurrentThreadMain() {
  impl_->mainThread.store(std::this_thread::get_id());
}

void RunLoop::discardAll() {
  std::deque<Task> queue;
  std::map<DueKey, Delayed> delayed;
  {
    std::lock_guard lock(impl_->mutex);
    queue.swap(impl_->queue);
    delayed.swap(impl_->delayed);
  }
  for (auto& [key, entry] : delayed) {
    if (entry.timer) entry.timer->invalidate();
  }
  // `queue` and `delayed` are destroyed here, outside the lock: what they capture may
  // call back into the loop.
}

size_t RunLoop::pendingCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->queue.size() + impl_->delayed.size();
}

void RunLoop::runDelayedThrough(double limit, ManualClock& clock) {
  for (;;) {
    DueKey key;
    Delayed entry;
    {
      std::lock_guard lock(impl_->mutex);
      auto it = impl_->delayed.begin();
      if (it == impl_->delayed.end() || !(it->first.first <= limit)) break;
      key = it->first;
      entry = std::move(it->second);
      impl_->delayed.erase(it);
    }
    clock.moveForwardTo(key.first);
    impl_->executeDelayed(key.first, entry);
    std::lock_guard lock(impl_->mutex);
    impl_->ranSinceObserved = true;
  }
}

void RunLoop::shiftDueTimes(double seconds) {
  if (!std::isfinite(seconds) || seconds == 0) return;
  std::lock_guard lock(impl_->mutex);
  std::map<DueKey, Delayed> shifted;
  for (auto& [key, entry] : impl_->delayed) {
    shifted.emplace(DueKey{key.first + seconds, key.second}, std::move(entry));
  }
  impl_->delayed.swap(shifted);
  impl_->notify();
}

void dispatchMain(Task task) {
  RunLoop::main().dispatch(std::move(task));
}

void dispatchMainSync(Task task) {
  RunLoop::main().dispatchSync(std::move(task));
}

bool isMainThread() {
  return RunLoop::main().isMainThread();
}

// ---------------------------------------------------------------------------------------
// Timer

Timer::Timer(double interval, bool repeats, std::function<void(Timer&)> fn)
    : state_(std::make_unique<State>()) {
  state_->interval =
      (std::isnan(interval) || interval < kMinTimerInterval) ? kMinTimerInterval : interval;
  state_->repeats = repeats;
  state_->fn = std::make_shared<std::function<void(Timer&)>>(std::move(fn));
}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduled(double intervalSeconds, bool repeats,
                                        std::function<void(Timer&)> fn) {
  std::shared_ptr<Timer> timer(new Timer(intervalSeconds, repeats, std::move(fn)));
  const double due = clockNow() + timer->interval();
  RunLoop::main().impl_->schedule(due, Delayed{nullptr, {}, {}, timer, Value()});
  return timer;
}

void Timer::invalidate() {
  // The loop may hold the last reference; keep this timer alive until the call ends.
  auto self = weak_from_this().lock();
  std::shared_ptr<std::function<void(Timer&)>> released;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->valid) return;
    state_->valid = false;
    released = std::move(state_->fn);
  }
  auto removed = RunLoop::main().impl_->removeDelayed(
      [this](const Delayed& d) { return d.timer.get() == this; });
  // `released` and `removed` go here, outside every lock.
}

bool Timer::isValid() const {
  std::lock_guard lock(state_->mutex);
  return state_->valid;
}

double Timer::interval() const {
  return state_->interval;
}

bool Timer::repeats() const {
  return state_->repeats;
}

bool Timer::invoke() {
  std::shared_ptr<std::function<void(Timer&)>> fn;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->valid) return false;
    fn = state_->fn;
  }
  if (fn && *fn) {
    runGuarded([&] { (*fn)(*this); });
  }
  return true;
}

void Timer::fire() {
  auto self = weak_from_this().lock();
  if (!invoke()) return;
  if (!repeats()) invalidate();
}

}  // namespace qimu
