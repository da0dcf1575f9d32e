#include "platform/foundation/run_loop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/date.h"
#include "platform/foundation/log.h"
#include "platform/foundation/stop_signal_watch.h"
#include "support/thread_asleep.h"

namespace qimu {
namespace {

constexpr double kStart = 1767225600.0;

// Every test starts and ends with an empty main loop.
class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::main().discardAll(); }
  void TearDown() override { RunLoop::main().discardAll(); }
  RunLoop& loop() { return RunLoop::main(); }
};

// Records "label@seconds-since-start" for every call that runs.
struct RunLoopRecorder {
  std::vector<std::string> events;
  void add(const std::string& label) {
    const double at = Clock::current().now() - kStart;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s@%g", label.c_str(), at);
    events.emplace_back(buf);
  }
};

TEST_F(RunLoopTest, ManualClockRunsDelayedCallsAndTimersInOrderOfDueTime) {
  // What a case schedules at time 0: a delayed call, a one-shot timer or a repeating timer.
  // `then` > 0 makes a delayed call schedule another call (label + "'") that much later.
  enum Kind { Call, OneShot, Repeating };
  struct Item {
    Kind kind;
    double delay;
    std::string label;
    double then = 0;
  };
  struct Case {
    std::string name;
    std::vector<Item> items;
    std::vector<double> advances;
    std::vector<std::string> expected;
  } cases[] = {
      {"by due time, not by scheduling order",
       {{Call, 3, "c"}, {Call, 1, "a"}, {Call, 2, "b"}},
       {5},
       {"a@1", "b@2", "c@3"}},
      {"same due time keeps scheduling order",
       {{Call, 1, "x"}, {Call, 1, "y"}, {OneShot, 1, "z"}},
       {1},
       {"x@1", "y@1", "z@1"}},
      {"repeating timer interleaves with calls",
       {{Repeating, 1, "t"}, {Call, 2.5, "d"}},
       {3},
       {"t@1", "t@2", "d@2.5", "t@3"}},
      {"a call scheduled while advancing runs when it falls within the span",
       {{Call, 1, "a", 0.5}, {Call, 2, "b", 5}},
       {3, 4},
       {"a@1", "a'@1.5", "b@2", "b'@7"}},
      {"nothing runs before its due time", {{Call, 2, "a"}}, {1.5, 0.4, 0.1}, {"a@2"}},
      {"zero delay runs on the next advance, even of zero",
       {{Call, 0, "now"}, {Call, -3, "past"}},
       {0},
       {"now@0", "past@0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedManualClock clock(kStart);
    RunLoopRecorder rec;
    std::vector<std::shared_ptr<Timer>> timers;
    for (const auto& item : c.items) {
      switch (item.kind) {
        case Call:
          loop().performAfter(item.delay, nullptr, [&rec, item, this] {
            rec.add(item.label);
            if (item.then > 0)
              loop().performAfter(item.then, nullptr, [&rec, item] { rec.add(item.label + "'"); });
          });
          break;
        case OneShot:
        case Repeating:
          timers.push_back(Timer::scheduled(item.delay, item.kind == Repeating,
                                            [&rec, item](Timer&) { rec.add(item.label); }));
          break;
      }
    }
    for (double a : c.advances) clock.advance(a);
    EXPECT_EQ(rec.events, c.expected);
    EXPECT_DOUBLE_EQ(clock.now() - kStart, [&] {
      double sum = 0;
      for (double a : c.advances) sum += a;
      return sum;
    }());
  }
}

TEST_F(RunLoopTest, CancelPerformsRemovesOnlyTheTargetsCalls) {
  ScopedManualClock clock(kStart);
  int a = 0, b = 0;
  std::vector<std::string> ran;
  loop().performAfter(1, &a, "load", [&] { ran.push_back("a.load"); });
  loop().performAfter(1, &a, "hide", [&] { ran.push_back("a.hide"); });
  loop().performAfter(2, &a, [&] { ran.push_back("a.plain"); });
  loop().performAfter(1, &b, "load", [&] { ran.push_back("b.load"); });
  loop().performAfter(1, nullptr, [&] { ran.push_back("anon"); });
  auto timer = Timer::scheduled(1, false, [&](Timer&) { ran.push_back("timer"); });

  loop().cancelPerforms(&a, "load");
  loop().cancelPerforms(nullptr);  // cancels nothing
  clock.advance(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"a.hide", "b.load", "anon", "timer"}));

  ran.clear();
  loop().performAfter(1, &a, "hide", [&] { ran.push_back("a.hide2"); });
  loop().cancelPerforms(&a);
  clock.advance(5);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(loop().pendingCount(), 0u);
}

