// qimu-sample-site: serves the sample site on loopback until SIGINT or SIGTERM.
//   qimu-sample-site [--port N] [--pages DIR] [--store DIR]
// The first line on stdout is "listening on 127.0.0.1:PORT"; each request is one line on stderr.
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "sample-site/forum_routes.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/new_topic_endpoints.h"
#include "sample-site/weather_endpoints.h"
#include "sample-site/sample_site.h"

namespace {

constexpr const char* kUsage =
    "usage: qimu-sample-site [--port N] [--pages DIR] [--store DIR]\n"
    "  --port N     port on 127.0.0.1 (default 0: a free port)\n"
    "  --pages DIR  folder of static pages (default: the source tree's sample-site/pages)\n"
    "  --store DIR  folder where the site keeps what its members post and join across its\n"
    "               restarts (made when missing; default: none, it is kept in memory only)\n";

// Returns 2 so that main can pass the result straight on as the exit code. The message and usage
// go to stderr, which leaves stdout to the "listening" line and --help.
int fail(const std::string& message) {
  std::fprintf(stderr, "qimu-sample-site: %s\n%s", message.c_str(), kUsage);
  return 2;
}

}  // namespace

// Reads the arguments, installs the endpoints, starts the site and then sleeps until a stop
// signal. The exit code is 0 after a signal or --help, 1 when the port cannot be bound and 2 for
// bad arguments or a missing pages folder.
int main(int argc, char** argv) {
  int port = 0;
  std::string pages = qimu::sample::defaultPagesDir();
  std::string store;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Checked ahead of the branches below, so each of them may take argv[++i] without running past
    // the last argument.
    if ((arg == "--port" || arg == "--pages" || arg == "--store") && i + 1 >= argc) {
      return fail(std::string(arg) + " needs a value");
    }
    if (arg == "--port") {
      std::string_view value = argv[++i];
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      // The number must use up the whole value: "80x" stops at the 'x' and is refused, and an
      // empty value gives an error code. 70000 parses as an int and fails only on the range.
      if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
        return fail("bad port: " + std::string(value));
      }
    } else if (arg == "--pages") {
      pages = argv[++i];
    } else if (arg == "--store") {
      store = argv[++i];
    } else {
      return fail("unknown argument: " + std::string(arg));
    }
  }
  std::error_code ec;
  // The error_code overload makes a failed lookup count as "not a folder" instead of throwing.
  if (!std::filesystem::is_directory(pages, ec)) return fail("no pages folder: " + pages);

  // Block the stop signals before any thread starts, so only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  qimu::sample::SampleSite site(pages, store);
  qimu::sample::installForumRoutes(site);
  qimu::sample::installMemberEndpoints(site);
  qimu::sample::installNewTopicEndpoints(site);
  qimu::sample::installWeatherEndpoints(site);
  // Runs on server threads, so the line is built first and written with a single call; that keeps
  // the lines of simultaneous requests from mixing.
  site.setRequestObserver([](const qimu::sample::RecordedRequest& request) {
    std::string line = qimu::sample::describe(request);
    std::fprintf(stderr, "%s\n", line.c_str());
  });
  if (!site.start(port)) {
    std::fprintf(stderr, "qimu-sample-site: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("listening on 127.0.0.1:%d\n", site.port());
  // Stdout into a pipe is block-buffered, so without the flush a program waiting for this line
  // would not see it while the site runs.
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  site.stop();
  return 0;
}
