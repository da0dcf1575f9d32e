#include "platform/display/display_runner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <optional>
#include <string>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/stop_signal_watch.h"

extern char** environ;

namespace qimu {

namespace {

// Starts xdg-open on the address; its process id, or 0 when it cannot be started.
pid_t openInBrowser(const std::string& address, std::ostream& err) {
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(address.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    err << "qimu: cannot start xdg-open; open the address yourself\n";
    return 0;
  }
  return pid;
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
    err << "qimu: cannot serve the display on 127.0.0.1"
        << (options.port ? ":" + std::to_string(options.port) : std::string()) << ": " << why << "\n";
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
  std::unique_ptr<DisplayServer> started = startDisplay(options, err, keptAddress);
  if (!started) return 1;
  DisplayServer& display = *started;
  out << "qimu: the application is at " << display.address() << "\n"
      << "qimu: open it in a browser on this machine; Ctrl-C stops it" << std::endl;
  pid_t opener = openBrowser ? openInBrowser(display.address(), err) : 0;

  // The loop sleeps until there is work or a stop signal; the opener is waited for beside it.
  std::thread reaper;
  if (opener > 0) reaper = std::thread([opener] { waitpid(opener, nullptr, 0); });
  {
    StopSignalWatch stopSignals(RunLoop::main(), {SIGINT, SIGTERM});
    RunLoop::main().run();
  }
  if (reaper.joinable()) reaper.join();
  display.stop();
  out << "qimu: the display stopped" << std::endl;
  return 0;
}

}  // namespace qimu
