/*
 * Checks a counting semaphore whose trywait reports availability without taking anything, while
 * wait takes one and post gives one back. Tests with two threads do not rely on fixed sleeps: they
 * wait until the other thread is asleep before posting.
 */
#include "common/queues/bt_semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "support/thread_asleep.h"

namespace qimu {
namespace {

using Clock = std::chrono::steady_clock;

TEST(BTSemaphoreTest, TrywaitOnlyTestsTheSemaphore) {
  struct Case {
    int32_t count;
    double seconds;  // mSeconds; the fraction is dropped
    int expected;
  };
  const Case cases[] = {
      {0, 0, BTSemaphore::kTimedOut}, {0, 0.9, BTSemaphore::kTimedOut}, {1, 0, 0}, {3, 0.5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "count " << c.count << " seconds " << c.seconds);
    BTSemaphore sem;
    ASSERT_EQ(sem.initialize(c.count), 0);
    sem.setMSeconds(c.seconds);
    const auto start = Clock::now();
    EXPECT_EQ(sem.trywait(), c.expected);
    // Half a second lies below the shortest whole-second wait, so the 0.9 row shows that its
    // fraction causes no wait.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    // Nothing was taken: the count and the semaphore are as before.
    EXPECT_EQ(sem.mValue(), c.count);
    // Had the first call taken the only count in the {1, 0} row, this second one would time out.
    EXPECT_EQ(sem.trywait(), c.expected);
    EXPECT_FALSE(sem.isWait());
  }
}

TEST(BTSemaphoreTest, TrywaitWaitsWholeSecondsForAPost) {
  BTSemaphore sem;
  ASSERT_EQ(sem.initialize(0), 0);
  sem.setMSeconds(1.0);
  // Posted while the wait is on.
  std::atomic<pid_t> waiter{currentThreadId()};
  std::thread poster([&] {
    waitUntilThreadAsleep(waiter);
    sem.post();
  });
  EXPECT_EQ(sem.trywait(), 0);
  poster.join();
  // The post raised the count from 0 to 1, and the successful trywait left it there.
  EXPECT_EQ(sem.mValue(), 1);
}

TEST(BTSemaphoreTest, WaitAndPostAcrossThreads) {
  BTSemaphore sem;
  ASSERT_EQ(sem.initialize(1), 0);
  EXPECT_EQ(sem.wait(), 0);
  EXPECT_TRUE(sem.isWait());
  EXPECT_EQ(sem.mValue(), 0);

  std::atomic<bool> passed{false};
  // Stays 0 until the waiter stores its own id.
  std::atomic<pid_t> waiterThread{0};
  std::thread waiter([&] {
    waiterThread = currentThreadId();
    EXPECT_EQ(sem.wait(), 0);
    passed = true;
  });
  // The waiter comes to block: the semaphore is at zero.
  EXPECT_TRUE(waitUntilThreadAsleep(waiterThread)) << "the waiter never blocked";
  EXPECT_FALSE(passed.load());
  EXPECT_EQ(sem.post(), 0);
  waiter.join();
  EXPECT_TRUE(passed.load());
  // The post added one and the released waiter took it, so the count is back at 0.
  EXPECT_EQ(sem.mValue(), 0);
  EXPECT_EQ(sem.post(), 0);
  EXPECT_FALSE(sem.isWait());
  EXPECT_EQ(sem.mValue(), 1);
  sem.setMValue(7);
  EXPECT_EQ(sem.mValue(), 7);
}

TEST(BTSemaphoreTest, UninitialisedOrInvalidSemaphoreFailsWithoutBlocking) {
  BTSemaphore sem;
  EXPECT_EQ(sem.mSeconds(), 0);
  EXPECT_FALSE(sem.isWait());
  EXPECT_EQ(sem.wait(), EINVAL);
  EXPECT_EQ(sem.post(), EINVAL);
  // Unlike wait and post, trywait reports a time-out and not EINVAL here.
  EXPECT_EQ(sem.trywait(), BTSemaphore::kTimedOut);
  EXPECT_EQ(sem.initialize(-1), EINVAL);
  EXPECT_EQ(sem.wait(), EINVAL);
  // A second initialise replaces the first semaphore.
  ASSERT_EQ(sem.initialize(0), 0);
  ASSERT_EQ(sem.initialize(2), 0);
  EXPECT_EQ(sem.mValue(), 2);
  // Two waits pass and then nothing is left: the count comes from the second initialise alone.
  EXPECT_EQ(sem.wait(), 0);
  EXPECT_EQ(sem.wait(), 0);
  EXPECT_EQ(sem.trywait(), BTSemaphore::kTimedOut);
}

}  // namespace
}  // namespace qimu
