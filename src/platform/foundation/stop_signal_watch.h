#pragma once
// Stops a run loop when the process is asked to stop by a signal (SIGINT, SIGTERM): the
// signal's handler writes to a pipe (all a handler may safely do), and a thread of the watch,
// asleep on the pipe, has the loop stop its innermost run() (on the loop's next turn). So a loop that waits for a stop signal needs no timer
// looking at a flag: it sleeps until there is work or the signal comes.
//
// The signals are caught while the watch lives; their former handling comes back when it
// ends. One watch at a time in a process.
#include <atomic>
#include <csignal>
#include <initializer_list>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/run_loop.h"

namespace qimu {

class StopSignalWatch {
 public:
  StopSignalWatch(RunLoop& loop, std::initializer_list<int> signals);
  ~StopSignalWatch();
  StopSignalWatch(const StopSignalWatch&) = delete;
  StopSignalWatch& operator=(const StopSignalWatch&) = delete;

  // The first signal that arrived (0 while none has).
  int caughtSignal() const { return caught_.load(); }

 private:
  std::atomic<int> caught_{0};
  int pipe_[2] = {-1, -1};
  std::vector<std::pair<int, struct sigaction>> previous_;
  std::thread watcher_;
};

}  // namespace qimu
