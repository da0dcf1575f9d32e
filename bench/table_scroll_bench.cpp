// A table of 1,000 and of 10,000 rows scrolled from top to bottom a quarter of a row at a
// time, the two sizes interleaved. Each run reports the cells the data source had to make
// (what fits on the screen plus one, whatever the rows) and the time per row passed; after
// the runs, the ratio of the medians of the time per row (1 when a full scroll is linear in
// the rows passed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "interleaved_benchmarks.h"
#include "platform/ui/ui_table_view.h"

namespace qimu {
namespace {

constexpr int64_t kFewRows = 1000;
constexpr int64_t kManyRows = 10000;
constexpr double kRowHeight = 44;
constexpr double kStep = kRowHeight / 4;

class Rows : public UITableViewDataSource {
 public:
  explicit Rows(long count) : count_(count) {}
  long tableViewNumberOfRowsInSection(UITableView&, long) override { return count_; }
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& table,
                                                    const NSIndexPath& indexPath) override {
    UITableViewCellPtr cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) {
      cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "row");
      ++created;
    }
    cell->textLabel()->setText("row " + std::to_string(indexPath.row()));
    return cell;
  }
  long created = 0;

 private:
  long count_;
};

void BM_ScrollTopToBottom(benchmark::State& state) {
  const long count = static_cast<long>(state.range(0));
  auto rows = std::make_shared<Rows>(count);
  auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480));
  table->setRowHeight(kRowHeight);
  table->setDataSource(rows);
  table->layoutIfNeeded();
  const double bottom = table->maximumContentOffset().y;
  for (auto _ : state) {
    for (double y = 0; y <= bottom; y += kStep) table->setContentOffset({0, y});
    table->setContentOffset({0, 0});
    benchmark::DoNotOptimize(table->visibleCells().size());
  }
  const double onScreen = std::ceil(480 / kRowHeight);
  state.counters["cells"] = static_cast<double>(rows->created);
  state.counters["cells_allowed"] = onScreen + 1;
  state.counters["per_row"] = benchmark::Counter(
      static_cast<double>(state.iterations() * count),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (rows->created > onScreen + 1) {
    state.SkipWithError("the table made more cells than fit on the screen plus one");
  }
}

BENCHMARK(BM_ScrollTopToBottom)->ArgName("rows")->Arg(kFewRows)->Arg(kManyRows)
    ->Unit(benchmark::kMillisecond);

class RatioReporter : public MedianReporter {
 public:
  explicit RatioReporter(OutputOptions options) : MedianReporter(options) {}

  void printRatios() const {
    const double few = median(kFewRows), many = median(kManyRows);
    if (few <= 0 || many <= 0) return;
    const double fewPerRow = few / kFewRows, manyPerRow = many / kManyRows;
    std::printf("\nFull scroll, median CPU time: %lld rows %.3f ms (%.2f us a row), "
                "%lld rows %.3f ms (%.2f us a row)\n",
                static_cast<long long>(kFewRows), few, fewPerRow * 1000,
                static_cast<long long>(kManyRows), many, manyPerRow * 1000);
    std::printf("Ratio of medians, %lld / %lld rows: %.2f (linear: %.0f); per row: %.2f "
                "(linear: 1)\n",
                static_cast<long long>(kManyRows), static_cast<long long>(kFewRows), many / few,
                static_cast<double>(kManyRows) / kFewRows, manyPerRow / fewPerRow);
  }

 private:
  double median(int64_t rows) const {
    return medianCPUTime("BM_ScrollTopToBottom/rows:" + std::to_string(rows));
  }
};

}  // namespace
}  // namespace qimu

int main(int argc, char** argv) {
  if (!qimu::initializeInterleavedBenchmarks(argc, argv, 20)) return 1;

  qimu::RatioReporter reporter(qimu::consoleOutputOptions());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
