// The qimu-sample-site program: prints its port first, logs each request on stderr, refuses bad
// arguments, and stops cleanly on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "sample-site/sample_site.h"
#include "sample_site/site_test_support.h"

// Runs the built program as a child process and judges it from outside, by its output, its exit
// status and its answers over HTTP. launch starts it with the tests' own environment, firstLine
// reads the announced port from the pipe, and waitExit collects the status. The caller owns what
// launch returns: it closes stdoutFd and passes the pid to waitExit, or the descriptor and the
// child are left over. Stderr is read after waitExit, when the program can write no more.
extern char** environ;

namespace qimu::sample {
namespace {

using testing::TempPages;

// Both fields stay at -1 when the pipe cannot be made, so callers check pid before using either.
struct Program {
  pid_t pid = -1;
  int stdoutFd = -1;
};

// Starts the program with stdout on a pipe and stderr into `errFile`.
Program launch(const std::vector<std::string>& args, const std::string& errFile) {
  Program p;
  int out[2];
  if (pipe(out) != 0) return p;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  std::string program = QIMU_SAMPLE_SITE_PROGRAM;
  argv.push_back(program.data());
  // posix_spawn takes pointers to writable characters, which the const args cannot give. argv
  // points into program and copies, so neither may change before the call returns.
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&p.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    // A failed posix_spawn leaves the pid unspecified, so it is put back to the value that means
    // not started.
    p.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its write end: while it is open the pipe never reports its end, and
  // firstLine would wait out its 20 s for a program that had already exited.
  close(out[1]);
  p.stdoutFd = out[0];
  return p;
}

// The first line of the program's stdout, waiting at most 20 s.
std::string firstLine(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd pfd{fd, POLLIN, 0};
    // The short wait lets the loop look at the deadline again every 100 ms, even when the program
    // prints nothing.
    if (poll(&pfd, 1, 100) <= 0) continue;
    char c;
    // Reading byte by byte takes nothing past the newline. At the end of the pipe the part read so
    // far is returned.
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

// The exit status, or -1 when it did not end within 20 s (it is then killed).
int waitExit(pid_t pid) {
  // 2000 rounds of 10 ms make the 20 s.
  for (int i = 0; i < 2000; ++i) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    // Death by a signal becomes 128 plus its number. An unhandled SIGTERM, number 15, would give
    // 143, so a 0 shows that the program ended by itself.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    usleep(10000);
  }
  kill(pid, SIGKILL);
  // Collects the killed child, which would otherwise remain as a zombie.
  waitpid(pid, nullptr, 0);
  return -1;
}

TEST(SampleSiteProgramTest, ServesUntilTerminated) {
  TempPages pages;
  pages.write("bbs.example.com/index.html", "home page");
  const std::string errFile = (pages.root() / "stderr.txt").string();
  Program p = launch({"--pages", pages.root().string()}, errFile);
  ASSERT_GT(p.pid, 0);
  const std::string line = firstLine(p.stdoutFd);
  close(p.stdoutFd);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  ASSERT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
  const int port = std::stoi(line.substr(line.rfind(':') + 1));
  ASSERT_GT(port, 0);

  auto res = testing::get(port, "bbs.example.com", "/?from=test");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "home page");

  kill(p.pid, SIGTERM);
  EXPECT_EQ(waitExit(p.pid), 0);
  EXPECT_NE(testing::readFile(errFile).find("GET bbs.example.com /?from=test | "),
            std::string::npos);
}

TEST(SampleSiteProgramTest, RefusesBadArguments) {
  TempPages pages;
  const std::string errFile = (pages.root() / "stderr.txt").string();
  // 70000 is above the highest port, 65535; "--port" and "--store" alone lack their value.
  const std::vector<std::vector<std::string>> cases = {
      {"--port", "abc"},
      {"--port", "70000"},
      {"--port"},
      {"--pages", (pages.root() / "missing").string()},
      {"--store"},
      {"--verbose"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    // Each launch empties the error file, so a usage text found below comes from this run.
    Program p = launch(args, errFile);
    ASSERT_GT(p.pid, 0);
    close(p.stdoutFd);
    EXPECT_EQ(waitExit(p.pid), 2);
    EXPECT_NE(testing::readFile(errFile).find("usage:"), std::string::npos);
  }
}

TEST(SampleSiteProgramTest, ReportsAPortInUse) {
  TempPages pages;
  pages.write("bbs.example.com/index.html", "x");
  SampleSite holder(pages.root().string());
  ASSERT_TRUE(holder.start());
  const std::string errFile = (pages.root() / "stderr.txt").string();
  Program p =
      launch({"--port", std::to_string(holder.port()), "--pages", pages.root().string()}, errFile);
  ASSERT_GT(p.pid, 0);
  close(p.stdoutFd);
  // Status 1 keeps a failure to listen apart from bad arguments, which end with 2.
  EXPECT_EQ(waitExit(p.pid), 1);
  EXPECT_NE(testing::readFile(errFile).find("cannot listen"), std::string::npos);
}

}  // namespace
}  // namespace qimu::sample
