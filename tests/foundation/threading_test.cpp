#include "platform/foundation/threading.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"
#include "support/thread_asleep.h"

namespace qimu {
namespace {

using namespace std::chrono_literals;

TEST(ThreadingTest, SynchronizedIsRecursiveAndExcludesAnotherThread) {
  int guarded = 0;
  Semaphore holding, release;
  std::atomic<bool> otherEntered{false};

  std::thread owner([&] {
    synchronized(&guarded, [&] {
      // Re-entering the same object's lock on the same thread does not deadlock.
      synchronized(&guarded, [&] { synchronized(&guarded, [&] { ++guarded; }); });
      holding.signal();
      release.wait();
    });
  });
  holding.wait();
  std::atomic<pid_t> otherThread{0};
  std::thread other([&] {
    otherThread = currentThreadId();
    synchronized(&guarded, [&] {
      otherEntered = true;
      ++guarded;
    });
  });
  // The other thread comes to block on the lock: it is still held by the first thread.
  EXPECT_TRUE(waitUntilThreadAsleep(otherThread)) << "the other thread never blocked";
  EXPECT_FALSE(otherEntered);
  release.signal();
  owner.join();
  other.join();
  EXPECT_TRUE(otherEntered);
  EXPECT_EQ(guarded, 2);
  EXPECT_EQ(objectLocksInUse(), 0u);  // locks do not pile up once released
}

TEST(ThreadingTest, DifferentObjectsDoNotExcludeEachOther) {
  int a = 0, b = 0;
  Semaphore holding, release;
  std::thread holder([&] {
    ObjectLock lock(&a);
    holding.signal();
    release.wait();
  });
  holding.wait();
  std::atomic<bool> gotB{false};
  std::thread other([&] { synchronized(&b, [&] { gotB = true; }); });
  other.join();  // would hang if b shared a's lock
  EXPECT_TRUE(gotB);
  EXPECT_EQ(objectLocksInUse(), 1u);
  release.signal();
  holder.join();
}

TEST(ThreadingTest, EachContextHasItsOwnLocksAndALockMayOutliveItsContext) {
  int object = 0;
  std::optional<ObjectLock> held;
  {
    AppContext context;
    held.emplace(&object);
    EXPECT_EQ(objectLocksInUse(), 1u);
  }
  EXPECT_EQ(objectLocksInUse(), 0u);  // the test's context has a table of its own
  held.reset();  // let go into the ended context's table, which stayed alive for it
  EXPECT_EQ(synchronized(&object, [] { return 1; }), 1);
}

TEST(ThreadingTest, SynchronizedReturnsAndReleasesOnException) {
  int obj = 0;
  EXPECT_EQ(synchronized(&obj, [] { return 42; }), 42);
  EXPECT_THROW(synchronized(&obj, []() -> int { throw std::runtime_error("x"); }),
               std::runtime_error);
  std::atomic<bool> acquired{false};
  std::thread t([&] { synchronized(&obj, [&] { acquired = true; }); });
  t.join();
  EXPECT_TRUE(acquired);
  EXPECT_EQ(synchronized(nullptr, [] { return 7; }), 7);  // a null object locks nothing
  EXPECT_EQ(objectLocksInUse(), 0u);
}

TEST(ThreadingTest, DetachedThreadRunsNamedAndSurvivesAnException) {
  LogCapture log;
  // Shared with the detached threads, which may still be finishing when the test ends.
  auto done = std::make_shared<Semaphore>();
  auto name = std::make_shared<std::string>();
  EXPECT_TRUE(detachThread(
      [done, name] {
        char buf[32] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        *name = buf;
        done->signal();
      },
      "qimu-login-thread-long-name"));
  ASSERT_TRUE(done->waitFor(5));
  EXPECT_EQ(*name, "qimu-login-thre");  // the system keeps 15 bytes

  EXPECT_TRUE(detachThread(
      [done] {
        done->signal();
        throw std::runtime_error("worker failed");
      },
      "worker"));
  ASSERT_TRUE(done->waitFor(5));
  for (int i = 0; i < 500 && !log.contains("worker failed"); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(log.contains("worker failed"));
  EXPECT_FALSE(detachThread(nullptr));
}

TEST(ThreadingTest, SemaphoreCountsAndTimesOut) {
  Semaphore sem(1);
  sem.signal();
  EXPECT_TRUE(sem.waitFor(0));
  EXPECT_TRUE(sem.waitFor(0));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(sem.waitFor(0.05));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);

  // Signalled while the wait is on.
  std::atomic<pid_t> waiter{currentThreadId()};
  std::thread t([&] {
    waitUntilThreadAsleep(waiter);
    sem.signal();
  });
  EXPECT_TRUE(sem.waitFor(5));
  t.join();
}

}  // namespace
}  // namespace qimu