TEST_F(RunLoopTest, CancelPerformsByArgumentRemovesOnlyCallsWithAnEqualArgument) {
  ScopedManualClock clock(kStart);
  int target = 0;
  std::vector<std::string> ran;
  const auto perform = [&](const Value& argument, std::string label) {
    loop().performAfter(1, &target, "search", argument, [&ran, label] { ran.push_back(label); });
  };
  perform(Value("abc"), "abc");
  perform(Value("xyz"), "xyz");
  perform(Value(3), "int3");
  perform(Value(), "nil");
  loop().performAfter(1, &target, "other", Value("abc"), [&] { ran.push_back("other"); });

  loop().cancelPerforms(&target, "search", Value("abc"));
  loop().cancelPerforms(&target, "search", Value(3.0));  // numbers compare by value
  loop().cancelPerforms(&target, "search", Value("nothing pending"));
  clock.advance(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"xyz", "nil", "other"}));

  // A nil argument matches only calls made with nil; the selector-only cancel takes all.
  ran.clear();
  perform(Value("abc"), "abc");
  perform(Value(), "nil");
  loop().cancelPerforms(&target, "search", Value());
  clock.advance(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"abc"}));
  ran.clear();
  perform(Value("abc"), "abc");
  perform(Value(), "nil");
  loop().cancelPerforms(&target, "search");
  clock.advance(1);
  EXPECT_TRUE(ran.empty());
}

TEST_F(RunLoopTest, RepeatingTimerInvalidatedInsideItsCallbackStopsAndReleasesItsFunction) {
  ScopedManualClock clock(kStart);
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  int fired = 0;
  std::weak_ptr<Timer> weakTimer;
  {
    auto timer = Timer::scheduled(0.75, true, [&fired, held](Timer& t) {
      if (++fired == 3) t.invalidate();
      EXPECT_EQ(t.isValid(), fired < 3);
    });
    weakTimer = timer;
    held.reset();
  }
  // The loop holds the scheduled timer although the caller dropped it.
  EXPECT_FALSE(weakTimer.expired());
  clock.advance(10);
  EXPECT_EQ(fired, 3);
  EXPECT_TRUE(weakTimer.expired());
  EXPECT_TRUE(watch.expired());  // the function and what it captured are gone
  EXPECT_EQ(loop().pendingCount(), 0u);
}

TEST_F(RunLoopTest, TimerFireInvalidateAndOneShotLifetime) {
  ScopedManualClock clock(kStart);
  RunLoopRecorder rec;
  auto repeating = Timer::scheduled(1, true, [&](Timer&) { rec.add("r"); });
  auto once = Timer::scheduled(1, false, [&](Timer&) { rec.add("o"); });
  EXPECT_EQ(repeating->interval(), 1.0);
  EXPECT_TRUE(repeating->repeats());

  clock.advance(0.5);
  repeating->fire();  // out of schedule: runs now, keeps its schedule
  clock.advance(0.5);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"r@0.5", "r@1", "o@1"}));
  EXPECT_FALSE(once->isValid());
  once->fire();  // an invalid timer does nothing

  repeating->invalidate();
  repeating->invalidate();  // twice is harmless
  repeating->fire();
  clock.advance(5);
  EXPECT_EQ(rec.events.size(), 3u);
  EXPECT_FALSE(repeating->isValid());
}

TEST_F(RunLoopTest, LateRepeatingTimerSkipsMissedFirings) {
  ScopedManualClock clock(kStart);
  RunLoopRecorder rec;
  auto timer = Timer::scheduled(1, true, [&](Timer&) { rec.add("t"); });
  // Jump past several firings without running the loop, then let it catch up.
  clock.clock().set(kStart + 3.5);
  loop().runPending();
  clock.advance(1);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"t@3.5", "t@4"}));
  timer->invalidate();
}

