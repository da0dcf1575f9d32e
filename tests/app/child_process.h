#pragma once
// A program run in a child process with its output read through pipes: to the end, or line
// by line while it runs (a server that prints its address and waits for a signal).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace qimu::testing {

class ChildProcess {
 public:
  // Starts `argv` with the environment plus `extraEnvironment` ("NAME=value").
  ChildProcess(std::vector<std::string> argv, std::vector<std::string> extraEnvironment = {}) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // A variable given replaces the one of that name inherited.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string inherited = *e;
      const std::string name = inherited.substr(0, inherited.find('=') + 1);
      bool replaced = false;
      for (const auto& given : extraEnvironment) replaced = replaced || given.rfind(name, 0) == 0;
      if (!replaced) env.push_back(inherited);
    }
    for (auto& e : extraEnvironment) env.push_back(e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~ChildProcess() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  void signal(int number) { kill(pid_, number); }

  // The next line of standard output (without its line feed); nothing when the program
  // closed it or printed no line within `seconds`.
  std::optional<std::string> readLine(double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
      const auto feed = out.find('\n');
      if (feed != std::string::npos) {
        std::string line = out.substr(0, feed);
        out.erase(0, feed + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !pump(static_cast<int>(left.count()))) return std::nullopt;
    }
  }

  // Reads both outputs to their end and waits for the exit status (-1 when it did not exit
  // normally).
  int wait() {
    while (pump(-1)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return *status_;
  }

  // Reads on until standard error holds `text`; false when it did not within `seconds`.
  bool waitForError(const std::string& text, double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (err.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !pump(static_cast<int>(left.count()))) return err.find(text) != std::string::npos;
    }
    return true;
  }

  // As wait(), for at most `seconds`: nothing when the program has not ended by then.
  std::optional<int> waitFor(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      if (!pump(static_cast<int>(left.count()))) break;
    }
    int status = 0;
    waitpid(pid_, &status, 0);  // its outputs closed: it is ending
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

  std::string out;  // standard output not read as lines yet
  std::string err;  // standard error so far

 private:
  // Reads what is there within `ms` milliseconds; false once both pipes are closed.
  bool pump(int ms) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    const int n = (out_ >= 0 ? 1 : 0) + (err_ >= 0 ? 1 : 0);
    if (n == 0) return false;
    if (poll(fds, 2, ms) <= 0) return out_ >= 0 || err_ >= 0;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? out_ : err_;
      if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(fd);
        fd = -1;
      } else {
        (i == 0 ? out : err).append(buffer, static_cast<size_t>(got));
      }
    }
    return out_ >= 0 || err_ >= 0;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::optional<int> status_;
};

}  // namespace qimu::testing
