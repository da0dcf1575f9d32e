// Bytes -> records for thread pages of about 100 KB and 1 MB (GBK), beside libxml2's own
// htmlReadMemory of the same bytes and the check every page answer passes first (whyNotAPage),
// run in random interleaving with repetitions. Two page shapes: the sample site's first
// thread page with its replies repeated, and a page of realistic shape made of many different
// reply rows (quotes, pictures, smileys, links, trailing signature blocks). The pipeline is
// what the reader asks of kivContentParser; it runs reading the page by its walk, and by the
// queries alone for comparison.
//
// After the run, for each page: the ratio of the medians of the pipeline and the raw parse
// (and of the check and the pipeline), and the 1 MB / 100 KB growth of each. The medians are
// of CPU time, which other work on a shared machine disturbs less than wall time. Output is
// plain text unless it goes to a terminal.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <cstdio>
#include <string>

#include "engine/net/page_request_base.h"
#include "interleaved_benchmarks.h"
#include "thread_pages.h"

namespace qimu {
namespace {

using namespace thread_pages;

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

// The check every page answer passes before it is parsed (whyNotAPage): the whole body read
// once as GBK text.
void BM_PageCheck(benchmark::State& state) {
  const Data& bytes = page(state.range(0), state.range(1));
  const HeaderList headers = {{"Content-Type", "text/html; charset=GBK"}};
  for (auto _ : state) benchmark::DoNotOptimize(whyNotAPage(headers, bytes));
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
BENCHMARK(BM_PageCheck)->Apply(pages);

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
        const double check = median("BM_PageCheck", shape, size);
        if (walk > 0) {
          std::printf("%-9s %5zu KB: page check / pipeline = %.3f\n", name,
                      page(shape, size).size() / 1024, check / walk);
        }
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
  qimu::thread_pages::BenchHome home;

  // Many short repetitions: the pipeline and the raw parse take turns often, so a change of
  // the machine's load meets both alike.
  if (!qimu::initializeInterleavedBenchmarks(argc, argv, 40, "0.05")) return 1;

  qimu::RatioReporter reporter(qimu::consoleOutputOptions());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