TEST_F(RunLoopTest, DispatchFromAnotherThreadReachesTheMainThread) {
  std::atomic<bool> ranOnMain{false};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    EXPECT_FALSE(isMainThread());
    dispatchMain([&] {
      ranOnMain = isMainThread();
      done = true;
    });
  });
  EXPECT_TRUE(loop().runUntil([&] { return done.load(); }, 5));
  worker.join();
  EXPECT_TRUE(ranOnMain);
  EXPECT_TRUE(isMainThread());
}

TEST_F(RunLoopTest, DispatchNeverRunsSynchronouslyAndKeepsOrder) {
  std::vector<int> order;
  loop().dispatch([&] {
    order.push_back(1);
    loop().dispatch([&] { order.push_back(3); });
  });
  loop().dispatch([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(loop().runPending(), 3u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(loop().runPending(), 0u);
}

TEST_F(RunLoopTest, DispatchSyncRunsOnMainAndWaits) {
  int value = 0;
  loop().dispatchSync([&] { value = 1; });  // on the main thread: inline
  EXPECT_EQ(value, 1);

  std::atomic<bool> returned{false};
  std::atomic<bool> ranOnMain{false};
  std::thread worker([&] {
    dispatchMainSync([&] { ranOnMain = isMainThread(); });
    returned = true;
  });
  EXPECT_TRUE(loop().runUntil([&] { return returned.load(); }, 5));
  worker.join();
  EXPECT_TRUE(ranOnMain);

  // A waiter is released when its task is discarded instead of run.
  std::atomic<bool> released{false};
  std::thread waiter([&] {
    dispatchMainSync([] { ADD_FAILURE() << "discarded work ran"; });
    released = true;
  });
  while (loop().pendingCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  loop().discardAll();
  waiter.join();
  EXPECT_TRUE(released);
}

TEST_F(RunLoopTest, NestedRunUntilRunsLaterWorkAndReturnsToTheOuterTask) {
  std::vector<std::string> order;
  bool answered = false;
  bool outerDone = false;
  loop().dispatch([&] {
    order.push_back("alert shown");
    // A blocking alert: the loop turns inside this task until the answer comes.
    EXPECT_TRUE(loop().runUntil([&] { return answered; }, 5));
    order.push_back("alert returned");
    outerDone = true;
  });
  loop().dispatch([&] {
    order.push_back("tap");
    answered = true;
  });
  EXPECT_TRUE(loop().runUntil([&] { return outerDone; }, 5));
  EXPECT_EQ(order, (std::vector<std::string>{"alert shown", "tap", "alert returned"}));
}

TEST_F(RunLoopTest, StopEndsTheInnermostRun) {
  std::vector<std::string> order;
  loop().dispatch([&] {
    order.push_back("outer task");
    loop().dispatch([&] {
      order.push_back("stop inner");
      loop().stop();
    });
    loop().run();  // nested
    order.push_back("inner ended");
    loop().dispatch([&] {
      order.push_back("stop outer");
      loop().stop();
    });
  });
  loop().run();
  EXPECT_EQ(order,
            (std::vector<std::string>{"outer task", "stop inner", "inner ended", "stop outer"}));
  loop().stop();  // no run active: nothing happens
}

TEST_F(RunLoopTest, RunUntilTimesOutInRealTimeWithoutAdvancingAManualClock) {
  ScopedManualClock clock(kStart);
  bool ran = false;
  loop().performAfter(0.01, nullptr, [&] { ran = true; });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(loop().runUntil([] { return false; }, 0.05));
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(elapsed, 0.05);
  EXPECT_LT(elapsed, 2.0);
  EXPECT_FALSE(ran);
  EXPECT_EQ(clock.now(), kStart);
  clock.advance(0.01);
  EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, RealClockDelayedCallAndTimerRunWhileWaiting) {
  std::atomic<int> ticks{0};
  bool called = false;
  loop().performAfter(0.02, nullptr, [&] { called = true; });
  auto timer = Timer::scheduled(0.01, true, [&](Timer& t) {
    if (++ticks == 3) t.invalidate();
  });
  EXPECT_TRUE(loop().runUntil([&] { return called && ticks == 3; }, 5));
  EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, PredicateSetByAnotherThreadIsNoticedWithoutQueuedWork) {
  std::atomic<bool> flag{false};
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    flag = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(loop().runUntil([&] { return flag.load(); }, 10));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  worker.join();
}

// How many times the calling thread has given up the processor waiting (voluntary context
// switches): a loop that polls wakes every few milliseconds, one that sleeps until something
// happens only a few times however long it waits.
long waitsOfThisThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// An idle main loop sleeps until it has something to do, and wakes for it at once: work
// dispatched from another thread, a timer falling due, a stop signal.
TEST_F(RunLoopTest, AnIdleLoopSleepsUntilWorkATimerOrAStopSignalWakesIt) {
  const pid_t mainThread = currentThreadId();
  // Fails the case if the loop is still running a minute later.
  const auto guard = [] {
    return Timer::scheduled(60, false, [](Timer&) {
      ADD_FAILURE() << "the loop was not woken";
      RunLoop::main().stop();
    });
  };
  {
    SCOPED_TRACE("nothing to do for 0.3 s, then a timer");
    const long before = waitsOfThisThread();
    const auto start = std::chrono::steady_clock::now();
    auto timer = Timer::scheduled(0.3, false, [&](Timer&) { loop().stop(); });
    loop().run();
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.3);
    EXPECT_FALSE(timer->isValid());
    EXPECT_LE(waitsOfThisThread() - before, 5) << "a loop polling every 10 ms waits ~30 times";
  }
  {
    SCOPED_TRACE("work dispatched from another thread while the loop sleeps");
    auto far = guard();
    std::atomic<bool> running{false};
    loop().dispatch([&] { running = true; });
    std::thread worker([&] {
      while (!running || threadState(mainThread) != 'S') std::this_thread::yield();
      dispatchMain([&] { loop().stop(); });
    });
    loop().run();
    worker.join();
    far->invalidate();
  }
  {
    SCOPED_TRACE("a stop signal while the loop sleeps");
    auto far = guard();
    std::atomic<bool> running{false};
    loop().dispatch([&] { running = true; });
    std::optional<StopSignalWatch> watch;
    watch.emplace(loop(), std::initializer_list<int>{SIGUSR2});
    std::thread sender([&] {
      while (!running || threadState(mainThread) != 'S') std::this_thread::yield();
      kill(getpid(), SIGUSR2);
    });
    loop().run();
    sender.join();
    far->invalidate();
    EXPECT_EQ(watch->caughtSignal(), SIGUSR2);
    watch.reset();
    // The signal's former handling is back once the watch ends.
    struct sigaction now {};
    sigaction(SIGUSR2, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
  }
}

// A stop signal while a nested run is on (a blocking alert waiting for its answer) ends that
// run and the outermost one: the application stops, not only the alert.
TEST_F(RunLoopTest, AStopSignalEndsNestedRunsAndTheOutermost) {
  StopSignalWatch watch(loop(), {SIGUSR2});
  bool nestedEnded = false;
  loop().dispatch([&] {
    loop().dispatch([] { kill(getpid(), SIGUSR2); });
    loop().run();  // the nested run, as a blocking alert's
    nestedEnded = true;
  });
  auto far = Timer::scheduled(30, false, [](Timer&) {
    ADD_FAILURE() << "the outer run went on";
    RunLoop::main().stopAll();
  });
  loop().run();
  far->invalidate();
  EXPECT_TRUE(nestedEnded);
  EXPECT_EQ(watch.caughtSignal(), SIGUSR2);
}

// The "before waiting" observer looks once after each batch of work, never while the loop is
// idle; what it queues runs before the loop sleeps.
TEST_F(RunLoopTest, TheBeforeWaitingObserverLooksOnceAfterEachBatchOfWork) {
  ScopedManualClock clock(kStart);
  std::vector<std::string> log;
  bool queueOnce = false;
  const uint64_t observer = loop().addBeforeWaitingObserver([&] {
    log.push_back("look");
    if (queueOnce) {
      queueOnce = false;
      loop().dispatch([&] { log.push_back("queued by the look"); });
    }
  });
  loop().runPending();
  EXPECT_TRUE(log.empty()) << "no work, no look";

  loop().dispatch([&] { log.push_back("a"); });
  loop().dispatch([&] { log.push_back("b"); });
  loop().performAfter(0, nullptr, [&] { log.push_back("c"); });
  loop().runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "look"}));

  log.clear();
  queueOnce = true;
  loop().dispatch([&] { log.push_back("d"); });
  // A wait: the looks come before it would sleep, and what a look queues runs first.
  EXPECT_TRUE(loop().runUntil([&] { return log.size() == 4; }, 10));
  EXPECT_EQ(log, (std::vector<std::string>{"d", "look", "queued by the look", "look"}));
  EXPECT_FALSE(loop().runUntil([] { return false; }, 0));
  EXPECT_EQ(log.size(), 4u) << "idle: no look";
  // A timer's firing is work too.
  auto timer = Timer::scheduled(1, false, [&](Timer&) { log.push_back("timer"); });
  clock.advance(1);
  loop().runPending();
  EXPECT_EQ(log.back(), "look");
  EXPECT_EQ(log[log.size() - 2], "timer");

  log.clear();
  loop().removeBeforeWaitingObserver(observer);
  loop().dispatch([&] { log.push_back("e"); });
  loop().runPending();
  EXPECT_EQ(log, std::vector<std::string>{"e"});
}

TEST_F(RunLoopTest, OtherThreadsNeverRunMainLoopWork) {
  bool ran = false;
  loop().dispatch([&] { ran = true; });
  std::thread worker([&] {
    EXPECT_EQ(loop().runPending(), 0u);
    EXPECT_FALSE(loop().runUntil([] { return false; }, 0.03));
  });
  worker.join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(loop().runPending(), 1u);
  EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, ThrowingTaskIsLoggedAndTheLoopGoesOn) {
  LogCapture log;
  ScopedManualClock clock(kStart);
  std::vector<int> ran;
  loop().dispatch([] { throw std::runtime_error("bad page"); });
  loop().dispatch([&] { ran.push_back(1); });
  loop().performAfter(1, nullptr, [] { throw 42; });
  loop().performAfter(1, nullptr, [&] { ran.push_back(2); });
  auto timer = Timer::scheduled(1, true, [&](Timer&) {
    ran.push_back(3);
    throw std::logic_error("timer");
  });
  EXPECT_EQ(loop().runPending(), 2u);
  clock.advance(2);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 3}));
  EXPECT_TRUE(log.contains("bad page"));
  EXPECT_TRUE(log.contains("timer"));
  EXPECT_TRUE(timer->isValid());  // a throwing timer keeps its schedule
  timer->invalidate();
}

