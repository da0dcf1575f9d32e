// A reply row's floor and member id read through IcuRegex, whose threads keep their matchers,
// interleaved with the same matches made through a fresh ICU matcher per call. After the run:
// the ratio of the medians for each text.
#include <benchmark/benchmark.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interleaved_benchmarks.h"
#include "common/text/icu_regex.h"
#include "platform/foundation/ustring.h"

namespace qimu {
namespace {

struct Case {
  const char* name;
  const char* pattern;
  const char* text;
};

// An entry's position is the benchmark's argument and the index into both pattern lists below.
// Each pattern needs a group 1, because BM_MatcherPerCall cuts that group out of the text.
constexpr Case kCases[] = {
    {"floor", "(\\d+)", "1234楼"},
    {"member id", "space/(\\d+)", "http://my.example.com/space/30012345"},
};

// Compiles the patterns on the first call and keeps them for the whole run. The benchmark calls
// this ahead of its timed loop, so compiling is not part of the result.
const IcuRegex& keptRegex(int64_t index) {
  static const std::vector<IcuRegex> regexes = [] {
    std::vector<IcuRegex> all;
    for (const Case& c : kCases) {
      all.push_back(*IcuRegex::compile(c.pattern, IcuRegex::kCaseInsensitive));
    }
    return all;
  }();
  return regexes[static_cast<size_t>(index)];
}

const icu::RegexPattern& rawPattern(int64_t index) {
  static const std::vector<std::unique_ptr<icu::RegexPattern>> patterns = [] {
    std::vector<std::unique_ptr<icu::RegexPattern>> all;
    for (const Case& c : kCases) {
      UParseError parseError{};
      UErrorCode status = U_ZERO_ERROR;
      const std::u16string units = toUTF16(c.pattern);
      // The UnicodeString copies the characters, so `units` may go at the end of this pass.
      all.emplace_back(icu::RegexPattern::compile(
          icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())),
          UREGEX_CASE_INSENSITIVE, parseError, status));
    }
    return all;
  }();
  return *patterns[static_cast<size_t>(index)];
}

void BM_KeptMatcher(benchmark::State& state) {
  const IcuRegex& regex = keptRegex(state.range(0));
  const std::string text = kCases[static_cast<size_t>(state.range(0))].text;
  for (auto _ : state) {
    std::optional<IcuRegex::Match> match = regex.firstMatch(text);
    benchmark::DoNotOptimize(match);
  }
}

// What each call cost before: the text to UTF-16, a matcher made and freed, group 1 back to UTF-8.
void BM_MatcherPerCall(benchmark::State& state) {
  const icu::RegexPattern& pattern = rawPattern(state.range(0));
  const std::string text = kCases[static_cast<size_t>(state.range(0))].text;
  for (auto _ : state) {
    const std::u16string units = toUTF16(text);
    // The matcher refers to this string without copying it, so the string has to be declared first
    // and thus destroyed last.
    const icu::UnicodeString unicode(units.data(), static_cast<int32_t>(units.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(unicode, status));
    std::string group;
    if (matcher->find(status)) {
      // These offsets count UTF-16 units, so they cut from `unicode` and not from the UTF-8
      // `text`. The floor text gives 0 and 4, hence "1234"; the member address gives 28 and 36,
      // hence "30012345".
      const int32_t start = matcher->start(1, status);
      const int32_t end = matcher->end(1, status);
      group = fromUTF16(std::u16string_view(unicode.getBuffer() + start,
                                            static_cast<size_t>(end - start)));
    }
    benchmark::DoNotOptimize(group);
  }
}

// The argument's name becomes part of the run's name, as in "BM_KeptMatcher/case:0", which
// printRatios() puts together again to find the medians.
void cases(benchmark::internal::Benchmark* b) {
  b->ArgName("case");
  for (int64_t i = 0; i < static_cast<int64_t>(std::size(kCases)); ++i) b->Arg(i);
}

BENCHMARK(BM_KeptMatcher)->Apply(cases);
BENCHMARK(BM_MatcherPerCall)->Apply(cases);

class RatioReporter : public MedianReporter {
 public:
  explicit RatioReporter(OutputOptions options) : MedianReporter(options) {}
  void printRatios() const {
    std::printf("\nRatios of medians of CPU time (kept matcher / matcher per call)\n");
    for (size_t i = 0; i < std::size(kCases); ++i) {
      const std::string suffix = "/case:" + std::to_string(i);
      const double kept = median("BM_KeptMatcher" + suffix);
      const double perCall = median("BM_MatcherPerCall" + suffix);
      // A median is 0 when its run was filtered out on the command line; skipping the case avoids
      // dividing by it.
      if (perCall <= 0) continue;
      std::printf("%-10s %.2f\n", kCases[i].name, kept / perCall);
    }
  }

 private:
  double median(const std::string& name) const {
    return medianCPUTime(name);
  }
};

}  // namespace
}  // namespace qimu

int main(int argc, char** argv) {
  // 30 repetitions give the medians something to be taken from, and 0.05 is the minimum time of a
  // run. Flags on the command line override both.
  if (!qimu::initializeInterleavedBenchmarks(argc, argv, 30, "0.05")) return 1;
  qimu::RatioReporter reporter(qimu::consoleOutputOptions());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Has to follow the run, since the reporter gathers the medians as results come in.
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
