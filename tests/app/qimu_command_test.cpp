// The qimu command as a person runs it: its answers to --help, --version and usage errors, a
// site that is not there, and the application served in the display until a stop signal.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>

#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <mutex>
#include <optional>
#include <thread>

#include "child_process.h"
#include "support/fifo_line.h"
#include "platform/foundation/base64.h"

namespace qimu::testing {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

Outcome runQimu(std::vector<std::string> args, std::vector<std::string> env = {}) {
  args.insert(args.begin(), QIMU_BINARY);
  ChildProcess child(std::move(args), std::move(env));
  EXPECT_TRUE(child.started());
  const int status = child.wait();
  return {status, child.out, child.err};
}

// The lines the program printed; a sanitizer's closing report (the leak checker's table of
// suppressions at exit) is not the program's.
size_t lineCount(const std::string& text) {
  const size_t report = text.find("-----------------------------------------------------\nSuppressions used:");
  const std::string own = text.substr(0, report);
  return static_cast<size_t>(std::count(own.begin(), own.end(), '\n'));
}

// A loopback port nobody listens on (bound and released again).
int closedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// Reads the running program's lines up to the display's address; "" when none came.
std::string waitForDisplayAddress(ChildProcess& child) {
  while (auto line = child.readLine()) {
    const auto at = line->find("http://127.0.0.1:");
    if (at != std::string::npos) return line->substr(at);
  }
  return {};
}

// Whether the display at `address` (as qimu printed it) comes to show `text` in a web view's
// frame, asked as a browser asks for the page and then for the frame's document, within a
// minute.
bool displayFrameShows(const std::string& address, const std::string& text) {
  const auto colon = address.find(':', 7);
  const auto slash = address.find('/', colon);
  httplib::Client browser("127.0.0.1", std::stoi(address.substr(colon + 1, slash - colon - 1)));
  browser.set_read_timeout(20, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto page = browser.Get(address.substr(slash)); page && page->status == 200) {
      const std::string source = "src=\"/frame/";
      if (const auto at = page->body.find(source); at != std::string::npos) {
        const auto from = at + source.size() - 7;
        const auto frame = browser.Get(page->body.substr(from, page->body.find('"', from) - from));
        if (frame && frame->status == 200 && frame->body.find(text) != std::string::npos) return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the next look
  }
  return false;
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class QimuCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = std::filesystem::temp_directory_path() /
           ("qimu-command-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home);
  }
  void TearDown() override { std::filesystem::remove_all(home); }
  std::string homeVariable() const { return "QIMU_HOME=" + home.string(); }
  std::filesystem::path home;
};

TEST_F(QimuCommandTest, HelpAndVersionAnswerOnStandardOutput) {
  const Outcome help = runQimu({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* option : {"--site", "--port", "--open", "--thread", "--version", "demo"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Outcome demoHelp = runQimu({"demo", "--help"});
  EXPECT_EQ(demoHelp.status, 0);
  EXPECT_NE(demoHelp.out.find("--site"), std::string::npos) << demoHelp.out;

  const Outcome version = runQimu({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("qimu ", 0), 0u) << version.out;
  EXPECT_EQ(lineCount(version.out), 1u);
}

// A usage error is one line on standard error and exit status 2, whatever the parser's own
// code for it would be.
TEST_F(QimuCommandTest, UsageErrorsExitTwoWithOneLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"--no-such-option"},
      {"demo", "--no-such-option"},
      {"--port", "70000"},
      {"--port"},
      {"extra"},
      {"--site", "not-an-address"},
      {"demo", "--site", "host:port"},
  };
  for (const auto& args : cases) {
    const Outcome run = runQimu(args, {homeVariable()});
    EXPECT_EQ(run.status, 2) << args.front() << " " << run.err;
    EXPECT_EQ(run.out, "") << args.front();
    EXPECT_EQ(lineCount(run.err), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("qimu", 0), 0u) << run.err;
  }
}

// A --thread address the reader could never load is refused before anything starts.
TEST_F(QimuCommandTest, ThreadAddressesOutsideTheSiteExitTwoWithOneLine) {
  const struct {
    const char* address;
    const char* says;
  } cases[] = {
      {"10010001.html", "is not a web address"},
      {"http//bbs.example.com/10010001.html", "is not a web address"},
      {"ftp://bbs.example.com/10010001.html", "is not an http or https address"},
      {"file:///etc/passwd", "is not a web address"},
      {"http://bbs.example.org/10010001.html", "is not a host of the forum site"},
      {"http://notexample.com/10010001.html", "is not a host of the forum site"},
  };
  for (const auto& c : cases) {
    const Outcome run = runQimu({"--thread", c.address}, {homeVariable()});
    EXPECT_EQ(run.status, 2) << c.address << " " << run.err;
    EXPECT_EQ(run.out, "") << c.address;
    EXPECT_EQ(lineCount(run.err), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("qimu: --thread: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.address << ": " << run.err;
  }
}

// A display port that another program holds: the line names the port and the reason.
TEST_F(QimuCommandTest, APortInUseIsNamedWithTheReason) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string port = std::to_string(ntohs(address.sin_port));

  const Outcome run = runQimu({"--port", port}, {homeVariable(), "QIMU_ANALYTICS=off"});
  close(fd);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(lineCount(run.err), 1u) << run.err;
  EXPECT_NE(run.err.find("127.0.0.1:" + port), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("in use"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("the application is at"), std::string::npos) << run.out;
}

// "[::1]:PORT" is an address, not a list of rules: the site's requests go there.
TEST_F(QimuCommandTest, AnIPv6SiteAddressIsReached) {
  httplib::Server server;
  std::mutex mutex;
  std::vector<std::string> hosts;
  server.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    hosts.push_back(request.get_header_value("Host"));
    response.status = 404;
  });
  const int port = server.bind_to_any_port("::1");
  if (port <= 0) GTEST_SKIP() << "no IPv6 loopback on this machine";
  std::thread serving([&] { server.listen_after_bind(); });
  const std::string site = "[::1]:" + std::to_string(port);
  const Outcome run = runQimu({"demo", "--site", site}, {homeVariable(), "QIMU_ANALYTICS=off"});
  server.stop();
  serving.join();
  EXPECT_EQ(run.out.rfind("qimu demo: the site's hosts are reached at " + site + "\n", 0), 0u)
      << run.out << run.err;
  std::lock_guard lock(mutex);
  ASSERT_FALSE(hosts.empty()) << "the demo's requests reach the site at " << site;
  EXPECT_NE(hosts.front().find("example.com"), std::string::npos) << hosts.front();
}

// --open where no browser can take the address: one line says so, and the application runs on.
TEST_F(QimuCommandTest, OpenWithoutABrowserSaysSoInOneLine) {
  const std::filesystem::path noBrowser = home / "no-browser";
  const std::filesystem::path failingBrowser = home / "failing-browser";
  std::filesystem::create_directories(noBrowser);
  std::filesystem::create_directories(failingBrowser);
  {
    std::ofstream opener(failingBrowser / "xdg-open");
    opener << "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n";
  }
  chmod((failingBrowser / "xdg-open").c_str(), 0755);
  for (const auto& path : {noBrowser, failingBrowser}) {
    SCOPED_TRACE(path.filename().string());
    ChildProcess child({QIMU_BINARY, "--open"},
                       {homeVariable(), "QIMU_ANALYTICS=off", "PATH=" + path.string()});
    ASSERT_TRUE(child.started());
    ASSERT_FALSE(waitForDisplayAddress(child).empty()) << child.out << child.err;
    EXPECT_TRUE(child.waitForError("open the address yourself")) << child.err;
    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(), 0) << child.err;
    EXPECT_EQ(lineCount(child.err), 1u) << child.err;
    EXPECT_EQ(child.err.rfind("qimu: --open: ", 0), 0u) << child.err;
    EXPECT_NE(child.err.find("open the address yourself"), std::string::npos) << child.err;
  }
  // The page that would have led a browser on is gone.
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(home / "tmp", none)) {
    EXPECT_NE(entry.path().filename().string().rfind("qimu-open-", 0), 0u) << entry.path();
  }
}

// Each process's arguments and environment, as `ps` shows them to every local user.
std::vector<std::string> everyProcessText() {
  std::vector<std::string> texts;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    for (const char* part : {"cmdline", "environ"}) {
      std::ifstream file(entry.path() / part, std::ios::binary);
      std::stringstream text;
      text << file.rdbuf();
      texts.push_back(text.str());
    }
  }
  return texts;
}

// A stand-in for xdg-open, in a folder of its own to put on PATH: it says what it was given
// and its process id, then waits until the test lets it go (as a browser being started takes
// a while, and the real xdg-open stays until the browser it started is closed), then runs
// `then`.
class StandInBrowserOpener {
 public:
  StandInBrowserOpener(const std::filesystem::path& folder, const std::string& then = "")
      : folder_(folder), asked_(folder / "asked"), release_(folder / "release") {
    std::filesystem::create_directories(folder);
    EXPECT_EQ(mkfifo(asked_.c_str(), 0600), 0);
    EXPECT_EQ(mkfifo(release_.c_str(), 0600), 0);
    {
      std::ofstream opener(folder / "xdg-open");
      opener << "#!/bin/sh\necho \"$$ $1\" > '" << asked_.string() << "'\nread line < '" << release_.string()
             << "'\n" << then << "\n";
    }
    chmod((folder / "xdg-open").c_str(), 0755);
  }
  // An opener that started and is still held is let go: none outlives its test.
  ~StandInBrowserOpener() {
    if (pid != 0 && !released_) letGo();
  }

