#pragma once
// What every benchmark program here starts with: interleaved repetitions reported as
// aggregates, and colour only on a terminal.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qimu {

// Initialises Google Benchmark with random interleaving, `repetitions` repetitions,
// aggregates only and (when given) the minimum time of a run, in front of the command line's
// own flags, so later flags win. False when the command line holds an unknown argument.
inline bool initializeInterleavedBenchmarks(int argc, char** argv, int repetitions,
                                            const char* minTime = nullptr) {
  static std::vector<std::string> defaults;
  defaults = {"--benchmark_enable_random_interleaving=true",
              "--benchmark_repetitions=" + std::to_string(repetitions),
              "--benchmark_display_aggregates_only=true"};
  if (minTime) defaults.push_back(std::string("--benchmark_min_time=") + minTime);
  std::vector<char*> args(argv, argv + argc);
  for (size_t i = 0; i < defaults.size(); ++i) args.insert(args.begin() + 1 + i, defaults[i].data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// Tabular output, coloured only when it goes to a terminal (no escape codes in a file).
inline benchmark::ConsoleReporter::OutputOptions consoleOutputOptions() {
  return isatty(fileno(stdout)) != 0 ? benchmark::ConsoleReporter::OO_ColorTabular
                                     : benchmark::ConsoleReporter::OO_Tabular;
}

// The console report, keeping the median CPU time of every run for the ratios a benchmark
// prints at the end.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  explicit MedianReporter(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.str()] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

 protected:
  // The median CPU time of the run named `runName`, 0 when it did not run.
  double medianCPUTime(const std::string& runName) const {
    auto it = medians_.find(runName);
    return it == medians_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace qimu
