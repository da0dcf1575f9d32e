// Bytes -> records for thread pages of about 100 KB and 1 MB (GBK), beside libxml2's own
// htmlReadMemory of the same bytes, run in random interleaving with repetitions. Two page
// shapes: the sample site's first thread page with its replies repeated, and a page of
// realistic shape made of many different reply rows (quotes, pictures, smileys, links,
// trailing signature blocks). The pipeline is what the reader asks of kivContentParser; it
// runs reading the page by its walk, and by the queries alone for comparison.
//
// After the run, for each page: the ratio of the medians of the pipeline and the raw parse,
// and the 1 MB / 100 KB growth of each. The medians are of CPU time, which other work on a
// shared machine disturbs less than wall time. Output is plain text unless it goes to a
// terminal.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "interleaved_benchmarks.h"
#include "engine/app/settings.h"
#include "engine/parse/video_site_config.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/data.h"
#include "platform/foundation/string_encoding.h"
#include "site/parse/kiv_content_parser.h"

namespace qimu {
namespace {

enum Shape { kRepeated = 0, kRealistic = 1 };
constexpr const char* kShapeNames[] = {"repeated", "realistic"};
constexpr int64_t kSmall = 100 * 1024;
constexpr int64_t kLarge = 1024 * 1024;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first thread page cut around its reply rows: what comes before them, the rows, and what
// comes after them.
struct PageFrame {
  std::string head, replies, tail;
};

PageFrame firstThreadPage() {
  std::string page = readFile(std::string(QIMU_FIXTURES_DIR) + "/thread/10010001_1.utf8.html");
  const std::string open = "<li class=\"clearfix mt20 pb20\"";
  const size_t begin = page.find(open);
  const size_t end = page.find("</ul>", begin);
  if (begin == std::string::npos || end == std::string::npos) return {};
  return {page.substr(0, begin), page.substr(begin, end - begin), page.substr(end)};
}

size_t gbkSize(const std::string& text) {
  std::optional<Data> bytes = encodeString(text, kCFStringEncodingGBK_95);
  return bytes ? bytes->size() : 0;
}

// One reply row of a realistic page, different for every floor.
std::string realisticReply(std::mt19937& random, int floor) {
  static const char* const kSentences[] = {
      "周末去北山走了一趟，西线的枫叶正红，人也不多。", "同意楼上的说法，早上出发最合适，",
      "路上有两个补给点，带够水就行。", "这条路线我去年走过，下雨天要小心台阶，",
      "拍照的话推荐下午三点以后的光线。", "有没有人一起组队？我们周六早上七点集合。",
      "楼主的照片拍得真好，用的什么相机？", "山顶风大，记得带一件外套。",
      "回来的时候可以走东线，能看到水库。", "谢谢分享，收藏了，下周就去。"};
  static const char* const kNames[] = {"小溪流", "老王头", "爱摄影的猫", "晨跑者", "山间小路",
                                       "视频达人", "老司机", "背包客", "风一样的男子", "云朵"};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int user = 500 + pick(400);
  std::string text;
  if (pick(3) == 0) {
    text += "<blockquote class=\"quote\"><p>引用 " + std::string(kNames[pick(10)]) + "：</p><p>" +
            kSentences[pick(10)] + kSentences[pick(10)] + "</p></blockquote>";
  }
  const int paragraphs = 1 + pick(4);
  for (int i = 0; i < paragraphs; ++i) {
    text += "<p>";
    const int sentences = 1 + pick(4);
    for (int k = 0; k < sentences; ++k) text += kSentences[pick(10)];
    if (pick(4) == 0) text += "<img src=\"http://bbs.example.com/face/" + std::to_string(pick(40)) + ".gif\">";
    if (pick(6) == 0) {
      text += "<a href=\"http://bbs.example.com/post/2015" + std::to_string(1000 + pick(9000)) +
              "\" target=\"_blank\">相关帖子</a>";
    }
    text += "</p>";
  }
  const int pictures = pick(5) == 0 ? 1 + pick(3) : 0;
  for (int i = 0; i < pictures; ++i) {
    const std::string name = std::to_string(floor) + "_" + std::to_string(i) + ".jpg";
    text += "<p><img class=\"lazy\" src=\"http://img.example.com/loading.gif\" data-src=\"http://img."
            "example.com/pic/2015/0321/" + name + "\" onload=\"resize(this)\" alt=\"\"></p>";
  }
  std::string trailing;
  if (pick(3) == 0) {
    trailing = "<div class=\"sign\">" + std::string(kSentences[pick(10)]) + "<br>" +
               kNames[pick(10)] + "的签名</div>";
  } else if (pick(5) == 0) {
    trailing = "<div>补充：" + std::string(kSentences[pick(10)]) + "</div>";
  }
  const std::string name = kNames[pick(10)];
  const std::string space = "http://bbs.example.com/space/" + std::to_string(user);
  return "<li class=\"clearfix mt20 pb20\" id=\"reply" + std::to_string(floor) +
         "\">\n  <div class=\"fl w80\"><a href=\"" + space +
         "\"><img class=\"avatar\" src=\"http://img.example.com/avatar/" + std::to_string(user) +
         ".jpg\"></a></div>\n  <div class=\"inner fr w860\">\n    <div class=\"clearfix\"><div "
         "class=\"fl\"><p><a class=\"c666\" href=\"" + space + "\" username=\"" + name + "\">" +
         name + "</a></p></div><div class=\"fr time c999\">2015-03-" +
         std::to_string(21 + pick(8)) + " " + std::to_string(10 + pick(12)) + ":" +
         std::to_string(10 + pick(50)) + "</div></div>\n    <div class=\"inner-txt\">" + text +
         "</div>\n    " + trailing + "\n    <div class=\"reply-bottom clearfix\"><span class=\"floor\">" +
         std::to_string(floor) + "楼</span><a class=\"fr\" href=\"javascript:;\" data-floor=\"" +
         std::to_string(floor) + "\">回复</a></div>\n  </div>\n</li>\n";
}

// A GBK page of about `bytes` of the given shape.
Data threadPage(Shape shape, size_t bytes) {
  const PageFrame frame = firstThreadPage();
  if (frame.replies.empty()) return {};
  std::string page = frame.head;
  size_t size = gbkSize(frame.head + frame.tail);
  std::mt19937 random(20150321);
  int floor = 2;
  while (size < bytes) {
    const std::string rows = shape == kRepeated ? frame.replies : realisticReply(random, floor++);
    page += rows;
    size += gbkSize(rows);
  }
  page += frame.tail;
  return encodeString(page, kCFStringEncodingGBK_95).value_or(Data{});
}

const Data& page(int64_t shape, int64_t bytes) {
  static std::map<std::pair<int64_t, int64_t>, Data> pages;
  auto key = std::make_pair(shape, bytes);
  auto it = pages.find(key);
  if (it == pages.end()) {
    it = pages.emplace(key, threadPage(static_cast<Shape>(shape), static_cast<size_t>(bytes))).first;
  }
  return it->second;
}

// What the reader asks after each page arrives.
size_t readThreadPage(const Data& bytes, ThreadPageReading reading) {
  auto parser = std::make_shared<kivContentParser>();
  parser->setThreadPageReading(reading);
  parser->initWithGBKData(bytes);
  parser->setMHtmlUrl("http://bbs.example.com/10010001_1.html");
  uint64_t access = 0, reply = 0;
  benchmark::DoNotOptimize(parser->getLinkInfo());
  auto all = parser->getAllPost();
  benchmark::DoNotOptimize(parser->getPostsTitleAndPostsReplyInfo(&access, &reply));
  benchmark::DoNotOptimize(parser->getOwner());
  return all ? all->size() : 0;
}

void BM_Pipeline(benchmark::State& state) {
  const Data& bytes = page(state.range(0), state.range(1));
  size_t posts = 0;
  for (auto _ : state) posts = readThreadPage(bytes, ThreadPageReading::walk);
  state.counters["posts"] = static_cast<double>(posts);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_PipelineByQueries(benchmark::State& state) {
  const Data& bytes = page(state.range(0), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(readThreadPage(bytes, ThreadPageReading::queries));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_RawLibxml2Parse(benchmark::State& state) {
  const Data& bytes = page(state.range(0), state.range(1));
  for (auto _ : state) {
    htmlDocPtr doc = htmlReadMemory(reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<int>(bytes.size()), nullptr, "GBK",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void pages(benchmark::internal::Benchmark* b) {
  b->ArgNames({"shape", "bytes"});
  for (int64_t shape : {kRepeated, kRealistic}) {
    for (int64_t size : {kSmall, kLarge}) b->Args({shape, size});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Pipeline)->Apply(pages);
BENCHMARK(BM_PipelineByQueries)->Apply(pages);
BENCHMARK(BM_RawLibxml2Parse)->Apply(pages);

// The console report, keeping the median CPU time of every benchmark.
class RatioReporter : public MedianReporter {
 public:
  explicit RatioReporter(OutputOptions options) : MedianReporter(options) {}

  void printRatios() const {
    std::printf("\nRatios of medians of CPU time (pipeline: bytes -> records as the reader asks "
                "them)\n");
    for (int64_t shape : {kRepeated, kRealistic}) {
      const char* name = kShapeNames[shape];
      for (int64_t size : {kSmall, kLarge}) {
        const double raw = median("BM_RawLibxml2Parse", shape, size);
        const double walk = median("BM_Pipeline", shape, size);
        const double queries = median("BM_PipelineByQueries", shape, size);
        if (raw <= 0) continue;
        std::printf("%-9s %5zu KB: pipeline / raw parse = %.2f (target: at most 1.5); "
                    "by queries alone: %.2f\n",
                    name, page(shape, size).size() / 1024, walk / raw, queries / raw);
      }
      const double pageGrowth = static_cast<double>(page(shape, kLarge).size()) /
                                static_cast<double>(page(shape, kSmall).size());
      const double raw = growth("BM_RawLibxml2Parse", shape);
      const double walk = growth("BM_Pipeline", shape);
      const double queries = growth("BM_PipelineByQueries", shape);
      if (raw <= 0 || walk <= 0) continue;
      std::printf("%-9s 1 MB / 100 KB: page %.2f, raw parse %.2f, pipeline %.2f "
                  "(target: at most %.2f), by queries alone %.2f\n",
                  name, pageGrowth, raw, walk, raw * 1.1, queries);
    }
  }

 private:
  static std::string runName(const char* benchmark, int64_t shape, int64_t size) {
    return std::string(benchmark) + "/shape:" + std::to_string(shape) +
           "/bytes:" + std::to_string(size);
  }
  double median(const char* benchmark, int64_t shape, int64_t size) const {
    return medianCPUTime(runName(benchmark, shape, size));
  }
  double growth(const char* benchmark, int64_t shape) const {
    const double small = median(benchmark, shape, kSmall);
    const double large = median(benchmark, shape, kLarge);
    return small > 0 ? large / small : 0;
  }
};

}  // namespace
}  // namespace qimu

int main(int argc, char** argv) {
  // A private home (the picture setting is read while posts are rewritten) and no look-ups.
  qimu::ScopedTestHome home;
  qimu::VideoSiteConfig sites;
  sites.lookupsEnabled = false;
  qimu::setVideoSiteConfig(sites);
  qimu::Settings::defaultSetting()->setLoadImage(true);

  // Many short repetitions: the pipeline and the raw parse take turns often, so a change of
  // the machine's load meets both alike.
  if (!qimu::initializeInterleavedBenchmarks(argc, argv, 40, "0.05")) return 1;

  qimu::RatioReporter reporter(qimu::consoleOutputOptions());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