  std::string pathVariable() const { return "PATH=" + folder_.string(); }

  // Waits for the opener to start; false when it did not within 30 s.
  bool waitUntilAsked() {
    const std::optional<std::string> handed = readFifoLine(asked_);
    if (!handed) return false;
    const size_t space = handed->find(' ');
    pid = std::stoi(handed->substr(0, space));
    page = handed->substr(space + 1);
    return true;
  }
  // Lets the opener go on (it waits for this however long it takes).
  void letGo() {
    released_ = true;
    std::ofstream(release_) << "\n";
  }

  int pid = 0;
  std::filesystem::path page;  // what it was given

 private:
  std::filesystem::path folder_, asked_, release_;
  bool released_ = false;
};

// The one-time key in the opening page's address to the display at `origin`.
std::string oneTimeKey(const std::filesystem::path& page, const std::string& origin) {
  const std::string html = fileText(page);
  const size_t at = html.find(origin + "open/");
  return at == std::string::npos ? std::string() : html.substr(at + origin.size() + 5, 64);
}

// --open starts the browser on a page only the person can read, which leads it on to a
// one-time address: while the browser is being opened, no process's arguments or environment
// hold the display's token or that address; the address leads to the page once, and the page
// is gone once it was used.
TEST_F(QimuCommandTest, OpenHandsTheBrowserNothingThatOthersCanSeeOrUse) {
  StandInBrowserOpener browser(home / "browser");
  ChildProcess child({QIMU_BINARY, "--open"}, {homeVariable(), "QIMU_ANALYTICS=off", browser.pathVariable()});
  ASSERT_TRUE(child.started());
  const std::string address = waitForDisplayAddress(child);
  ASSERT_FALSE(address.empty()) << child.out << child.err;
  const std::string token = address.substr(address.size() - 65, 64);
  ASSERT_TRUE(browser.waitUntilAsked()) << "xdg-open was started";
  const std::filesystem::path& page = browser.page;
  // A page of the person's own, in a folder of the person's own.
  struct stat pageInfo {}, folderInfo {};
  ASSERT_EQ(::stat(page.c_str(), &pageInfo), 0) << page;
  ASSERT_EQ(::stat(page.parent_path().c_str(), &folderInfo), 0);
  EXPECT_TRUE(S_ISREG(pageInfo.st_mode));
  EXPECT_EQ(pageInfo.st_mode & 0777, 0600u);
  EXPECT_EQ(folderInfo.st_mode & 0777, 0700u);
  const std::string html = fileText(page);
  const std::string origin = address.substr(0, address.size() - 65);
  const std::string key = oneTimeKey(page, origin);
  ASSERT_EQ(key.size(), 64u) << html;
  EXPECT_EQ(html.find(token), std::string::npos) << html;
  // While the browser is being opened: neither the token nor the one-time key is there to see.
  for (const std::string& text : everyProcessText()) {
    EXPECT_EQ(text.find(token), std::string::npos) << text;
    EXPECT_EQ(text.find(key), std::string::npos) << text;
  }
  browser.letGo();

  // The browser's visit leads to the page; the address is good once, and its page is gone.
  httplib::Client visitor("127.0.0.1", std::stoi(origin.substr(origin.rfind(':') + 1)));
  visitor.set_read_timeout(20, 0);
  const std::string path = "/open/" + key;
  auto first = visitor.Get(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 303);
  EXPECT_EQ(first->get_header_value("Location"), "/" + token + "/");
  EXPECT_FALSE(std::filesystem::exists(page));
  auto again = visitor.Get(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 403);
  EXPECT_NE(again->body.find("Open the address qimu printed."), std::string::npos) << again->body;

  child.signal(SIGTERM);
  EXPECT_EQ(child.wait(), 0) << child.err;
  EXPECT_EQ(child.err.find("--open"), std::string::npos) << child.err;
  EXPECT_FALSE(std::filesystem::exists(page.parent_path()));
}

// Whether the process `pid` is still there (a child not yet waited for counts).
bool processExists(int pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }

// Waits until the process `pid` has ended and was waited for by its parent; false when it
// has not within 30 s.
bool waitUntilReaped(int pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (processExists(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the next look
  }
  return true;
}

// The real xdg-open returns only when the browser it started is closed: a stop request ends
// `qimu --open` all the same, at once, through the application's termination (which writes
// the stores), says nothing of the opener, and leaves the browser be.
TEST_F(QimuCommandTest, AStopEndsOpenWhateverTheBrowserOpenerDoes) {
  StandInBrowserOpener browser(home / "browser");
  ChildProcess child({QIMU_BINARY, "--open"}, {homeVariable(), "QIMU_ANALYTICS=off", browser.pathVariable()});
  ASSERT_TRUE(child.started());
  ASSERT_FALSE(waitForDisplayAddress(child).empty()) << child.out << child.err;
  ASSERT_TRUE(browser.waitUntilAsked()) << "xdg-open was started";

  // (The stop's own work takes a second or two under the sanitizers on a busy machine; a qimu
  // that waits for the opener never ends while it stays.)
  child.signal(SIGTERM);
  const std::optional<int> status = child.waitFor(10);
  ASSERT_TRUE(status) << "qimu still runs 10 s after the stop, while the browser opener stays\n"
                      << child.out << child.err;
  EXPECT_EQ(*status, 0) << child.err;
  EXPECT_NE(child.out.find("the display stopped"), std::string::npos) << child.out;
  EXPECT_NE(fileText(home / "Library/Preferences/org.qimu.qimu.plist").find("<key>historyList</key>"),
            std::string::npos)
      << "written at the stop";
  EXPECT_EQ(child.err.find("--open"), std::string::npos) << child.err;
  EXPECT_TRUE(processExists(browser.pid)) << "the browser opener runs on";
}

// What qimu says once the opener ended is true: a browser that came to the one-time address
// took it, however the opener ended (the real one ends when the person closes the browser);
// where none came, one line says so.
TEST_F(QimuCommandTest, OpenSaysNoBrowserTookTheAddressOnlyWhenNoneCame) {
  const struct {
    const char* name;
    bool browserCame;
    const char* openerEnd;
    bool saysNoBrowser;
  } cases[] = {
      {"came, then the opener was stopped by a signal", true, "kill -TERM $$", false},
      {"came, then the opener failed", true, "exit 4", false},
      {"none came, the opener was stopped by a signal", false, "kill -TERM $$", true},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandInBrowserOpener browser(home / ("browser-" + std::to_string(run++)), c.openerEnd);
    ChildProcess child({QIMU_BINARY, "--open"}, {homeVariable(), "QIMU_ANALYTICS=off", browser.pathVariable()});
    ASSERT_TRUE(child.started());
    const std::string address = waitForDisplayAddress(child);
    ASSERT_FALSE(address.empty()) << child.out << child.err;
    ASSERT_TRUE(browser.waitUntilAsked()) << "xdg-open was started";
    if (c.browserCame) {
      const std::string origin = address.substr(0, address.size() - 65);
      httplib::Client visitor("127.0.0.1", std::stoi(origin.substr(origin.rfind(':') + 1)));
      visitor.set_read_timeout(20, 0);
      auto visit = visitor.Get("/open/" + oneTimeKey(browser.page, origin));
      ASSERT_TRUE(visit);
      EXPECT_EQ(visit->status, 303);
    }
    browser.letGo();
    ASSERT_TRUE(waitUntilReaped(browser.pid)) << "qimu saw the opener end";
    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(), 0) << child.err;
    const bool said = child.err.find("qimu: --open: no browser took the address") != std::string::npos;
    EXPECT_EQ(said, c.saysNoBrowser) << child.err;
  }
}

// A qimu killed while it opened the browser cannot remove its page's folder: the next start
// removes it, and only what is such a folder of this user's that no running qimu holds.
TEST_F(QimuCommandTest, TheNextStartRemovesTheBrowserPagesAKilledRunLeft) {
  const std::filesystem::path runtime = home / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const std::string runtimeVariable = "XDG_RUNTIME_DIR=" + runtime.string();
  std::filesystem::path left;
  {
    StandInBrowserOpener browser(home / "browser");
    ChildProcess killed({QIMU_BINARY, "--open"},
                        {homeVariable(), "QIMU_ANALYTICS=off", runtimeVariable, browser.pathVariable()});
    ASSERT_TRUE(killed.started());
    ASSERT_FALSE(waitForDisplayAddress(killed).empty()) << killed.out << killed.err;
    ASSERT_TRUE(browser.waitUntilAsked()) << "xdg-open was started";
    killed.signal(SIGKILL);
    killed.wait();
    left = browser.page.parent_path();
    ASSERT_EQ(left.parent_path(), runtime);
    ASSERT_TRUE(std::filesystem::exists(browser.page)) << "the killed run left its page";
  }
  // Another qimu's, running: it holds its folder's lock.
  const std::filesystem::path held = runtime / "qimu-open-Held00";
  std::filesystem::create_directory(held);
  std::ofstream(held / "open.html") << "<p>another qimu's</p>\n";
  const int heldLock = ::open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(heldLock, LOCK_EX), 0);
  // Named so, but a link to a folder elsewhere.
  const std::filesystem::path elsewhere = home / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  std::ofstream(elsewhere / "open.html") << "<p>not qimu's</p>\n";
  std::filesystem::create_directory_symlink(elsewhere, runtime / "qimu-open-Link00");

