// The watch of xdg-open beside the main loop: it ends at once with its object whatever the
// opener does, and once the opener ended it says that no browser took the address only when
// none came to it.
#include "platform/display/browser_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/foundation/app_home.h"
#include "support/fifo_line.h"

namespace qimu::testing {
namespace {

class BrowserOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::path(AppHome::temporaryPath()) / "stand-in";
    std::filesystem::create_directories(folder);
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    ::setenv("PATH", folder.c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", savedPath.c_str(), 1); }

  // An xdg-open that says its process id, waits until the test lets it go (as long as that
  // takes), then runs `then`.
  void standIn(const std::string& then) {
    for (const char* fifo : {"said", "go"}) {
      std::filesystem::remove(folder / fifo);
      ASSERT_EQ(::mkfifo((folder / fifo).c_str(), 0600), 0);
    }
    std::ofstream script(folder / "xdg-open");
    script << "#!/bin/sh\necho $$ > '" << (folder / "said").string() << "'\nread line < '"
           << (folder / "go").string() << "'\n" << then << "\n";
    script.close();
    ::chmod((folder / "xdg-open").c_str(), 0755);
  }
  // The stand-in's process id once it runs; 0 when it did not say it within 30 s.
  int standInPid() {
    const std::optional<std::string> said = readFifoLine(folder / "said");
    return said ? std::stoi(*said) : 0;
  }
  // Lets the stand-in go on (it waits for this).
  void letGo() { std::ofstream(folder / "go") << "\n"; }
  // Waits until the process `pid` ended and its parent waited for it.
  static bool reaped(int pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::filesystem::exists("/proc/" + std::to_string(pid))) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the next look
    }
    return true;
  }

  ScopedTestHome home;
  std::filesystem::path folder;
  std::string savedPath;
};

TEST_F(BrowserOpenerTest, TheWatchEndsWithItsObjectWhateverTheOpenerDoes) {
  standIn("exit 0");
  std::ostringstream err;
  auto opener = BrowserOpener::start("/nowhere/open.html", [] { return false; }, err);
  ASSERT_TRUE(opener);
  const int pid = standInPid();
  ASSERT_GT(pid, 0);
  opener.reset();  // returns although the opener runs on
  EXPECT_TRUE(std::filesystem::exists("/proc/" + std::to_string(pid)));
  EXPECT_EQ(err.str(), "");
  letGo();
}

TEST_F(BrowserOpenerTest, NoBrowserTookTheAddressIsSaidOnlyWhenNoneCame) {
  const struct {
    const char* name;
    const char* end;
    bool browserCame;
    const char* says;
  } cases[] = {
      {"failed, none came", "exit 4", false, "(xdg-open ended with status 4)"},
      {"stopped by a signal, none came", "kill -TERM $$", false, "(xdg-open was stopped by a signal)"},
      {"failed, a browser came", "exit 4", true, nullptr},
      {"stopped by a signal, a browser came", "kill -TERM $$", true, nullptr},
      {"ended well, none came yet", "exit 0", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standIn(c.end);
    std::ostringstream err;
    std::atomic<bool> came{c.browserCame};
    auto opener = BrowserOpener::start("/nowhere/open.html", [&came] { return came.load(); }, err);
    ASSERT_TRUE(opener);
    const int pid = standInPid();
    ASSERT_GT(pid, 0);
    letGo();
    ASSERT_TRUE(reaped(pid));
    opener.reset();  // the watch's last word is in
    if (c.says) {
      EXPECT_EQ(err.str().rfind("qimu: --open: no browser took the address ", 0), 0u) << err.str();
      EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    } else {
      EXPECT_EQ(err.str(), "");
    }
  }
}

}  // namespace
}  // namespace qimu::testing
