// The display on a screen holding a table of 1,000 rows (the platform's table view, its cells
// made by a data source and reused as it scrolls): a tap posted to the display, until the page
// has its next update, which holds only the one label the tap changed (and, of that, the part
// after the button's action: the injected finger stays down a moment first); interleaved with
// the same tap followed by a fresh page once the action ran, which holds everything. Real time
// per tap and bytes per update; after the run, the ratios of the medians.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "interleaved_benchmarks.h"
#include "platform/display/display_feed.h"
#include "platform/display/display_server.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

constexpr int kRows = 1000;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The button's taps, and when the last one reached its action (the injected finger is down a
// moment before it lifts there).
std::atomic<long> g_taps{0};
std::atomic<double> g_actionAt{0};

// The rows of the list, each a reused cell with its text.
class Rows : public UITableViewDataSource {
 public:
  long tableViewNumberOfRowsInSection(UITableView&, long) override { return kRows; }
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& table,
                                                    const NSIndexPath& indexPath) override {
    UITableViewCellPtr cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "row");
    cell->textLabel()->setText("第 " + std::to_string(indexPath.row() + 1) + " 楼 回复的第一行");
    cell->detailTextLabel()->setText("作者 " + std::to_string(indexPath.row() % 37));
    return cell;
  }
};

struct Screen {
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UILabel> status;
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<UITableView> table;
};

Screen makeScreen() {
  Screen made;
  made.window = std::make_shared<UIWindow>();
  made.window->setBackgroundColor(UIColor::whiteColor());
  auto button = UIButton::buttonWithType(UIButtonType::System);
  button->setFrame(CGRect{{10, 20}, {100, 44}});
  button->setTitle("刷新", UIControlStateNormal);
  made.window->addSubview(button);
  made.status = std::make_shared<UILabel>(CGRect{{120, 20}, {240, 44}});
  made.window->addSubview(made.status);
  // Each tap changes the one label.
  std::weak_ptr<UILabel> status = made.status;
  button->addTarget(TargetAction([status](const ObjectPtr&) {
                      g_actionAt = steadySeconds();
                      const long tap = ++g_taps;
                      if (auto label = status.lock()) label->setText("已刷新 " + std::to_string(tap));
                    }),
                    UIControlEventTouchUpInside);
  made.table = std::make_shared<UITableView>(CGRect{{0, 64}, {375, 603}});
  made.table->setRowHeight(44);
  made.table->setDataSource(made.rows);
  made.window->addSubview(made.table);
  made.window->makeKeyAndVisible();
  made.table->layoutIfNeeded();
  return made;
}

// The display serving the screen (main() makes both).
DisplayServer* g_display = nullptr;

DisplayServer& display() {
  return *g_display;
}

// Runs `request` on another thread while the main loop runs; answers the body's size.
size_t exchange(const std::function<size_t(httplib::Client&)>& request) {
  const int port = display().port();
  auto done = std::async(std::launch::async, [&] {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(false);
    return request(client);
  });
  RunLoop::main().runUntil(
      [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30);
  return done.get();
}

httplib::Headers headers() {
  return {{"X-Qimu-Token", display().token()}};
}

// A path under the session's token.
std::string session(const std::string& rest) {
  return "/" + display().token() + "/" + rest;
}

// The first event of the change feed after `version`: the data's size.
size_t firstFeedEvent(httplib::Client& client, uint64_t version) {
  std::string received;
  size_t size = 0;
  client.Get(session("api/feed?since=" + display().feed()->epoch() + "-" + std::to_string(version)),
             [&](const char* data, size_t length) {
               received.append(data, length);
               const size_t at = received.find("data: ");
               const size_t end = at == std::string::npos ? at : received.find("\n\n", at);
               if (end == std::string::npos) return true;
               size = end - at - 6;
               return false;
             });
  return size;
}

const char* kTap = R"({"type":"tap","x":60,"y":42})";

void BM_TapToFeedUpdate(benchmark::State& state) {
  size_t bytes = 0;
  double afterAction = 0;
  for (auto _ : state) {
    const uint64_t version = display().version();
    bytes += exchange([&](httplib::Client& client) -> size_t {
      const int port = display().port();
      auto update = std::async(std::launch::async, [port, version] {
        httplib::Client feed("127.0.0.1", port);
        return firstFeedEvent(feed, version);
      });
      while (display().feed()->followerCount() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      client.Post(session("api/event"), headers(), kTap, "application/json");
      const size_t size = update.get();
      afterAction += steadySeconds() - g_actionAt.load();
      return size;
    });
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  // From the action (the finger lifted) to the page holding the update, in milliseconds.
  state.counters["after_action_ms"] =
      benchmark::Counter(afterAction * 1000, benchmark::Counter::kAvgIterations);
}

void BM_TapToFullPage(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    const long before = g_taps.load();
    bytes += exchange([&](httplib::Client& client) -> size_t {
      client.Post(session("api/event"), headers(), kTap, "application/json");
      // The page once the tap has reached the button, as the update holds it.
      while (g_taps.load() == before) std::this_thread::sleep_for(std::chrono::microseconds(200));
      auto answer = client.Get(session(""), headers());
      return answer ? answer->body.size() : 0;
    });
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_TapToFeedUpdate)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapToFullPage)->UseRealTime()->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        // "BM_TapToFeedUpdate/real_time" -> "BM_TapToFeedUpdate"
        const std::string name = run.run_name.function_name;
        time_[name] = run.GetAdjustedRealTime();
        auto bytes = run.counters.find("bytes");
        if (bytes != run.counters.end()) bytes_[name] = bytes->second.value;
        auto after = run.counters.find("after_action_ms");
        if (after != run.counters.end()) afterAction_ = after->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatios() const {
    const auto at = [](const std::map<std::string, double>& m, const std::string& k) {
      auto it = m.find(k);
      return it == m.end() ? 0.0 : it->second;
    };
    const double feedTime = at(time_, "BM_TapToFeedUpdate"), pageTime = at(time_, "BM_TapToFullPage");
    const double feedBytes = at(bytes_, "BM_TapToFeedUpdate"), pageBytes = at(bytes_, "BM_TapToFullPage");
    std::printf("\nA tap on a screen with a table of %d rows, one label changed (medians)\n", kRows);
    std::printf("tap to next update: %.2f ms (%.2f ms after the button's action), %.0f bytes per update\n",
                feedTime, afterAction_, feedBytes);
    std::printf("tap to a fresh page: %.2f ms, %.0f bytes\n", pageTime, pageBytes);
    if (pageTime > 0 && pageBytes > 0) {
      std::printf("ratios (update / fresh page): time %.3f, bytes %.5f\n", feedTime / pageTime,
                  feedBytes / pageBytes);
    }
  }

 private:
  std::map<std::string, double> time_;
  std::map<std::string, double> bytes_;
  double afterAction_ = 0;
};

}  // namespace
}  // namespace qimu

int main(int argc, char** argv) {
  qimu::AppContext context;
  qimu::installViewDrawing();
  const qimu::Screen screen = qimu::makeScreen();
  qimu::DisplayServer server;
  if (!server.start()) return 1;
  qimu::g_display = &server;
  if (!qimu::initializeInterleavedBenchmarks(argc, argv, 12, "0.2")) return 1;
  qimu::RatioReporter reporter(qimu::consoleOutputOptions());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  server.stop();
  benchmark::Shutdown();
  return 0;
}