  ChildProcess next({QIMU_BINARY}, {homeVariable(), "QIMU_ANALYTICS=off", runtimeVariable});
  ASSERT_FALSE(waitForDisplayAddress(next).empty()) << next.out << next.err;
  next.signal(SIGTERM);
  EXPECT_EQ(next.wait(), 0) << next.err;
  ::close(heldLock);
  EXPECT_FALSE(std::filesystem::exists(left)) << left;
  EXPECT_TRUE(std::filesystem::exists(held / "open.html"));
  EXPECT_TRUE(std::filesystem::is_symlink(runtime / "qimu-open-Link00"));
  EXPECT_TRUE(std::filesystem::exists(elsewhere / "open.html"));
}

TEST_F(QimuCommandTest, AnUnreachableSiteIsReportedOnceBeforeAnythingElse) {
  const std::string port = std::to_string(closedPort());
  // The address is named as it was given, an IPv6 one in its brackets.
  for (const std::string& site : {"127.0.0.1:" + port, "[::1]:" + port}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--site", site}, {"demo", "--site", site}}) {
      const Outcome run = runQimu(args, {homeVariable()});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "") << "nothing is printed as if the site had answered";
      EXPECT_EQ(lineCount(run.err), 1u) << run.err;
      EXPECT_NE(run.err.find("cannot be reached at " + site), std::string::npos) << run.err;
    }
  }
}

