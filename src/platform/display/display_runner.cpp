#include "platform/display/display_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <memory>
#include <optional>
#include <string>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/display/display_http_server.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/stop_signal_watch.h"

extern char** environ;

namespace qimu {

namespace {

// Starts xdg-open on the page's path, its own output kept off the person's terminal; its
// process id, or 0 (having said so in one line) when it cannot be started.
pid_t openInBrowser(const std::string& pagePath, std::ostream& err) {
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
    return 0;
  }
  return pid;
}

// A page only the person can read that sends their browser on to a one-time address: the
// browser is started on the page's path, so no program's arguments (which every local user
// sees in the process list, the browser's for as long as it runs) hold the address. It lives
// in a folder of its own (0700) in the user's runtime folder ($XDG_RUNTIME_DIR), else in the
// home's temporary folder; it is removed once the address was used, and with this object.
class BrowserOpeningPage {
 public:
  // Null (having said why in one line) when it cannot be written.
  static std::unique_ptr<BrowserOpeningPage> write(DisplayServer& display, std::ostream& err) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string base = runtime && *runtime && ::access(runtime, W_OK | X_OK) == 0 ? runtime : AppHome::temporaryPath();
    std::string folder = appendPathComponent(base, "qimu-open-XXXXXX");
    auto page = std::unique_ptr<BrowserOpeningPage>(new BrowserOpeningPage);
    if (::mkdtemp(folder.data()) == nullptr) return page->fail(err, folder);
    page->folder_ = folder;
    page->path_ = appendPathComponent(folder, "open.html");
    const int fd = ::open(page->path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return page->fail(err, page->path_);
    // The page goes once it led the browser on: what is left of it then is no use to anyone.
    const std::string address = display.oneTimeAddress([path = page->path_] { ::unlink(path.c_str()); });
    const std::string html =
        "<!DOCTYPE html>\n<meta charset=\"utf-8\"><meta name=\"referrer\" content=\"no-referrer\">\n"
        "<meta http-equiv=\"refresh\" content=\"0; url=" + address + "\">\n<title>qimu</title>\n"
        "<p><a href=\"" + address + "\">Open qimu</a></p>\n";
    const bool written = ::write(fd, html.data(), html.size()) == static_cast<ssize_t>(html.size());
    ::close(fd);
    if (!written) return page->fail(err, page->path_);
    return page;
  }

  ~BrowserOpeningPage() {
    if (!path_.empty()) ::unlink(path_.c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
  }
  BrowserOpeningPage(const BrowserOpeningPage&) = delete;
  BrowserOpeningPage& operator=(const BrowserOpeningPage&) = delete;

  const std::string& path() const { return path_; }

 private:
  BrowserOpeningPage() = default;

  std::unique_ptr<BrowserOpeningPage> fail(std::ostream& err, const std::string& where) {
    err << "qimu: --open: no page for the browser can be written (" << where << ": " << std::strerror(errno)
        << "); open the address yourself\n";
    err.flush();
    return nullptr;
  }

  std::string folder_;
  std::string path_;
};

// Waits for xdg-open; one line when it found no browser to hand the address to.
void awaitBrowserOpener(pid_t opener, std::ostream& err) {
  int status = 0;
  if (waitpid(opener, &status, 0) != opener) return;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  const std::string line =
      "qimu: --open: no browser took the address (xdg-open " +
      (WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                         : std::string("was stopped by a signal")) +
      "); open the address yourself\n";
  err << line;
  err.flush();
}

// Starts the display, on the kept address when there is one; null (having said why) when it
// cannot start.
std::unique_ptr<DisplayServer> startDisplay(DisplayServer::Options options, std::ostream& err,
                                            const DisplayAddressStore* keptAddress) {
  auto kept = keptAddress ? keptAddress->load() : std::nullopt;
  const bool keptPort = kept && options.port == 0;
  if (kept) {
    options.token = kept->token;
    if (keptPort) options.port = kept->port;
  }
  std::string why;
  auto display = std::make_unique<DisplayServer>(options);
  if (!display->start(&why) && keptPort) {
    err << "qimu: the display's last port " << options.port << " is not free (" << why
        << "); an open page must be opened again at the new address\n";
    options.port = 0;
    display = std::make_unique<DisplayServer>(options);
    why.clear();
    display->start(&why);
  }
  if (!display->isRunning()) {
    const bool taken = why.find("in use") != std::string::npos;
    err << "qimu: cannot serve the display on 127.0.0.1"
        << (options.port ? ":" + std::to_string(options.port) : std::string()) << ": " << why
        << (taken ? " (another program listens on that port; choose another with --port, or "
                    "leave --port out for a free one)"
                  : "")
        << "\n";
    return nullptr;
  }
  if (keptAddress && !keptAddress->save({display->port(), display->token()}, &why)) {
    err << "qimu: the display's address is not kept for the next run: " << why << "\n";
  }
  return display;
}

}  // namespace

int runDisplayUntilStopped(const DisplayServer::Options& options, bool openBrowser,
                           std::ostream& out, std::ostream& err,
                           const DisplayAddressStore* keptAddress) {
  // Each connection of the display takes a file handle.
  raiseOpenFileLimit();
  std::unique_ptr<DisplayServer> started = startDisplay(options, err, keptAddress);
  if (!started) return 1;
  DisplayServer& display = *started;
  std::thread reaper;
  std::unique_ptr<BrowserOpeningPage> openingPage;
  {
    // Caught from before the address is printed: whoever acts on that line (a person, a
    // script) may stop the program at once, and it still ends as a stop ends it. A closed
    // terminal (SIGHUP) ends it as Ctrl-C and a stop request do, so that what it keeps is
    // written.
    StopSignalWatch stopSignals(RunLoop::main(), {SIGINT, SIGTERM, SIGHUP});
    out << "qimu: the application is at " << display.address() << "\n"
        << "qimu: open it in a browser on this machine; Ctrl-C stops it" << std::endl;
    if (openBrowser) openingPage = BrowserOpeningPage::write(display, err);
    const pid_t opener = openingPage ? openInBrowser(openingPage->path(), err) : 0;
    if (opener <= 0) openingPage.reset();
    // The loop sleeps until there is work or a stop signal; the opener is waited for beside it.
    if (opener > 0) reaper = std::thread([opener, &err] { awaitBrowserOpener(opener, err); });
    RunLoop::main().run();
  }
  if (reaper.joinable()) reaper.join();
  display.stop();
  openingPage.reset();
  out << "qimu: the display stopped" << std::endl;
  return 0;
}

}  // namespace qimu
