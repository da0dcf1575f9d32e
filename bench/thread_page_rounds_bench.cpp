// The thread page (GBK) read as the reader reads it, against libxml2's own htmlReadMemory of the
// same bytes (and xmlFreeDoc), timed in rounds, for pages of 100 KB and 1 MB, three ways:
//  - pipeline first: each round runs the pipeline, then the raw parse;
//  - raw first: each round runs the raw parse, then the pipeline;
//  - beside other work: each round runs the pipeline, the raw parse and seven other decoders
//    and parsers (the strict GBK, GB 18030 and UTF-8 decoders, GB 18030 with replacement, a raw
//    UTF-8 parse, a board's topic list and a search result list) in an order that rotates by
//    one every round.
// Every step pays for the heap it leaves: a timed step ends by settling the C library's heap
// (putting together the small chunks its frees left, which the next large allocation would
// otherwise do at the expense of whatever runs next), and so every step starts from a settled
// heap and its time does not depend on the order. The settling's own share is printed apart.
// Each round gives the ratio of the pipeline's CPU time to the raw parse's; the program prints
// the median of 30 rounds for each way, size and page shape (thread_pages.h: a page that code
// page 936 reads, of two shapes, and one it refuses for a character beyond GBK, which the
// charset decoders read), with the quartiles of the ratio.
// Output is plain text unless it goes to a terminal.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <cstdlib>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "interleaved_benchmarks.h"
#include "thread_pages.h"
#include "common/charsets/kw_charset_convert.h"
#include "site/parse/kiv_bbs_search_parser.h"
#include "site/parse/kiv_topic_parser.h"