// Plain `qimu`: the bundled sample site, said on the first line; the application in the
// display at the printed address; a stop signal ends it through the application's
// termination, which writes the stores.
TEST_F(QimuCommandTest, ServesTheApplicationOnTheSampleSiteUntilStopped) {
  ChildProcess child({QIMU_BINARY}, {homeVariable(), "QIMU_ANALYTICS=off"});
  ASSERT_TRUE(child.started());
  const auto first = child.readLine();
  ASSERT_TRUE(first) << child.err;
  EXPECT_NE(first->find("bundled sample site"), std::string::npos) << *first;
  std::string address;
  while (auto line = child.readLine()) {
    const auto at = line->find("http://127.0.0.1:");
    if (at != std::string::npos) {
      address = line->substr(at);
      break;
    }
  }
  ASSERT_FALSE(address.empty()) << child.out << child.err;

  // The page and the first state of the screen, as a browser asks for them.
  const auto colon = address.find(':', 7);
  const auto slash = address.find('/', colon);
  const int port = std::stoi(address.substr(colon + 1, slash - colon - 1));
  httplib::Client browser("127.0.0.1", port);
  browser.set_read_timeout(20, 0);
  // The page lies under the address's token, and shows the screen as it is.
  auto page = browser.Get(address.substr(slash));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_FALSE(page->has_header("Set-Cookie"));
  EXPECT_NE(page->body.find("UITabBar"), std::string::npos) << "the tab bar is on screen";

  child.signal(SIGTERM);
  EXPECT_EQ(child.wait(), 0) << child.err;
  EXPECT_NE(child.out.find("the display stopped"), std::string::npos) << child.out;
  std::ifstream preferences(home / "Library/Preferences/org.qimu.qimu.plist");
  std::stringstream stored;
  stored << preferences.rdbuf();
  for (const char* key : {"setting", "favoriesList", "historyList"}) {
    EXPECT_NE(stored.str().find(std::string("<key>") + key + "</key>"), std::string::npos)
        << key << " is written at termination";
  }
}

