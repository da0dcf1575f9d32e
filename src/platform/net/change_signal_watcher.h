#pragma once
// Waits on a thread of its own for a descriptor to become readable (the kernel's routing
// messages, or any socket a test writes to), reads away what came and calls `changed` once per
// batch: whoever reads the network state does it when that state may have changed, and nothing
// wakes while nothing happens. The thread ends when the watcher goes, or when the descriptor's
// other end is closed or fails (`changed` is then called a last time, so that the state is read
// once more).
#include <functional>
#include <memory>
#include <thread>

namespace qimu {

class ChangeSignalWatcher {
 public:
  // Takes `descriptor` over (it is closed when the watcher goes); null when it is invalid or
  // the watcher cannot be set up.
  static std::unique_ptr<ChangeSignalWatcher> watch(int descriptor, std::function<void()> changed);
  // Stops the thread and waits for it: `changed` is not called after this returns.
  ~ChangeSignalWatcher();

  ChangeSignalWatcher(const ChangeSignalWatcher&) = delete;
  ChangeSignalWatcher& operator=(const ChangeSignalWatcher&) = delete;

 private:
  ChangeSignalWatcher(int descriptor, int stopDescriptor, std::function<void()> changed);
  void run();

  int descriptor_;
  int stopDescriptor_;
  std::function<void()> changed_;
  std::thread thread_;
};

// A socket that receives the kernel's messages about network links, addresses and routes
// (non-blocking); -1 when the kernel refuses one.
int openRouteChangeSocket();

}  // namespace qimu
