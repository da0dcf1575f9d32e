#include "platform/foundation/stop_signal_watch.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/foundation/log.h"

namespace qimu {
namespace {

// Where the handler writes: the write end of the live watch's pipe.
std::atomic<int> g_stopSignalPipe{-1};

extern "C" void noteStopSignal(int signal) {
  const int savedErrno = errno;
  const int fd = g_stopSignalPipe.load();
  if (fd >= 0) {
    const unsigned char number = static_cast<unsigned char>(signal);
    ssize_t written = ::write(fd, &number, 1);
    (void)written;  // a full pipe already holds a signal to act on
  }
  errno = savedErrno;
}

}  // namespace

StopSignalWatch::StopSignalWatch(RunLoop& loop, std::initializer_list<int> signals) {
  if (::pipe2(pipe_, O_CLOEXEC) != 0) {
    qlog("StopSignalWatch: no pipe; stop signals keep their default handling");
    return;
  }
  ::fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
  g_stopSignalPipe.store(pipe_[1]);
  // The watcher ends when the pipe's write end closes (read answers 0).
  watcher_ = std::thread([this, &loop] {
    unsigned char number = 0;
    for (;;) {
      const ssize_t got = ::read(pipe_[0], &number, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      int expected = 0;
      caught_.compare_exchange_strong(expected, number);
      // Stopped from the loop's own turn: a run() that has not begun yet when the signal
      // comes is stopped once it runs. Every run ends, a blocking alert's nested one too.
      loop.dispatch([&loop] { loop.stopAll(); });
    }
  });
  struct sigaction action {};
  action.sa_handler = noteStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : signals) {
    struct sigaction old {};
    if (sigaction(signal, &action, &old) == 0) previous_.emplace_back(signal, old);
  }
}

StopSignalWatch::~StopSignalWatch() {
  for (const auto& [signal, old] : previous_) sigaction(signal, &old, nullptr);
  g_stopSignalPipe.store(-1);
  if (pipe_[1] >= 0) ::close(pipe_[1]);
  if (watcher_.joinable()) watcher_.join();
  if (pipe_[0] >= 0) ::close(pipe_[0]);
}

}  // namespace qimu