// A closed terminal (SIGHUP) ends qimu as a stop request does, the stores written; while it
// runs, a second qimu on the same home refuses to start rather than share its files.
TEST_F(QimuCommandTest, OneQimuPerHomeAndAHangUpSaves) {
  ChildProcess first({QIMU_BINARY}, {homeVariable(), "QIMU_ANALYTICS=off"});
  ASSERT_TRUE(first.started());
  ASSERT_FALSE(waitForDisplayAddress(first).empty()) << first.out << first.err;

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"demo"}}) {
    const Outcome second = runQimu(args, {homeVariable(), "QIMU_ANALYTICS=off"});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(lineCount(second.err), 1u) << second.err;
    EXPECT_NE(second.err.find("another qimu (process "), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("is running on the home " + home.string()), std::string::npos)
        << second.err;
  }

  first.signal(SIGHUP);
  EXPECT_EQ(first.wait(), 0) << first.err;
  EXPECT_NE(first.out.find("the display stopped"), std::string::npos) << first.out;
  const std::string stored = fileText(home / "Library/Preferences/org.qimu.qimu.plist");
  EXPECT_NE(stored.find("<key>historyList</key>"), std::string::npos) << "written at the hang-up";

  // The home is free again.
  ChildProcess next({QIMU_BINARY}, {homeVariable(), "QIMU_ANALYTICS=off"});
  ASSERT_FALSE(waitForDisplayAddress(next).empty()) << next.out << next.err;
  next.signal(SIGTERM);
  EXPECT_EQ(next.wait(), 0) << next.err;
}

