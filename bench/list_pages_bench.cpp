// Bytes -> records for the list pages: a board's topic list, a union's topic list and a result
// page of the web search, each at the size a page has (50 rows) and ten times that, beside
// libxml2's own htmlReadMemory of the same bytes, run in random interleaving with repetitions.
// The pipeline is what the list screens ask of their parser: a parser made from the page's
// bytes (initWithGBKData, as they do), its rows and its link. The topic lists run reading the
// page by its walk, and by the queries alone for comparison.
//
// After the run, for each list: the ratio of the medians of the pipeline and the raw parse, and
// the 500 / 50 rows growth of each. The medians are of CPU time. Output is plain text unless it
// goes to a terminal.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interleaved_benchmarks.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/data.h"
#include "platform/foundation/string_encoding.h"
#include "site/parse/kiv_bbs_search_parser.h"
#include "site/parse/kiv_topic_parser.h"

namespace qimu {
namespace {

// The values index kListNames and kListURLs and are the benchmarks' first argument, so all three
// must keep the same order.
enum List { kBoard = 0, kUnion = 1, kSearch = 2 };
constexpr const char* kListNames[] = {"board", "union", "search"};
constexpr const char* kListURLs[] = {
    "http://bbs.example.com/ajax/page/subList",
    "http://union.example.com/union/union-subject?unionIds[]=301&pageNum=1&type=0",
    "http://search.example.com/s?tn=baiduadv&ie=utf-8&q1=x"};
constexpr int64_t kPageRows = 50;
constexpr int64_t kLongRows = 500;

// The row builders pick from these two arrays with row % 6, so neither may have fewer than six
// entries.
const char* const kTitles[] = {"周末去哪儿爬山？求推荐路线", "冬天的第一场雪", "新手求助：相机怎么选",
                               "北山西线枫叶正红", "有没有人一起组队", "水库边的日落"};
const char* const kNames[] = {"山野行者", "雪人", "爱摄影的猫", "晨跑者", "背包客", "云朵"};

// Derives the fields from the row number, so the page is the same in every run. Row 49 has topic
// 10010049, user 10343, the date 2026-12-21 08:59, 737 views and 9 replies. Starting days and
// minutes at 10 keeps them at two digits without padding: days run from 10 to 28, minutes from 10
// to 59.
std::string boardRow(int row) {
  const std::string id = std::to_string(10010000 + row);
  const std::string user = std::to_string(10000 + row * 7);
  return "  <li class=\"clearfix\">\n    <div class=\"title\"><a href=\"/" + id +
         ".html\" target=\"_blank\">" + kTitles[row % 6] +
         "</a></div>\n    <div class=\"info clearfix\">\n      <div class=\"info-l fl\">\n"
         "        <div class=\"uname fl\"><a href=\"http://bbs.example.com/space/" + user +
         "\" target=\"_blank\">" + kNames[row % 6] +
         "</a></div>\n        <div class=\"time fl\">发表于 2026-12-" +
         std::to_string(10 + row % 19) + " 08:" + std::to_string(10 + row % 50) +
         ":15</div>\n      </div>\n      <div class=\"info-r fr\">\n        <div class=\"view "
         "fl\"><i class=\"icon\"></i><span class=\"c999\">" + std::to_string(100 + row * 13) +
         "</span></div>\n        <div class=\"com fl\"><i class=\"icon\"></i><span "
         "class=\"c999\">" + std::to_string(row % 40) +
         "</span></div>\n      </div>\n    </div>\n  </li>\n";
}

// Unlike a board row, this one has absolute topic links and white space around the title and the
// date, which is part of the text a parser gets. Row 49 has topic 20010049, user 2049 and 247
// views; the reply count is 12 throughout.
std::string unionRow(int row) {
  const std::string id = std::to_string(20010000 + row);
  return "    <li>\n      <div class=\"tit\"><a class=\"kiv-title f16\" "
         "href=\"http://bbs.example.com/" + id + ".html\">\n        " + kTitles[row % 6] +
         "\n      </a></div>\n      <div class=\"lh22 oh c999\">\n        <a class=\"mr20\" "
         "href=\"http://bbs.example.com/space/" + std::to_string(2000 + row) + "\">" +
         kNames[row % 6] + "</a>\n        <span class=\"mr20\"> 2026-12-02 10:" +
         std::to_string(10 + row % 50) + " </span>\n        <div class=\"fr\"><span "
         "title=\"浏览数量\">浏览 " + std::to_string(100 + row * 3) +
         "</span><span title=\"回复数量\">12</span></div>\n      </div>\n    </li>\n";
}

// The <em> marks around the search word split the title and the abstract into several text nodes,
// so reading either means joining the pieces.
std::string searchRow(int row) {
  const std::string id = std::to_string(10010000 + row);
  return "    <table cellpadding=\"0\" cellspacing=\"0\"><tr><td class=\"c-default\">\n      <h3 "
         "class=\"t\"><a href=\"http://bbs.example.com/" + id +
         "_1.html\" target=\"_blank\">" + kTitles[row % 6] +
         "<em>爬山</em></a></h3>\n      <div class=\"c-abstract\">推荐几条适合新手的<em>爬山</em>"
         "路线，附交通方式。</div>\n      <div class=\"f13\"><span class=\"g\">bbs.example.com/" +
         id + "_1.html</span></div>\n    </td></tr></table>\n";
}

// The page's bytes as the site serves it: GBK for the forum's lists, UTF-8 for the search.
Data listPage(List list, int64_t rows) {
  std::string page;
  if (list == kBoard) {
    // The board's list is a bare fragment with no head, so nothing in its bytes names their
    // encoding; the other two pages declare theirs in a meta element.
    page = "<ul class=\"list-ul\">\n";
    for (int i = 0; i < rows; ++i) page += boardRow(i);
    page += "</ul>\n";
  } else if (list == kUnion) {
    page = "<!DOCTYPE html>\n<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=gbk\"><title>联盟帖子</title></head>\n<body>\n<div class=\"union-topics\">\n"
           "  <ul class=\"topic-ul\">\n";
    for (int i = 0; i < rows; ++i) page += unionRow(i);
    page += "  </ul>\n</div>\n</body>\n</html>\n";
  } else {
    page = "<!DOCTYPE html>\n<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=utf-8\"><title>爬山_站内搜索结果</title></head>\n<body>\n<div id=\"head\"><form "
           "action=\"/s\"><input name=\"q1\" value=\"爬山\"></form></div>\n<div id=\"container\">\n"
           "  <div id=\"content_left\">\n";
    for (int i = 0; i < rows; ++i) page += searchRow(i);
    page += "  </div>\n  <p id=\"page\"><strong><span class=\"pc\">1</span></strong><a "
            "href=\"/s?q1=%E7%88%AC%E5%B1%B1&amp;pn=50\"><span class=\"pc\">2</span></a><a "
            "href=\"/s?q1=%E7%88%AC%E5%B1%B1&amp;pn=50\" class=\"n\">下一页&gt;</a></p>\n"
            "</div>\n</body>\n</html>\n";
    // Returns here so that the search page keeps its UTF-8 bytes and skips the GBK encoding below.
    return Data(page.begin(), page.end());
  }
  // Text that cannot be encoded yields an empty page.
  return encodeString(page, kCFStringEncodingGBK_95).value_or(Data{});
}

// Builds a page on first use and keeps it, so that the pipeline and the raw parse read the same
// bytes. A std::map leaves its elements in place as others are added, so a benchmark may hold the
// reference while further pages are made.
const Data& page(int64_t list, int64_t rows) {
  static std::map<std::pair<int64_t, int64_t>, Data> pages;
  auto key = std::make_pair(list, rows);
  auto it = pages.find(key);
  if (it == pages.end()) it = pages.emplace(key, listPage(static_cast<List>(list), rows)).first;
  return it->second;
}

// What the list screen asks after the page arrives; the number of rows read.
size_t readList(List list, const Data& bytes, TopicListReading reading) {
  // The search has a parser of its own with no choice of reading, so `reading` has no effect on
  // this branch.
  if (list == kSearch) {
    auto parser = std::make_shared<kivBBSSearchParser>();
    parser->initWithGBKData(bytes);
    parser->setMHtmlUrl(std::string(kListURLs[list]));
    auto items = parser->searchResultList();
    // Nothing else uses the link, so this keeps the work of finding it from being optimised away.
    benchmark::DoNotOptimize(parser->getLinkInfo());
    return items ? items->size() : 0;
  }
  auto parser = std::make_shared<kivTopicParser>();
  parser->setTopicListReading(reading);
  parser->initWithGBKData(bytes);
  parser->setMHtmlUrl(std::string(kListURLs[list]));
  auto items = parser->getAllItems();
  benchmark::DoNotOptimize(parser->getLinkInfo());
  return items ? items->size() : 0;
}

void BM_ListPipeline(benchmark::State& state) {
  const List list = static_cast<List>(state.range(0));
  // Fetched ahead of the timed loop, so building the page is not measured.
  const Data& bytes = page(list, state.range(1));
  size_t rows = 0;
  for (auto _ : state) rows = readList(list, bytes, TopicListReading::walk);
  // Holds the count of the last iteration, to be compared with the 50 or 500 rows asked for: a
  // parser that misses rows would otherwise just look fast.
  state.counters["rows"] = static_cast<double>(rows);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The same work as BM_ListPipeline with only the reading changed, so the difference between the
// two is that of walk and queries.
void BM_ListPipelineByQueries(benchmark::State& state) {
  const List list = static_cast<List>(state.range(0));
  const Data& bytes = page(list, state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(readList(list, bytes, TopicListReading::queries));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_ListRawLibxml2Parse(benchmark::State& state) {
  const List list = static_cast<List>(state.range(0));
  const Data& bytes = page(list, state.range(1));
  // Has to agree with what listPage() produces, and is passed explicitly because the board's
  // fragment does not name its encoding.
  const char* encoding = list == kSearch ? "UTF-8" : "GBK";
  for (auto _ : state) {
    htmlDocPtr doc = htmlReadMemory(reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<int>(bytes.size()), nullptr, encoding,
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    benchmark::DoNotOptimize(doc);
    // Freed within the loop, so the baseline includes tearing the tree down and memory does not
    // grow with the iterations.
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// Registers each list at both sizes. The argument names end up in the run's name, so changing them
// means changing runName() too.
void lists(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> which) {
  b->ArgNames({"list", "rows"});
  for (int64_t list : which) {
    for (int64_t rows : {kPageRows, kLongRows}) b->Args({list, rows});
  }
  b->Unit(benchmark::kMicrosecond);
}

void allLists(benchmark::internal::Benchmark* b) { lists(b, {kBoard, kUnion, kSearch}); }
// Leaves out the search, where both readings would run the same code.
void topicLists(benchmark::internal::Benchmark* b) { lists(b, {kBoard, kUnion}); }

BENCHMARK(BM_ListPipeline)->Apply(allLists);
BENCHMARK(BM_ListPipelineByQueries)->Apply(topicLists);
BENCHMARK(BM_ListRawLibxml2Parse)->Apply(allLists);

// The console report, keeping the median CPU time of every benchmark.
class RatioReporter : public MedianReporter {
 public:
  explicit RatioReporter(OutputOptions options) : MedianReporter(options) {}

  void printRatios() const {
    std::printf("\nRatios of medians of CPU time (pipeline: bytes -> rows as the list screens ask "
                "them)\n");
    for (int64_t list : {kBoard, kUnion, kSearch}) {
      const char* name = kListNames[list];
      for (int64_t rows : {kPageRows, kLongRows}) {
        const double raw = median("BM_ListRawLibxml2Parse", list, rows);
        const double pipeline = median("BM_ListPipeline", list, rows);
        const double queries = median("BM_ListPipelineByQueries", list, rows);
        // A raw median of 0 means that run was filtered out, which leaves nothing to divide by.
        if (raw <= 0) continue;
        std::printf("%-6s %3lld rows, %4zu KB: pipeline / raw parse = %.2f", name,
                    static_cast<long long>(rows), page(list, rows).size() / 1024, pipeline / raw);
        // The search has no run by queries, so its median is 0 and this part is left out of its
        // line.
        if (queries > 0) std::printf("; by queries alone: %.2f", queries / raw);
        std::printf("\n");
      }
      const double raw = growth("BM_ListRawLibxml2Parse", list);
      const double pipeline = growth("BM_ListPipeline", list);
      // growth() gives 0 when a size is missing, and then there is no growth to compare.
      if (raw <= 0 || pipeline <= 0) continue;
      // Linear when the pipeline grows as its parse does.
      std::printf("%-6s %lld / %lld rows: raw parse %.2f, pipeline %.2f; growth of the pipeline "
                  "over the parse's %.2f (linear: at most 1.10)\n",
                  name, static_cast<long long>(kLongRows), static_cast<long long>(kPageRows), raw,
                  pipeline, pipeline / raw);
    }
  }

 private:
  // Must match the name the library builds from the function and its arguments, such as
  // "BM_ListPipeline/list:1/rows:500"; on a mismatch the median silently comes back as 0.
  static std::string runName(const char* benchmark, int64_t list, int64_t rows) {
    return std::string(benchmark) + "/list:" + std::to_string(list) +
           "/rows:" + std::to_string(rows);
  }
  double median(const char* benchmark, int64_t list, int64_t rows) const {
    return medianCPUTime(runName(benchmark, list, rows));
  }
  // How many times longer 500 rows take than 50. Medians of 200 and 2000 give 10, about what
  // linear work gives for ten times the rows. The markup around the rows does not grow, so
  // printRatios() compares the pipeline's figure with the raw parse's and not with 10: 10.0 over
  // 9.5 prints as 1.05.
  double growth(const char* benchmark, int64_t list) const {
    const double small = median(benchmark, list, kPageRows);
    const double large = median(benchmark, list, kLongRows);
    return small > 0 ? large / small : 0;
  }
};

}  // namespace
}  // namespace qimu

int main(int argc, char** argv) {
  // A private home: nothing a parser reads or writes reaches the user's own.
  qimu::ScopedTestHome home;
  // Stops with status 1 on an unknown argument, before anything is measured.
  if (!qimu::initializeInterleavedBenchmarks(argc, argv, 30, "0.05")) return 1;
  qimu::RatioReporter reporter(qimu::consoleOutputOptions());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Reads the medians gathered during the run, and page() again for the sizes in KB.
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
