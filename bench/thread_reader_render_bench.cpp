// The reader from a thread page's bytes arriving to its sections written in the web view's
// document (parse, reading state, header, posts and footer composed, escaped and set by the
// page's setSection), for pages of about 100 KB and 1 MB (GBK, many different reply rows),
// interleaved with the parse alone of the same bytes (what the reader asks of
// kivContentParser), and with the whole turn (the loading step that empties the page when the
// next one is asked for, then the render). After the run: the rendering's share beside the
// parse (render - parse) / parse, which should stay below 1, the turn's, and the 1 MB / 100
// KB growth of each, which should follow the page's growth. Medians of CPU time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "engine/app/settings.h"
#include "engine/parse/video_site_config.h"
#include "interleaved_benchmarks.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/string_encoding.h"
#include "support/test_context.h"
#include "reader/thread_view_controller.h"
#include "site/model/kiv_bbs_item.h"
#include "site/parse/kiv_content_parser.h"

namespace qimu {
namespace {

constexpr int64_t kSmall = 100 * 1024;
constexpr int64_t kLarge = 1024 * 1024;
constexpr char kThread[] = "http://bbs.example.com/10010001.html";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A reply row of the site's page, different for every floor.
std::string replyRow(std::mt19937& random, int floor) {
  static const char* const kSentences[] = {
      "周末去北山走了一趟，西线的枫叶正红，人也不多。", "同意楼上的说法，早上出发最合适，",
      "路上有两个补给点，带够水就行。", "这条路线我去年走过，下雨天要小心台阶，",
      "拍照的话推荐下午三点以后的光线。", "有没有人一起组队？我们周六早上七点集合。",
      "楼主的照片拍得真好，用的什么相机？", "山顶风大，记得带一件外套。"};
  static const char* const kNames[] = {"小溪流", "老王头", "爱摄影的猫", "晨跑者", "山间小路",
                                       "背包客", "风一样的男子", "云朵"};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int user = 500 + pick(400);
  std::string text;
  const int paragraphs = 1 + pick(4);
  for (int i = 0; i < paragraphs; ++i) {
    text += "<p>";
    for (int k = 0, n = 1 + pick(4); k < n; ++k) text += kSentences[pick(8)];
    if (pick(4) == 0) text += "<img src=\"http://bbs.example.com/face/" + std::to_string(pick(40)) + ".gif\">";
    text += "</p>";
  }
  const std::string name = kNames[pick(8)];
  const std::string space = "http://bbs.example.com/space/" + std::to_string(user);
  return "<li class=\"clearfix mt20 pb20\" id=\"reply" + std::to_string(floor) +
         "\">\n  <div class=\"fl w80\"><a href=\"" + space +
         "\"><img class=\"avatar\" src=\"http://img.example.com/avatar/" + std::to_string(user) +
         ".jpg\"></a></div>\n  <div class=\"inner fr w860\">\n    <div class=\"clearfix\"><div "
         "class=\"fl\"><p><a class=\"c666\" href=\"" + space + "\" username=\"" + name + "\">" +
         name + "</a></p></div><div class=\"fr time c999\">2015-03-2" + std::to_string(1 + pick(8)) +
         " 10:1" + std::to_string(pick(10)) + "</div></div>\n    <div class=\"inner-txt\">" + text +
         "</div>\n    <div class=\"reply-bottom clearfix\"><span class=\"floor\">" +
         std::to_string(floor) + "楼</span></div>\n  </div>\n</li>\n";
}

// A GBK thread page of about `bytes`: the first page of the sample thread with its reply rows
// replaced by many different ones.
const Data& page(int64_t bytes) {
  static std::map<int64_t, Data> pages;
  auto it = pages.find(bytes);
  if (it != pages.end()) return it->second;
  std::string html = readFile(std::string(QIMU_FIXTURES_DIR) + "/thread/10010001_1.utf8.html");
  const std::string open = "<li class=\"clearfix mt20 pb20\"";
  const size_t begin = html.find(open);
  const size_t end = html.find("</ul>", begin);
  std::string head = begin == std::string::npos ? html : html.substr(0, begin);
  std::string tail = end == std::string::npos ? "" : html.substr(end);
  std::mt19937 random(20150321);
  std::string out = head;
  for (int floor = 2; out.size() + tail.size() < static_cast<size_t>(bytes) * 5 / 4; ++floor) {
    out += replyRow(random, floor);  // UTF-8 CJK is about 1.5 times its GBK size
  }
  out += tail;
  Data data = encodeString(out, kCFStringEncodingGBK_95).value_or(Data{});
  return pages.emplace(bytes, std::move(data)).first->second;
}

// The reader bound to the site's parser, its template loaded.
class BenchReader : public ThreadViewController {
 public:
  std::string parserClass() override { return "kivContentParser"; }
};

// Made once, let go before the benchmark's home ends.
std::shared_ptr<BenchReader> reader;

std::shared_ptr<BenchReader> readyReader() {
  if (reader) return reader;
  reader = std::make_shared<BenchReader>();
  auto item = kivBBSItem::create();
  item->urlString = kThread;
  reader->setMBBSItem(item);
  reader->view();
  RunLoop::main().runUntil([&] { return reader->htmlType() == kThreadHtmlTemplate; }, 10);
  RunLoop::main().runUntil([&] { return !reader->webView()->isLoading(); }, 10);
  RunLoop::main().runUntil([] { return false; }, 0.3);
  return reader;
}

// A page turn as the reader makes it: when it asks for the next page it shows that page's
// header and empties the posts and the footer (generateLoadingHtml), and when the bytes come
// it renders them (readPage). The render is timed alone, or with the loading step before it
// (the whole turn on the main thread; the loading step runs while the request is out).
void readPages(benchmark::State& state, bool timeTheLoadingStep) {
  const Data& bytes = page(state.range(0));
  std::shared_ptr<BenchReader> reader = readyReader();
  // The runs of one size start from a page of that size (not from the last run's, which may
  // be ten times larger).
  if (!reader->readPage(&bytes)) state.SkipWithError("the page was not rendered");
  size_t posts = 0;
  for (auto _ : state) {
    if (!timeTheLoadingStep) state.PauseTiming();
    reader->generateLoadingHtml(1);
    if (!timeTheLoadingStep) state.ResumeTiming();
    if (!reader->readPage(&bytes)) state.SkipWithError("the page was not rendered");
    posts = reader->postList().size();
  }
  state.counters["posts"] = static_cast<double>(posts);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_ReaderRender(benchmark::State& state) { readPages(state, false); }

void BM_ReaderTurn(benchmark::State& state) { readPages(state, true); }

void BM_ParseAlone(benchmark::State& state) {
  const Data& bytes = page(state.range(0));
  for (auto _ : state) {
    auto parser = std::make_shared<kivContentParser>();
    parser->initWithGBKData(bytes);
    parser->setMHtmlUrl(std::string(kThread));
    uint64_t access = 0, reply = 0;
    benchmark::DoNotOptimize(parser->getLinkInfo());
    benchmark::DoNotOptimize(parser->getAllPost());
    benchmark::DoNotOptimize(parser->getPostsTitleAndPostsReplyInfo(&access, &reply));
    benchmark::DoNotOptimize(parser->getOwner());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bytes"});
  b->Arg(kSmall)->Arg(kLarge);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReaderRender)->Apply(sizes);
BENCHMARK(BM_ReaderTurn)->Apply(sizes);
BENCHMARK(BM_ParseAlone)->Apply(sizes);

class RatioReporter : public MedianReporter {
 public:
  explicit RatioReporter(OutputOptions options) : MedianReporter(options) {}

  void printRatios() const {
    std::printf("\nRatios of medians of CPU time (render: bytes -> sections in the document)\n");
    for (int64_t size : {kSmall, kLarge}) {
      const double render = median("BM_ReaderRender", size);
      const double parse = median("BM_ParseAlone", size);
      if (parse <= 0) continue;
      std::printf("%5zu KB: render / parse = %.2f; rendering beside the parse (render - parse) "
                  "/ parse = %.2f (target: below 1)\n",
                  page(size).size() / 1024, render / parse, (render - parse) / parse);
      const double turn = median("BM_ReaderTurn", size);
      std::printf("%5zu KB: with the loading step (the whole turn) (turn - parse) / parse = %.2f\n",
                  page(size).size() / 1024, (turn - parse) / parse);
    }
    const double pageGrowth =
        static_cast<double>(page(kLarge).size()) / static_cast<double>(page(kSmall).size());
    const double renderGrowth = growth("BM_ReaderRender");
    const double parseGrowth = growth("BM_ParseAlone");
    std::printf("1 MB / 100 KB: page %.2f, render %.2f, parse %.2f (linear: near the page's)\n",
                pageGrowth, renderGrowth, parseGrowth);
  }

 private:
  double median(const char* benchmark, int64_t size) const {
    return medianCPUTime(std::string(benchmark) + "/bytes:" + std::to_string(size));
  }
  double growth(const char* benchmark) const {
    const double small = median(benchmark, kSmall);
    const double large = median(benchmark, kLarge);
    return small > 0 ? large / small : 0;
  }
};

}  // namespace
}  // namespace qimu

int main(int argc, char** argv) {
  // A private home on the system clock and a loopback transport: the thread's first page is
  // answered with the small page, anything else with "Not Found"; no look-ups of video
  // addresses while posts are rewritten.
  qimu::TestContext context{qimu::TestContext::Options{.manualClock = false, .connectTo = std::nullopt}};
  qimu::FakeResponse first = qimu::FakeResponse::text("");
  first.body = qimu::page(qimu::kSmall);
  context.transport()->respond("GET", qimu::kThread, std::move(first));
  qimu::VideoSiteConfig sites;
  sites.lookupsEnabled = false;
  qimu::setVideoSiteConfig(sites);
  qimu::Settings::defaultSetting()->setLoadImage(true);
  if (!qimu::initializeInterleavedBenchmarks(argc, argv, 20, "0.05")) return 1;

  qimu::RatioReporter reporter(qimu::consoleOutputOptions());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  qimu::reader.reset();
  return 0;
}