// The demo says the stores were written only when they were; its log lines stay off the
// terminal, in the home's log file.
TEST_F(QimuCommandTest, TheDemoNeverClaimsASaveThatFailed) {
  std::filesystem::create_directories(home / "Library");
  std::ofstream(home / "Library/Preferences") << "a file where the folder should be\n";
  const Outcome run = runQimu({"demo"}, {homeVariable(), "QIMU_ANALYTICS=off"});
  EXPECT_EQ(run.out.find("history written"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("could NOT be written"), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find("User defaults:"), std::string::npos) << run.err;
  EXPECT_NE(fileText(home / "Library/Logs/qimu.log").find("User defaults:"), std::string::npos);
}

// The name of a city of the user city database whose weather is stored; nothing while there is
// none (or no database yet).
std::optional<std::string> cityWithStoredWeather(const std::filesystem::path& database) {
  if (!std::filesystem::exists(database)) return std::nullopt;
  sqlite3* db = nullptr;
  std::optional<std::string> name;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT cityname FROM user_citydb WHERE oldData IS NOT NULL", -1,
                           &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return name;
}

// The weather panel is part of the program: at launch the city is found by location, its
// weather comes from the sample site and is stored in the user city database, and nothing says
// that the weather controller is missing. With no location given, the device is in the sample
// site's city, and the terminal says so and how to place it elsewhere.
TEST_F(QimuCommandTest, TheWeatherPanelLocatesTheCityAndStoresItsWeather) {
  struct Case {
    std::vector<std::string> location;
    const char* city;
    bool saysTheDefault;
  } cases[] = {
      {{"QIMU_LOCATION=22.54,113.93", "QIMU_LOCATION_PLACE=深圳市,广东省,南山区"}, "深圳", false},
      {{}, "北京", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.city);
    std::filesystem::remove_all(home);
    std::vector<std::string> env = {homeVariable(), "QIMU_ANALYTICS=off"};
    env.insert(env.end(), c.location.begin(), c.location.end());
    ChildProcess child({QIMU_BINARY}, env);
    ASSERT_TRUE(child.started());
    const auto database = home / "Documents/lutemi";
    std::optional<std::string> city;
    std::string printed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(city = cityWithStoredWeather(database)) &&
           std::chrono::steady_clock::now() < deadline) {
      // Waits a moment, reading what the program prints.
      if (auto line = child.readLine(0.1)) printed += *line + "\n";
    }
    EXPECT_EQ(city, c.city) << printed << child.out << child.err;
    const bool said = printed.find("no QIMU_LOCATION given: the device is in the sample site's "
                                   "city, 北京 (QIMU_LOCATION=") != std::string::npos;
    EXPECT_EQ(said, c.saysTheDefault) << printed;
    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(), 0) << child.err;
    EXPECT_EQ(child.err.find("CalWeather is not registered"), std::string::npos) << child.err;
    EXPECT_EQ(fileText(home / "Library/Logs/qimu.log").find("CalWeather is not registered"),
              std::string::npos);
  }
}

