// The thread page (GBK) read as the reader reads it, against libxml2's own htmlReadMemory of the
// same bytes (and xmlFreeDoc), timed in rounds, for pages of 100 KB and 1 MB. The headline
// compares the pipeline with the raw parse in the same allocator: the pipeline's document
// takes its small blocks from a LibxmlArena, and so does the raw parse's here, the arena given
// back after the document as the pipeline's is. Beside it, the raw parse on plain malloc (the
// blocks freed one by one), whose heap is left holding many small free chunks.
// Three ways:
//  - pipeline first: each round runs the pipeline, then the raw parse in an arena, then the
//    raw parse on malloc;
//  - raw first: each round runs the same steps in the reverse order;
//  - beside other work: each round runs the three and seven other decoders and parsers (the
//    strict GBK, GB 18030 and UTF-8 decoders, GB 18030 with replacement, a raw UTF-8 parse, a
//    board's topic list and a search result list) in an order that rotates by one every round.
// Every step is charged the same way, with the heap it leaves: a timed step ends by settling
// the C library's heap (putting together the small chunks its frees left, which the next
// large allocation would otherwise do at the expense of whatever runs next), and so every step
// starts from a settled heap and its time does not depend on the order. The settling's own
// share is printed apart, and the ratio to the raw parse on malloc is printed both charged and
// not charged its settling.
// Each round gives the ratios of the pipeline's CPU time to each raw parse's; the program
// prints the median of 30 rounds for each way, size and page shape (thread_pages.h: a page that
// code page 936 reads, of two shapes, and one it refuses for a character beyond GBK, which the
// charset decoders read), with the quartiles of the headline ratio.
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
#include "platform/foundation/libxml_arena.h"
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

// The raw parse with its document's small blocks in an arena of its own, given back after the
// document, as the pipeline's parse does.
void rawParseInArena(const Data& bytes, const char* encoding) {
  LibxmlArena arena;
  LibxmlArena::Scope inArena(arena);
  rawParse(bytes, encoding);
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

// A ratio's median and quartiles over the rounds.
struct Spread {
  double median = 0, lowQuartile = 0, highQuartile = 0;
};

// Medians of CPU time in milliseconds.
struct StepMs {
  double total = 0, settling = 0;
};

struct Summary {
  Spread inArena;            // pipeline / raw parse in an arena: the headline
  Spread onMalloc;           // pipeline / raw parse on malloc, charged its settling
  Spread onMallocUnsettled;  // the same, not charged its settling
  StepMs pipeline, rawInArena, rawOnMalloc;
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

Spread spreadOf(const std::vector<double>& ratios) {
  return {quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75)};
}

// The times of one step over the rounds.
struct StepRounds {
  StepTime last;
  std::vector<double> total, settling;

  void keep() {
    total.push_back(last.total);
    settling.push_back(last.settling);
  }
  StepMs medians() const { return {quantile(total, 0.5) * 1e3, quantile(settling, 0.5) * 1e3}; }
};

// Runs the rounds: in each, the pipeline and the two raw parses (in the page's own charset),
// in the way's order; beside other work, with `others` (each followed by a settling of the
// heap), the order rotated by one every round. Keeps the ratios of the rounds after the
// warm-up.
Summary rounds(int64_t shape, const Data& page, Way way,
               const std::vector<std::function<void()>>& others) {
  const char* const encoding = shape == kBeyondGBK ? "GB18030" : "GBK";
  std::vector<double> inArena, onMalloc, onMallocUnsettled;
  StepRounds pipeline, rawInArena, rawOnMalloc;
  std::vector<std::function<void()>> works = {
      [&] {
        pipeline.last = timedAndSettled([&] { readThreadPage(page, ThreadPageReading::walk); });
      },
      [&] { rawInArena.last = timedAndSettled([&] { rawParseInArena(page, encoding); }); },
      [&] { rawOnMalloc.last = timedAndSettled([&] { rawParse(page, encoding); }); }};
  if (way == Way::kRawFirst) std::reverse(works.begin(), works.end());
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
    inArena.push_back(pipeline.last.total / rawInArena.last.total);
    onMalloc.push_back(pipeline.last.total / rawOnMalloc.last.total);
    onMallocUnsettled.push_back(pipeline.last.total /
                                (rawOnMalloc.last.total - rawOnMalloc.last.settling));
    for (StepRounds* step : {&pipeline, &rawInArena, &rawOnMalloc}) step->keep();
  }
  return {spreadOf(inArena),  spreadOf(onMalloc),   spreadOf(onMallocUnsettled),
          pipeline.medians(), rawInArena.medians(), rawOnMalloc.medians()};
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
  state.counters["pipeline/raw"] = summary.inArena.median;
  state.counters["pipeline_ms"] = summary.pipeline.total;
  state.counters["raw_ms"] = summary.rawInArena.total;
  state.counters["raw_malloc_ms"] = summary.rawOnMalloc.total;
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
  std::printf(
      "\nPipeline / raw parse in the same arena, CPU time paired per round, each step charged "
      "the settling of the heap it leaves, median of %d rounds [quartiles] (target: at most 1.3 "
      "at 1 MB, 1.2 at 100 KB); beside it, pipeline / raw parse on malloc, charged its settling "
      "and not charged it\n",
      qimu::kRounds);
  for (const auto& [name, s] : qimu::summaries()) {
    std::printf("%-44s %.2f [%.2f-%.2f]  on malloc %.2f, unsettled %.2f  (pipeline %.1f ms, "
                "settling %.1f; raw in arena %.1f ms, settling %.1f; raw on malloc %.1f ms, "
                "settling %.1f)\n",
                name.c_str(), s.inArena.median, s.inArena.lowQuartile, s.inArena.highQuartile,
                s.onMalloc.median, s.onMallocUnsettled.median, s.pipeline.total,
                s.pipeline.settling, s.rawInArena.total, s.rawInArena.settling,
                s.rawOnMalloc.total, s.rawOnMalloc.settling);
  }
  benchmark::Shutdown();
  return 0;
}
