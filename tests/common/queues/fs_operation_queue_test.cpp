/*
 * Checks a queue that runs its operations one at a time, in the order added, each on a new thread.
 * An operation goes from waiting to running to done, or to cancelled if it never runs, and leaves
 * the queue's list when it ends. The tests hold an operation in its action with a Gate, so that
 * others are known to be waiting, and read what ran from a Journal. The last test covers the
 * owners that create a queue, pass calls on to it and let go of it.
 */
#include "common/queues/fs_operation_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/queues/bt_receive_frame_queue_manage.h"
#include "common/queues/fs_operation.h"
#include "common/queues/fs_operation_queue_manage.h"
#include "platform/foundation/log.h"

namespace qimu {
namespace {

using namespace std::chrono_literals;

// Polls until pred holds or ten seconds pass.
template <class Pred>
bool waitUntil(Pred pred) {
  // The deadline turns a stuck queue into a failed assertion and not a test that hangs.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A gate that blocks actions until opened.
class Gate {
 public:
  void open() {
    // The flag changes under the mutex that pass() holds while checking it, so a thread about to
    // sleep cannot miss the notification.
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  void pass() {
    std::unique_lock lock(m_);
    // The condition lets a thread through at once if the gate was opened earlier, and sends it
    // back to sleep after a spurious wake-up. The gate never closes again.
    cv_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

// What the actions of a test saw: each call's label, thread and arguments, and how many ran at
// once at most.
struct Journal {
  struct Call {
    std::string label;
    std::thread::id thread;
    int callsOnThread;  // calls seen by the calling thread so far, this one included
    Array arguments;
  };
  std::mutex m;
  std::vector<Call> calls;
  // Atomic because actions update them before taking the mutex; were two to overlap, maxActive
  // would reach 2.
  std::atomic<int> active{0};
  std::atomic<int> maxActive{0};

  // A target whose action "work:" records the call after passing the gate (when given).
  std::shared_ptr<FSBlockTarget> target(const std::string& label, Gate* gate = nullptr) {
    auto t = std::make_shared<FSBlockTarget>();
    // The action keeps a pointer to this journal and to the gate, so both must outlive the last
    // run. The tests drain their queues before returning for that reason.
    t->setAction("work:", [this, label, gate](const Array& args) {
      const int now = ++active;
      int seen = maxActive.load();
      // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends either
      // when now is stored or when another thread has stored a value at least as high.
      while (now > seen && !maxActive.compare_exchange_weak(seen, now)) {
      }
      if (gate) gate->pass();
      // Stretches the action so that a second one started too early would overlap and be counted.
      std::this_thread::sleep_for(1ms);
      // Each thread has its own counter starting at 0, so a recorded 1 proves that the thread ran
      // no earlier action.
      thread_local int callsOnThisThread = 0;
      ++callsOnThisThread;
      {
        std::lock_guard lock(m);
        calls.push_back({label, std::this_thread::get_id(), callsOnThisThread, args});
      }
      --active;
    });
    return t;
  }
  std::vector<std::string> labels() {
    std::lock_guard lock(m);
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.label);
    return out;
  }
};

std::shared_ptr<FSOperation> op(std::shared_ptr<FSOperationTarget> target,
                                Value argument = Value()) {
  return std::make_shared<FSOperation>(std::move(target), "work:", std::move(argument));
}

// A running operation stays in the list until it has ended, so an empty list means that nothing
// waits and nothing runs.
bool drained(const std::shared_ptr<FSOperationQueue>& queue) {
  return queue->operations().empty();
}

TEST(FSOperationQueueTest, RunsOneAfterAnotherInOrderEachOnItsOwnThread) {
  Journal journal;
  auto queue = std::make_shared<FSOperationQueue>();
  // Covers each mix of given and empty arguments. An empty Value is dropped and not passed on, so
  // (Value(), Value(2)) reaches the action as the single argument 2.
  const std::vector<std::shared_ptr<FSOperation>> ops = {
      std::make_shared<FSOperation>(journal.target("none"), "work:", Value()),
      std::make_shared<FSOperation>(journal.target("one"), "work:", Value("a")),
      std::make_shared<FSOperation>(journal.target("two"), "work:", Value(1), Value("b")),
      std::make_shared<FSOperation>(journal.target("second only"), "work:", Value(), Value(2)),
      std::make_shared<FSOperation>(journal.target("neither"), "work:", Value(), Value()),
  };
  for (const auto& o : ops) queue->addOperation(o);
  ASSERT_TRUE(waitUntil([&] { return drained(queue); }));

  EXPECT_EQ(journal.labels(),
            (std::vector<std::string>{"none", "one", "two", "second only", "neither"}));
  EXPECT_EQ(journal.maxActive.load(), 1);
  // A new thread each time (ids may be reused once a thread has ended, so count the calls each
  // thread saw instead).
  for (const auto& c : journal.calls) {
    // The action must not run inside addOperation on the caller's thread.
    EXPECT_NE(c.thread, std::this_thread::get_id()) << c.label;
    EXPECT_EQ(c.callsOnThread, 1) << c.label;
  }
  EXPECT_EQ(journal.calls[0].arguments, Array{});
  EXPECT_EQ(journal.calls[1].arguments, Array{Value("a")});
  EXPECT_EQ(journal.calls[2].arguments, (Array{Value(1), Value("b")}));
  EXPECT_EQ(journal.calls[3].arguments, Array{Value(2)});
  EXPECT_EQ(journal.calls[4].arguments, Array{});
  // Without arguments the operation itself holds none, although its action receives an empty
  // array.
  EXPECT_FALSE(ops[0]->arguments().has_value());
  EXPECT_FALSE(ops[4]->arguments().has_value());
  for (const auto& o : ops) {
    EXPECT_EQ(o->status(), FSOperation::kDone);
    EXPECT_EQ(o->callbackDelegate(), queue);
  }
}

TEST(FSOperationQueueTest, CancelTouchesOnlyWaitingOperations) {
  Journal journal;
  Gate gate;
  auto queue = std::make_shared<FSOperationQueue>();
  // The closed gate keeps this one running, so the two added after it are certain to be waiting
  // when they are cancelled.
  auto running = op(journal.target("running", &gate));
  auto cancelledTarget = journal.target("cancelled");
  int cancelCalls = 0;
  cancelledTarget->setCancelHandler([&] { ++cancelCalls; });
  auto waiting = op(cancelledTarget);
  auto last = op(journal.target("last"));
  queue->addOperation(running);
  queue->addOperation(waiting);
  queue->addOperation(last);
  // The start happens on another thread; cancelling before it would cancel the operation that is
  // meant to be running.
  ASSERT_TRUE(waitUntil([&] { return running->status() == FSOperation::kRunning; }));

  // No effect once the action has begun: the status stays as it is and the action finishes.
  running->cancel();
  EXPECT_EQ(running->status(), FSOperation::kRunning);
  waiting->cancel();
  EXPECT_EQ(waiting->status(), FSOperation::kCancelled);
  // The handler has been called by the time cancel() returns, and the operation has already left
  // the list.
  EXPECT_EQ(cancelCalls, 1);
  EXPECT_EQ(queue->operations(), (std::vector<std::shared_ptr<FSOperation>>{running, last}));
  waiting->cancel();  // a second cancel does nothing
  EXPECT_EQ(cancelCalls, 1);

  gate.open();
  ASSERT_TRUE(waitUntil([&] { return drained(queue); }));
  EXPECT_EQ(journal.labels(), (std::vector<std::string>{"running", "last"}));
  EXPECT_EQ(running->status(), FSOperation::kDone);
  running->cancel();
  EXPECT_EQ(running->status(), FSOperation::kDone);
  // A done or cancelled operation is not queued again: it would never end.
  queue->addOperation(running);
  queue->addOperation(waiting);
  EXPECT_TRUE(drained(queue));
}

TEST(FSOperationQueueTest, OperationWithoutAnActionEndsCancelledAndTheNextStarts) {
  Journal journal;
  auto queue = std::make_shared<FSOperationQueue>();
  // This target can be told of a cancel but has no action under "work:", so its operation has
  // nothing to run.
  auto deaf = std::make_shared<FSBlockTarget>();
  std::atomic<int> cancelCalls{0};
  deaf->setCancelHandler([&] { ++cancelCalls; });
  auto noAction = std::make_shared<FSOperation>(deaf, "work:", Value());
  auto noTarget = std::make_shared<FSOperation>(nullptr, "work:", Value(1));
  auto next = op(journal.target("next"));
  queue->addOperation(noAction);
  queue->addOperation(noTarget);
  queue->addOperation(next);
  ASSERT_TRUE(waitUntil([&] { return drained(queue); }));
  EXPECT_EQ(noAction->status(), FSOperation::kCancelled);
  EXPECT_EQ(noTarget->status(), FSOperation::kCancelled);
  // The handler hears once of the operation that could not run. The operation with a null target
  // has nobody to tell and still ends cancelled.
  EXPECT_EQ(cancelCalls.load(), 1);
  EXPECT_EQ(next->status(), FSOperation::kDone);
  EXPECT_EQ(journal.labels(), std::vector<std::string>{"next"});
}

TEST(FSOperationQueueTest, ActionThatThrowsEndsDoneAndTheQueueGoesOn) {
  Journal journal;
  auto queue = std::make_shared<FSOperationQueue>();
  auto thrower = std::make_shared<FSBlockTarget>();
  // An exception that left a thread's function would end the whole process, so the queue has to
  // catch it on the operation's thread.
  thrower->setAction("work:", [](const Array&) { throw std::runtime_error("boom"); });
  // Started before the operation is added, so the message cannot be logged too early to be seen.
  LogCapture log;
  auto bad = op(thrower);
  queue->addOperation(bad);
  queue->addOperation(op(journal.target("after")));
  ASSERT_TRUE(waitUntil([&] { return drained(queue); }));
  // Done and not cancelled, because the action did begin.
  EXPECT_EQ(bad->status(), FSOperation::kDone);
  EXPECT_TRUE(log.contains("boom"));
  EXPECT_EQ(journal.labels(), std::vector<std::string>{"after"});
}

TEST(FSOperationQueueTest, QueueWithoutSharedOwnerRefusesOperations) {
  Journal journal;
  // Lives on the stack with no shared_ptr owning it, which the queue requires. The operation is
  // refused and stays waiting, and the log names std::make_shared.
  FSOperationQueue unowned;
  LogCapture log;
  auto o = op(journal.target("x"));
  unowned.addOperation(o);
  EXPECT_TRUE(unowned.operations().empty());
  EXPECT_EQ(o->status(), FSOperation::kWaiting);
  EXPECT_TRUE(log.contains("std::make_shared"));
}

TEST(FSOperationQueueTest, CancelAllLetsTheRunningOneFinishThenRunsLaterAdditions) {
  Journal journal;
  Gate gate;
  auto queue = std::make_shared<FSOperationQueue>();
  auto running = op(journal.target("running", &gate));
  auto b = op(journal.target("b"));
  auto c = op(journal.target("c"));
  queue->addOperation(running);
  queue->addOperation(b);
  queue->addOperation(c);
  ASSERT_TRUE(waitUntil([&] { return running->status() == FSOperation::kRunning; }));
  queue->cancelAllOperations();
  EXPECT_EQ(b->status(), FSOperation::kCancelled);
  EXPECT_EQ(c->status(), FSOperation::kCancelled);
  EXPECT_EQ(queue->operations(), std::vector<std::shared_ptr<FSOperation>>{running});

  auto later = op(journal.target("later"));
  // Added while the first one still runs, after the cancel-all: the cancelling applies to what was
  // waiting then and does not close the queue.
  queue->addOperation(later);
  gate.open();
  ASSERT_TRUE(waitUntil([&] { return drained(queue); }));
  EXPECT_EQ(journal.labels(), (std::vector<std::string>{"running", "later"}));
}

// The running operation ends while a cancel-all is under way, after another operation was
// added: that one must still start once the cancel-all is over.
TEST(FSOperationQueueTest, OperationAddedDuringCancelAllIsNotStranded) {
  Journal journal;
  Gate gate;
  auto queue = std::make_shared<FSOperationQueue>();
  auto running = op(journal.target("running", &gate));
  auto added = op(journal.target("added"));
  auto waitingTarget = std::make_shared<FSBlockTarget>();
  waitingTarget->setAction("work:", [](const Array&) {});
  // Runs inside cancelAllOperations. It adds an operation, lets the running one end and waits
  // until that one has left the list, so the end falls within the cancel-all. It can finish only
  // if the queue accepts calls from this thread and others while a handler runs.
  waitingTarget->setCancelHandler([&] {
    queue->addOperation(added);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return running->status() == FSOperation::kDone; }));
    ASSERT_TRUE(waitUntil([&] {
      const auto ops = queue->operations();
      return std::find(ops.begin(), ops.end(), running) == ops.end();
    }));
  });
  auto waiting = op(waitingTarget);
  queue->addOperation(running);
  queue->addOperation(waiting);
  ASSERT_TRUE(waitUntil([&] { return running->status() == FSOperation::kRunning; }));
  queue->cancelAllOperations();
  // If neither the ended operation nor the cancel-all started the added one, it would stay in the
  // list and this wait would run out.
  ASSERT_TRUE(waitUntil([&] { return drained(queue); }));
  EXPECT_EQ(added->status(), FSOperation::kDone);
  EXPECT_EQ(journal.labels(), (std::vector<std::string>{"running", "added"}));
}

// Many threads add and cancel at once: every operation ends exactly once (done and run once,
// or cancelled and never run), never two at a time, and each adder's operations run in the
// order added.
TEST(FSOperationQueueTest, ConcurrentAddsAndCancelsRunEachOperationAtMostOnce) {
  constexpr int kAdders = 4;
  constexpr int kPerAdder = 60;
  auto queue = std::make_shared<FSOperationQueue>();
  std::atomic<int> active{0};
  std::atomic<int> maxActive{0};
  std::mutex m;
  // This map and the order list are guarded by m. The default count of 0 makes the first increment
  // give 1.
  std::map<std::pair<int, int>, int> runs;  // (adder, sequence) -> times run
  std::vector<std::pair<int, int>> order;
  // Sized in advance so that adders need no lock: each writes only its own 60 slots, for example
  // adder 2 puts its operation 5 into slot 125.
  std::vector<std::shared_ptr<FSOperation>> all(kAdders * kPerAdder);

  auto target = std::make_shared<FSBlockTarget>();
  target->setAction("work:", [&](const Array& args) {
    const int now = ++active;
    int seen = maxActive.load();
    while (now > seen && !maxActive.compare_exchange_weak(seen, now)) {
    }
    const auto key = std::make_pair(args[0].intValue(), args[1].intValue());
    {
      std::lock_guard lock(m);
      ++runs[key];
      order.push_back(key);
    }
    --active;
  });

  std::atomic<bool> adding{true};
  std::vector<std::thread> threads;
  for (int a = 0; a < kAdders; ++a) {
    threads.emplace_back([&, a] {
      for (int i = 0; i < kPerAdder; ++i) {
        auto o = std::make_shared<FSOperation>(target, "work:", Value(a), Value(i));
        all[a * kPerAdder + i] = o;
        queue->addOperation(o);
        // Gives the other threads a turn now and then, so that the adders interleave.
        if (i % 7 == 0) std::this_thread::yield();
      }
    });
  }
  for (int c = 0; c < 2; ++c) {
    threads.emplace_back([&, c] {
      // Fixed seeds, 17 and 18, repeat the same random numbers on each run; the timing between
      // threads still varies.
      std::mt19937 rng(17 + c);
      while (adding.load()) {
        // A copy of the list. The chosen operation may have started or ended by the time it is
        // cancelled, which is one of the races wanted here.
        auto ops = queue->operations();
        if (!ops.empty()) {
          // Mostly single cancels (of every third operation), now and then a cancel-all.
          const auto& victim = ops[rng() % ops.size()];
          // Index 1 is the sequence number, which each operation of this test carries. Sequences
          // not divisible by 3 can be cancelled only by a cancel-all, so plenty are left to run.
          if (victim->arguments().value_or(Array{})[1].intValue() % 3 == 0) victim->cancel();
        }
        if (rng() % 200 == 0) queue->cancelAllOperations();
        std::this_thread::yield();
      }
    });
  }
  // The adders are the first four threads. They are joined before the flag is cleared, so
  // cancelling goes on as long as adding does; joining the cancellers before clearing it would
  // never return.
  for (int a = 0; a < kAdders; ++a) threads[a].join();
  adding.store(false);
  for (size_t t = kAdders; t < threads.size(); ++t) threads[t].join();
  // The queue is not stuck: one more operation still runs.
  auto final = std::make_shared<FSOperation>(target, "work:", Value(kAdders), Value(0));
  // The cancellers have ended, so nothing can cancel this one. Its key (4, 0) lies outside the
  // adders' 0 to 3 and does not disturb the checks below.
  queue->addOperation(final);
  ASSERT_TRUE(waitUntil([&] { return drained(queue); }));
  EXPECT_EQ(final->status(), FSOperation::kDone);

  std::lock_guard lock(m);
  EXPECT_EQ(maxActive.load(), 1);
  for (int a = 0; a < kAdders; ++a) {
    for (int i = 0; i < kPerAdder; ++i) {
      const auto& o = all[a * kPerAdder + i];
      // The count is tested first because indexing would insert a missing key.
      const int ran = runs.count({a, i}) ? runs[{a, i}] : 0;
      if (o->status() == FSOperation::kDone) {
        EXPECT_EQ(ran, 1) << a << "/" << i;
      } else {
        // With the queue drained, an operation that is not done can only be cancelled, and a
        // cancelled one must never have run.
        EXPECT_EQ(o->status(), FSOperation::kCancelled) << a << "/" << i;
        EXPECT_EQ(ran, 0) << a << "/" << i;
      }
    }
  }
  std::map<int, int> lastOf;
  for (const auto& [a, i] : order) {
    if (lastOf.count(a)) {
      // Greater, not greater by one: cancelled operations leave gaps, so 0, 1, 2, 4 is a valid
      // order. Operations of different adders may mix freely.
      EXPECT_GT(i, lastOf[a]) << "adder " << a;
    }
    lastOf[a] = i;
  }
}

TEST(FSOperationQueueManageTest, OwnersQueueCallsAndReleaseTheirQueue) {
  Journal journal;
  Gate gate;
  auto owner = std::make_unique<BTReceiveFrameQueueManage>();
  EXPECT_FALSE(owner->isBusy());
  owner->addTaskFromDelegate(journal.target("first", &gate), "work:", Value("p"));
  owner->addTaskFromDelegate(journal.target("second"), "work:", Value("a"), Value("b"));
  EXPECT_TRUE(owner->isBusy());
  // This copy of the pointer keeps the queue within reach after the owner has given it up.
  auto queue = owner->defaultReceiveQueue();
  ASSERT_TRUE(waitUntil([&] { return queue->operations()[0]->status() == FSOperation::kRunning; }));
  // Fetched now because cancelling takes the operation off the list.
  auto second = queue->operations()[1];

  // Returns while the first action is still blocked at its gate, so releasing cancels what waits
  // but does not wait for what runs.
  owner->releaseDeviceQueue();
  EXPECT_EQ(owner->defaultReceiveQueue(), nullptr);
  EXPECT_FALSE(owner->isBusy());
  EXPECT_EQ(second->status(), FSOperation::kCancelled);
  // With its queue released the owner ignores further tasks and does not create a new queue;
  // "dropped" never appears in the journal.
  owner->addTaskFromDelegate(journal.target("dropped"), "work:", Value());
  owner->cancelAllTasks();
  gate.open();
  ASSERT_TRUE(waitUntil([&] { return drained(queue); }));
  EXPECT_EQ(journal.labels(), std::vector<std::string>{"first"});
  EXPECT_EQ(journal.calls[0].arguments, Array{Value("p")});

  // Destroying an owner cancels what still waits.
  Gate gate2;
  owner = std::make_unique<BTReceiveFrameQueueManage>();
  owner->addTaskFromDelegate(journal.target("blocking", &gate2), "work:", Value());
  owner->addTaskFromDelegate(journal.target("never"), "work:", Value());
  queue = owner->defaultReceiveQueue();
  ASSERT_TRUE(waitUntil([&] { return queue->operations()[0]->status() == FSOperation::kRunning; }));
  auto never = queue->operations()[1];
  // The gate is still closed here, so a destructor that waited for the running operation would
  // hang. That operation finishes on its own after the gate opens.
  owner.reset();
  EXPECT_EQ(never->status(), FSOperation::kCancelled);
  gate2.open();
  ASSERT_TRUE(waitUntil([&] { return drained(queue); }));

  // One shared instance for the whole process, so the test waits until it is idle before the
  // journal goes out of scope.
  FSOperationQueueManage& center = FSOperationQueueManage::defaultCenter();
  EXPECT_EQ(&center, &FSOperationQueueManage::defaultCenter());
  center.addTaskFromDelegate(journal.target("center"), "work:", Value(1), Value(2));
  ASSERT_TRUE(waitUntil([&] { return !center.isBusy(); }));
  center.cancelAllTasks();
  // The journal spans all three owners: "second", "dropped" and "never" are missing because none
  // of them was started.
  EXPECT_EQ(journal.labels(), (std::vector<std::string>{"first", "blocking", "center"}));
  EXPECT_EQ(journal.calls.back().arguments, (Array{Value(1), Value(2)}));
}

}  // namespace
}  // namespace qimu