TEST_F(RunLoopTest, RunPendingSettlesChainsButStopsWorkThatNeverEnds) {
  ScopedManualClock clock(kStart);
  int steps = 0;
  // A chain of "next turn" calls, as screens chain their steps.
  std::function<void()> step = [&] {
    if (++steps < 5) loop().performAfter(0, nullptr, step);
  };
  loop().performAfter(0, nullptr, step);
  EXPECT_EQ(loop().runPending(), 5u);
  EXPECT_EQ(steps, 5);

  LogCapture log;
  std::function<void()> forever = [&] { loop().dispatch(forever); };
  loop().dispatch(forever);
  EXPECT_GT(loop().runPending(), 0u);
  EXPECT_TRUE(log.contains("re-queuing"));
  loop().discardAll();
}

TEST_F(RunLoopTest, ClockSwapKeepsRemainingDelaysAndScopedClockCleansUp) {
  bool ran = false;
  {
    ScopedManualClock outer(kStart);
    EXPECT_EQ(Date::now().timeIntervalSince1970(), kStart);
    loop().performAfter(10, nullptr, [&] { ran = true; });
    auto outerClock = Clock::currentShared();
    auto other = std::make_shared<ManualClock>(kStart + 1000);
    Clock::setCurrent(other);
    EXPECT_EQ(Date::now().timeIntervalSince1970(), kStart + 1000);
    outer.advance(20);  // not the installed clock: runs nothing
    EXPECT_FALSE(ran);
    other->advance(9.5);
    EXPECT_FALSE(ran);
    other->advance(0.5);
    EXPECT_TRUE(ran);

    ran = false;
    Clock::setCurrent(outerClock);
    loop().performAfter(1, nullptr, [&] { ran = true; });
    loop().dispatch([&] { ran = true; });
  }
  // The scope ended: its pending work is gone and the system clock is back.
  EXPECT_EQ(loop().pendingCount(), 0u);
  EXPECT_GT(std::abs(Date::now().timeIntervalSince1970() - kStart), 1.0);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace qimu
