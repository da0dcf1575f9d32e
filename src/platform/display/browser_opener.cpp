#include "platform/display/browser_opener.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <vector>

extern char** environ;

namespace qimu {

std::unique_ptr<BrowserOpener> BrowserOpener::start(const std::string& pagePath, std::function<bool()> addressUsed,
                                                    std::ostream& err) {
  // Its own output is kept off the person's terminal.
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(pagePath.c_str()), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (failed != 0) {
    err << "qimu: --open: no browser can be started here (xdg-open: " << std::strerror(failed)
        << "); open the address yourself\n";
    err.flush();
    return nullptr;
  }
  auto opener = std::unique_ptr<BrowserOpener>(new BrowserOpener);
  opener->pid_ = pid;
  // (Called through syscall: the C library's declaration of pidfd_open is not C++'s to link.)
  opener->processHandle_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  opener->stopEvent_ = ::eventfd(0, EFD_CLOEXEC);
  // Without either (a kernel before pidfds) the opener is not watched: it is left to end on
  // its own, and nothing is said about it.
  if (opener->processHandle_ >= 0 && opener->stopEvent_ >= 0) {
    opener->watcher_ = std::thread([raw = opener.get(), used = std::move(addressUsed), &err]() mutable {
      raw->watch(std::move(used), err);
    });
  }
  return opener;
}

void BrowserOpener::watch(std::function<bool()> addressUsed, std::ostream& err) {
  pollfd handles[2] = {{processHandle_, POLLIN, 0}, {stopEvent_, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(handles, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (handles[0].revents & (POLLIN | POLLHUP | POLLERR)) || (handles[1].revents & POLLIN)) break;
  }
  // The opener ended, or the watch is to end: one that has ended by now is told of, one still
  // running is left to run.
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  // However it ended, a browser that came to the address took it.
  if (addressUsed && addressUsed()) return;
  err << "qimu: --open: no browser took the address (xdg-open "
      << (WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                            : std::string("was stopped by a signal"))
      << "); open the address yourself\n";
  err.flush();
}

BrowserOpener::~BrowserOpener() {
  if (watcher_.joinable()) {
    const uint64_t one = 1;
    const ssize_t written = ::write(stopEvent_, &one, sizeof one);
    (void)written;  // an eventfd takes a write of one until its count overflows
    watcher_.join();
  }
  if (processHandle_ >= 0) ::close(processHandle_);
  if (stopEvent_ >= 0) ::close(stopEvent_);
}

}  // namespace qimu