// `qimu --thread URL`: the thread opens in the reader over the main screen; the page it read is
// in the history the application writes when it ends.
TEST_F(QimuCommandTest, OpensAThreadInTheReader) {
  ChildProcess child({QIMU_BINARY, "--thread", "http://bbs.example.com/10010001.html"},
                     {homeVariable(), "QIMU_ANALYTICS=off"});
  ASSERT_TRUE(child.started());
  bool opened = false;
  std::string address;
  while (auto line = child.readLine()) {
    if (line->find("is open in the reader") != std::string::npos) opened = true;
    if (const auto at = line->find("http://127.0.0.1:"); at != std::string::npos) {
      address = line->substr(at);
      break;
    }
  }
  ASSERT_TRUE(opened && !address.empty()) << child.out << child.err;
  // The reader has read its first page once the display's frame of its web view shows it.
  EXPECT_TRUE(displayFrameShows(address, "第1页 | 共3页")) << child.out << child.err;
  const auto historyFile = home / "Library/Preferences/org.qimu.qimu.plist";
  child.signal(SIGTERM);
  EXPECT_EQ(child.wait(), 0) << child.err;
  std::ifstream preferences(historyFile);
  std::stringstream stored;
  stored << preferences.rdbuf();
  // The history is an archive kept as data in the preferences.
  const std::string text = stored.str();
  const size_t key = text.find("<key>historyList</key>");
  ASSERT_NE(key, std::string::npos) << text;
  const size_t open = text.find("<data>", key);
  const size_t close = text.find("</data>", open);
  ASSERT_NE(close, std::string::npos) << text;
  std::string encoded;
  for (char c : text.substr(open + 6, close - open - 6)) {
    if (!std::isspace(static_cast<unsigned char>(c))) encoded += c;
  }
  std::optional<Data> history = base64Decode(encoded);
  ASSERT_TRUE(history);
  const std::string archive(history->begin(), history->end());
  EXPECT_NE(archive.find("http://bbs.example.com/10010001.html"), std::string::npos)
      << "the thread is in the history";
  EXPECT_NE(archive.find("<key>mLastPageIndex</key>"), std::string::npos);
}

}  // namespace
}  // namespace qimu::testing
