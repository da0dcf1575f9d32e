// Bytes -> posts for a thread page of about 100 KB and a stress page of about 1 MB (GBK, made
// from the sample site's first thread page by repeating its replies), beside libxml2's own
// htmlReadMemory of the same bytes. After the run, the ratio of each pipeline time to the raw
// parse of the same page is printed, and the ratio of the large page to the small one.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "engine/app/settings.h"
#include "engine/parse/video_site_config.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/data.h"
#include "platform/foundation/string_encoding.h"
#include "site/parse/kiv_content_parser.h"

namespace qimu {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first thread page with its replies repeated until the page reaches `bytes`, as GBK.
Data threadPageOfSize(size_t bytes) {
  std::string page = readFile(std::string(QIMU_FIXTURES_DIR) + "/thread/10010001_1.utf8.html");
  const std::string open = "<li class=\"clearfix mt20 pb20\"";
  const size_t begin = page.find(open);
  const size_t end = page.find("</ul>", begin);
  if (begin == std::string::npos || end == std::string::npos) return {};
  const std::string replies = page.substr(begin, end - begin);
  const std::string head = page.substr(0, end);
  const std::string tail = page.substr(end);
  std::optional<Data> base = encodeString(head + tail, kCFStringEncodingGBK_95);
  std::optional<Data> block = encodeString(replies, kCFStringEncodingGBK_95);
  if (!base || !block || block->empty()) return {};
  std::string grown = head;
  for (size_t size = base->size(); size < bytes; size += block->size()) grown += replies;
  std::optional<Data> gbk = encodeString(grown + tail, kCFStringEncodingGBK_95);
  return gbk.value_or(Data{});
}

const Data& page(size_t bytes) {
  static std::map<size_t, Data> pages;
  auto it = pages.find(bytes);
  if (it == pages.end()) it = pages.emplace(bytes, threadPageOfSize(bytes)).first;
  return it->second;
}

constexpr size_t kSmall = 100 * 1024;
constexpr size_t kLarge = 1024 * 1024;

void BM_ThreadPagePipeline(benchmark::State& state) {
  const Data& bytes = page(static_cast<size_t>(state.range(0)));
  size_t posts = 0;
  for (auto _ : state) {
    auto parser = std::make_shared<kivContentParser>();
    parser->initWithGBKData(bytes);
    parser->setMHtmlUrl("http://bbs.example.com/10010001_1.html");
    uint64_t access = 0, reply = 0;
    benchmark::DoNotOptimize(parser->getLinkInfo());
    auto all = parser->getAllPost();
    benchmark::DoNotOptimize(parser->getPostsTitleAndPostsReplyInfo(&access, &reply));
    benchmark::DoNotOptimize(parser->getOwner());
    posts = all ? all->size() : 0;
  }
  state.counters["posts"] = static_cast<double>(posts);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_RawLibxml2Parse(benchmark::State& state) {
  const Data& bytes = page(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    htmlDocPtr doc = htmlReadMemory(reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<int>(bytes.size()), nullptr, "GBK",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_ThreadPagePipeline)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibxml2Parse)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// The console report, remembering the time per iteration of every benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatios() const {
    for (size_t size : {kSmall, kLarge}) {
      const std::string arg = "/" + std::to_string(size);
      double pipeline = time("BM_ThreadPagePipeline" + arg);
      double raw = time("BM_RawLibxml2Parse" + arg);
      if (pipeline > 0 && raw > 0) {
        std::printf("thread page %zu KB: pipeline / raw libxml2 parse = %.2f (target: at most 2)\n",
                    page(size).size() / 1024, pipeline / raw);
      }
    }
    double small = time("BM_ThreadPagePipeline/" + std::to_string(kSmall));
    double large = time("BM_ThreadPagePipeline/" + std::to_string(kLarge));
    if (small > 0 && large > 0) {
      std::printf("pipeline 1 MB / 100 KB = %.2f (linear: about %.1f)\n", large / small,
                  static_cast<double>(page(kLarge).size()) / static_cast<double>(page(kSmall).size()));
    }
  }

 private:
  double time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }
  std::map<std::string, double> times_;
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

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  qimu::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
