#include "platform/display/display_runner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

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

}  // namespace

int runDisplayUntilStopped(const DisplayServer::Options& options, bool openBrowser,
                           std::ostream& out, std::ostream& err) {
  DisplayServer display(options);
  if (!display.start()) {
    err << "qimu: cannot serve the display on 127.0.0.1"
        << (options.port ? ":" + std::to_string(options.port) : std::string()) << "\n";
    return 1;
  }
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