namespace qimu {
namespace {

using namespace thread_pages;

constexpr int kRounds = 30;
constexpr int kWarmUpRounds = 3;

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Settles the thread's heap: a request too large for the per-size caches makes the C library
// put together the small free chunks the frees before it left (glibc does so before serving a
// large request).
void settleHeap() {
  void* large = std::malloc(64 * 1024 - 64);
  benchmark::DoNotOptimize(large);
  std::free(large);
}

// The CPU time of `work` and of settling the heap after it, and the settling's own share.
struct StepTime {
  double total = 0, settling = 0;
};

StepTime timedAndSettled(const std::function<void()>& work) {
  const double start = threadSeconds();
  work();
  const double worked = threadSeconds();
  settleHeap();
  const double end = threadSeconds();
  return {end - start, end - worked};
}

void rawParse(const Data& bytes, const char* encoding) {
  htmlDocPtr doc = htmlReadMemory(reinterpret_cast<const char*>(bytes.data()),
                                  static_cast<int>(bytes.size()), nullptr, encoding,
                                  HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  benchmark::DoNotOptimize(doc);
  xmlFreeDoc(doc);
}

// The other work of a round, each piece on its own bytes.
struct Company {
  Data utf8Page;    // the thread page in UTF-8
  Data boardList;   // a board's topic list (GBK)
  Data searchList;  // a result page of the web search (UTF-8)
};

const Company& company(const Data& pageBytes) {
  static std::map<const Data*, Company> made;
  auto it = made.find(&pageBytes);
  if (it != made.end()) return it->second;
  Company c;
  const std::string text = KWCharsetConvert::UTF8FromGB2312Data(pageBytes).value_or("");
  c.utf8Page = Data(text.begin(), text.end());
  const std::string board =
      readFile(std::string(QIMU_FIXTURES_DIR) + "/lists/board_list_1.utf8.html");
  c.boardList = encodeString(board, kCFStringEncodingGBK_95).value_or(Data{});
  const std::string search = readFile(std::string(QIMU_FIXTURES_DIR) + "/lists/search_results_1.html");
  c.searchList = Data(search.begin(), search.end());
  return made.emplace(&pageBytes, std::move(c)).first->second;
}

std::vector<std::function<void()>> otherWork(const Data& page, const Company& c) {
  return {
      [&] { benchmark::DoNotOptimize(KWCharsetConvert::UTF8FromGBKData(page)); },
      [&] { benchmark::DoNotOptimize(KWCharsetConvert::UTF8FromGB2312Data(page)); },
      [&] { benchmark::DoNotOptimize(KWCharsetConvert::UTF8FromGB18030DataReplacingInvalid(page)); },
      [&] { benchmark::DoNotOptimize(KWCharsetConvert::stringFromUTF8Data(c.utf8Page)); },
      [&] { rawParse(c.utf8Page, "UTF-8"); },
      [&] {
        auto parser = std::make_shared<kivTopicParser>();
        parser->initWithGBKData(c.boardList);
        parser->setMHtmlUrl("http://bbs.example.com/ajax/page/subList");
        benchmark::DoNotOptimize(parser->getAllItems());
      },
      [&] {
        auto parser = std::make_shared<kivBBSSearchParser>();
        parser->initWithGBKData(c.searchList);
        parser->setMHtmlUrl("http://search.example.com/s?q1=x");
        benchmark::DoNotOptimize(parser->searchResultList());
      },
  };
}

struct Summary {
  double median = 0, lowQuartile = 0, highQuartile = 0;
  double pipelineMs = 0, rawMs = 0, pipelineSettlingMs = 0, rawSettlingMs = 0;
};

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const size_t below = static_cast<size_t>(at);
  const size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

std::map<std::string, Summary>& summaries() {
  static std::map<std::string, Summary> all;
  return all;
}

enum class Way { kPipelineFirst, kRawFirst, kBesideOtherWork };
constexpr const char* kWayNames[] = {"pipeline first", "raw first", "beside other work"};

// Runs the rounds: in each, the pipeline and the raw parse (in the page's own charset), in the
// way's order; beside other work, with `others` (each followed by a settling of the heap), the
// order rotated by one every round. Keeps the ratios of the rounds after the warm-up.
Summary rounds(int64_t shape, const Data& page, Way way,
               const std::vector<std::function<void()>>& others) {
  const char* const encoding = shape == kBeyondGBK ? "GB18030" : "GBK";
  std::vector<double> ratios, pipeline, raw, pipelineSettling, rawSettling;
  StepTime pipelineTime, rawTime;
  std::vector<std::function<void()>> works = {
      [&] { pipelineTime = timedAndSettled([&] { readThreadPage(page, ThreadPageReading::walk); }); },
      [&] { rawTime = timedAndSettled([&] { rawParse(page, encoding); }); }};
  if (way == Way::kRawFirst) std::swap(works[0], works[1]);
  for (const auto& other : others) {
    works.push_back([&other] {
      other();
      settleHeap();
    });
  }
  for (int round = 0; round < kWarmUpRounds + kRounds; ++round) {
    std::vector<std::function<void()>> order = works;
    if (way == Way::kBesideOtherWork) {
      std::rotate(order.begin(), order.begin() + round % static_cast<int>(order.size()), order.end());
    }
    for (const auto& work : order) work();
    if (round < kWarmUpRounds) continue;
    ratios.push_back(pipelineTime.total / rawTime.total);
    pipeline.push_back(pipelineTime.total);
    raw.push_back(rawTime.total);
    pipelineSettling.push_back(pipelineTime.settling);
    rawSettling.push_back(rawTime.settling);
  }
  return {quantile(ratios, 0.5),           quantile(ratios, 0.25),
          quantile(ratios, 0.75),          quantile(pipeline, 0.5) * 1e3,
          quantile(raw, 0.5) * 1e3,        quantile(pipelineSettling, 0.5) * 1e3,
          quantile(rawSettling, 0.5) * 1e3};
}

std::string summaryName(Way way, int64_t shape, int64_t bytes) {
  return std::string(kShapeNames[shape]) + (bytes == kLarge ? " 1 MB, " : " 100 KB, ") +
         kWayNames[static_cast<int>(way)];
}

void BM_Rounds(benchmark::State& state) {
  const int64_t shape = state.range(0);
  const int64_t size = state.range(1);
  const auto way = static_cast<Way>(state.range(2));
  const Data& bytes = page(shape, size);
  std::vector<std::function<void()>> others;
  if (way == Way::kBesideOtherWork) others = otherWork(bytes, company(bytes));
  Summary summary;
  for (auto _ : state) summary = rounds(shape, bytes, way, others);
  state.counters["pipeline/raw"] = summary.median;
  state.counters["pipeline_ms"] = summary.pipelineMs;
  state.counters["raw_ms"] = summary.rawMs;
  summaries()[summaryName(way, shape, size)] = summary;
}

void shapesSizesAndWays(benchmark::internal::Benchmark* b) {
  b->ArgNames({"shape", "bytes", "way"});
  for (int64_t shape : {kRepeated, kRealistic, kBeyondGBK}) {
    for (int64_t size : {kSmall, kLarge}) {
      for (Way way : {Way::kPipelineFirst, Way::kRawFirst, Way::kBesideOtherWork}) {
        b->Args({shape, size, static_cast<int64_t>(way)});
      }
    }
  }
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Rounds)->Apply(shapesSizesAndWays);

}  // namespace
}  // namespace qimu

int main(int argc, char** argv) {
  qimu::thread_pages::BenchHome home;

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::ConsoleReporter reporter(qimu::consoleOutputOptions());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nPipeline / raw parse, CPU time paired per round, each step with the settling "
              "of the heap it leaves, median of %d rounds [quartiles] (target: at most 1.3)\n",
              qimu::kRounds);
  for (const auto& [name, s] : qimu::summaries()) {
    std::printf("%-44s %.2f [%.2f-%.2f]  (pipeline %.1f ms, of which settling %.1f; raw parse "
                "%.1f ms, of which settling %.1f)\n",
                name.c_str(), s.median, s.lowQuartile, s.highQuartile, s.pipelineMs,
                s.pipelineSettlingMs, s.rawMs, s.rawSettlingMs);
  }
  benchmark::Shutdown();
  return 0;
}
