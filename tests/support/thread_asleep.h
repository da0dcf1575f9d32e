#pragma once
// For tests of blocking calls across threads: whether another thread of this process has come
// to block (a lock held elsewhere, a semaphore at zero, a wait for a post). A test checks
// that a thread is held, or posts only once a thread waits, by waiting for that state instead
// of sleeping a while and hoping the thread got there.
//
//   std::atomic<pid_t> waiter{0};
//   std::thread t([&] { waiter = currentThreadId(); sem.wait(); });
//   ASSERT_TRUE(waitUntilThreadAsleep(waiter));
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace qimu {

// The calling thread's id as the system knows it (the one /proc lists).
inline pid_t currentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// The state letter of the thread `id` of this process in /proc ('R' running, 'S' asleep:
// blocked on a lock, a condition, a semaphore or a timed wait; 'Z' or 'X' ending); '\0' when
// there is no such thread (it ended).
inline char threadState(pid_t id) {
  std::ifstream file("/proc/self/task/" + std::to_string(id) + "/stat");
  std::stringstream text;
  text << file.rdbuf();
  const std::string stat = text.str();
  // "id (name) state ...": the name may hold spaces and parentheses.
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '\0';
}

// Polls until the thread whose id `id` holds (0 until the thread has written it) is asleep,
// for at most `seconds`; true when it came to sleep, false at once when it ended instead.
inline bool waitUntilThreadAsleep(const std::atomic<pid_t>& id, double seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(seconds));
  for (;;) {
    if (id != 0) {
      const char state = threadState(id);
      if (state == 'S') return true;
      if (state == '\0' || state == 'Z' || state == 'X') return false;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace qimu
