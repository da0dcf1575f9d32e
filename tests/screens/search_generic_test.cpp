// The framework's stand-alone search screen with a subclass that searches a scripted engine:
// a search runs once per text (ignoring case) unless the scope changed or it is forced, pages
// are appended through the load-more row, a failed next page leaves the row usable, and the
// base screen reports no search it did not start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/parse/baidu_search_topic_parser.h"
#include "platform/foundation/run_loop.h"
#include "support/test_context.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"
#include "screens/search/search_view_controller.h"
#include "support/settle_main_loop.h"

namespace qimu {
namespace {

std::string enginePage(int first, int count, const std::string& next) {
  std::string cells;
  for (int n = first; n < first + count; ++n) {
    cells += "<table><tr><td class=\"c-default\"><h3 class=\"t\"><a href=\"http://bbs.example.com/" +
             std::to_string(41000000 + n) + ".html\">帖子" + std::to_string(n) + "</a></h3></td></tr></table>";
  }
  std::string pager = next.empty() ? "" : "<p id=\"page\"><a href=\"" + next + "\">下一页&gt;</a></p>";
  return "<html><head><meta charset=\"utf-8\"></head><body><div id=\"container\"><div id=\"content_left\">" +
         cells + "</div>" + pager + "</div></body></html>";
}

// A search screen that asks the scripted engine.
class EngineSearchScreen : public SearchViewController {
 public:
  using SearchViewController::SearchViewController;
  std::string parserClass() override { return "BaiduSearchTopicParser"; }
  bool startSearchMessage(const std::string& text) override {
    ++started;
    return startURLRequest(URL::parse("http://search.example.com/s?q=" + text));
  }
  int started = 0;
};

class SearchGenericTest : public ::testing::Test {
 protected:
  void SetUp() override { BaiduSearchTopicParser::setHosts("search.example.com", "bbs.example.com"); }
  void TearDown() override {
    if (window) window->setRootViewController(nullptr);
    window.reset();
    screen.reset();
    RunLoop::main().runPending();
  }
  template <class T>
  std::shared_ptr<T> open() {
    auto made = std::make_shared<T>(SearchViewController::kInterfaceFile);
    window = std::make_shared<UIWindow>();
    window->setRootViewController(std::make_shared<UINavigationController>(made));
    window->makeKeyAndVisible();
    settle();
    return made;
  }
  void settle(double seconds = 0.5) { settleMainLoop(*context.clock(), seconds); }
  void type(SearchViewController& s, const std::string& text) {
    s.mSearchBar()->setText(text);
    s.searchBarSearchButtonClicked(*s.mSearchBar());
    settle();
  }
  long rows(SearchViewController& s) { return s.tableViewNumberOfRowsInSection(*s.mTableView(), 0); }
  FakeTransport& fake() { return *context.transport(); }

  TestContext context;
  std::shared_ptr<SearchViewController> screen;
  std::shared_ptr<UIWindow> window;
};

TEST_F(SearchGenericTest, TheBaseScreenReportsNoSearchItDidNotStart) {
  auto base = open<SearchViewController>();
  screen = base;
  ASSERT_TRUE(base->mSearchBar() && base->mTableView());
  EXPECT_EQ(base->navTitleViewText(), std::optional<std::string>("搜索"));
  type(*base, "爬山");
  EXPECT_FALSE(base->isLoading()) << "nothing started, nothing waited for";
  EXPECT_EQ(base->mSearchMSG(), std::nullopt);
  EXPECT_EQ(fake().requestCount(), 0u);
}

TEST_F(SearchGenericTest, PagesAppendAndTheSameTextSearchesAgainOnlyAfterAScopeChange) {
  fake().respond("GET", "http://search.example.com/s?q=Cat", FakeResponse::text(enginePage(0, 20, "/s?q=Cat&pn=20")));
  fake().respondInTurn("GET", "http://search.example.com/s?q=Cat&pn=20",
                       {FakeResponse::failure(Error::withDescription("NSURLErrorDomain", -1001, "超时")),
                        FakeResponse::text(enginePage(20, 5, ""))});
  auto engine = open<EngineSearchScreen>();
  screen = engine;
  // The cancel button reads "搜索" while the bar holds text.
  engine->mSearchBar()->setShowsCancelButton(true);
  engine->mSearchBar()->setText(std::string("Cat"));
  engine->searchBar(*engine->mSearchBar(), std::string("Cat"));
  EXPECT_EQ(engine->mSearchBar()->cancelButton()->titleForState(UIControlStateNormal), std::optional<std::string>("搜索"));

  type(*engine, "Cat");
  EXPECT_EQ(engine->started, 1);
  EXPECT_FALSE(engine->isLoading());
  EXPECT_EQ(rows(*engine), 21);

  // The same text, another case: nothing; after a scope change: again.
  type(*engine, "cat");
  EXPECT_EQ(engine->started, 1);
  engine->searchBar(*engine->mSearchBar(), 1L);
  type(*engine, "Cat");
  EXPECT_EQ(engine->started, 2);
  EXPECT_EQ(rows(*engine), 21);

  // The next page fails once: the row stays and works the second time.
  UITableView& table = *engine->mTableView();
  table.selectRowByUser(NSIndexPath::indexPathForRow(20, 0));
  settle();
  EXPECT_FALSE(engine->loadingMore());
  EXPECT_EQ(rows(*engine), 21);
  table.selectRowByUser(NSIndexPath::indexPathForRow(20, 0));
  settle();
  EXPECT_EQ(rows(*engine), 25) << "the last page has no load-more row";
  EXPECT_EQ(engine->filteredListContent()[20]->title, std::optional<std::string>("帖子20"));

  // Cancelling with an empty bar empties the list.
  engine->mSearchBar()->setText(std::string());
  engine->searchBarCancelButtonClicked(*engine->mSearchBar());
  EXPECT_EQ(rows(*engine), 0);
}

}  // namespace
}  // namespace qimu
