// The home tab against the sample site: the front page's hot threads with the carousel behind
// the title button, and the in-site search through the web search engine in its four scopes:
// the request's address and headers, 50 results and a load-more row, the next page appended,
// a result opened in the reader, scopes keeping their own texts and results, pages without
// results (one row says so) and the engine's error page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/navigtion_title_button.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/view_controller_by_name.h"
#include "reader/thread_view_controller.h"
#include "screens/lists/item_cell.h"
#include "site_screens/search/root_view_controller.h"
#include "lists_site_test_support.h"
#include "support/wait_on_main_loop.h"

namespace qimu::lists_test {
namespace {

class SearchHomeTest : public SiteListTest {
 protected:
  std::shared_ptr<RootViewController> openHome() {
    auto screen = std::dynamic_pointer_cast<RootViewController>(
        viewControllerNamed("RootViewController", TopicViewController::kInterfaceFile));
    if (!screen) return nullptr;
    show(screen);
    waitForList(*screen);
    // The search bar with its scope buttons goes into the table's header a moment after the
    // view loads.
    EXPECT_TRUE(waitOnMainLoop([&] { return screen->tableView()->tableHeaderView() == screen->mSearchBar(); }))
        << "the search bar did not come";
    return screen;
  }
  UITableView& results(RootViewController& screen) {
    return *screen.mSearchDisplayController()->searchResultsTableView();
  }
  long resultRows(RootViewController& screen) {
    return screen.tableViewNumberOfRowsInSection(results(screen), 0);
  }
  // Types the words and presses the keyboard's search key; waits for the page.
  void search(RootViewController& screen, const std::string& words) {
    const size_t sent = searchRequests().size();
    screen.mSearchBar()->setText(words);
    screen.searchBarSearchButtonClicked(*screen.mSearchBar());
    waitForSearch(screen, sent);
  }
  // Waits until the engine got a request after the first `sent` and the current scope has
  // handled its answer (the scope lets its request go then), and the results shown.
  void waitForSearch(RootViewController& screen, size_t sent) {
    ASSERT_TRUE(waitOnMainLoop([&] {
      SPScopePtr scope = screen.currentScope();
      return searchRequests().size() > sent && scope && !scope->mURLRequest();
    })) << "no search was answered";
    RunLoop::main().runPending();
  }
  // Waits past the delay after which a scope chosen searches; true when no search runs then.
  bool noSearchAfterTheDelay(RootViewController& screen) {
    EXPECT_TRUE(waitOnMainLoopPast(SearchTopicViewController::kSearchDelay));
    SPScopePtr scope = screen.currentScope();
    return scope && !scope->mURLRequest();
  }
  void chooseScope(RootViewController& screen, long index) {
    screen.mSearchBar()->setSelectedScopeButtonIndex(index);
    screen.searchDisplayControllerShouldReloadTableForSearchScope(*screen.mSearchDisplayController(), index);
  }
  std::vector<sample::RecordedRequest> searchRequests() const {
    std::vector<sample::RecordedRequest> found;
    for (const auto& request : site.requests()) {
      if (request.host == "search.example.com") found.push_back(request);
    }
    return found;
  }
};

TEST_F(SearchHomeTest, TheHotListShowsAndTheTitleButtonTurnsTheCarouselOn) {
  auto home = openHome();
  ASSERT_TRUE(home);
  ASSERT_TRUE(home->items());
  EXPECT_GE(home->items()->size(), 3u);
  ASSERT_FALSE(home->bbsPicItems().empty());
  EXPECT_FALSE(home->needTopPicCell()) << "the carousel starts hidden";
  const long rows = home->tableView()->numberOfRowsInSection(0);

  auto button = std::dynamic_pointer_cast<NavigtionTitleButton>(home->currentNavigationItem()->titleView());
  ASSERT_TRUE(button);
  button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_TRUE(home->carouselShown());
  EXPECT_TRUE(home->needTopPicCell());
  EXPECT_EQ(home->tableView()->numberOfRowsInSection(0), rows + 1);
  home->revertSection(nullptr);
  EXPECT_FALSE(home->needTopPicCell());
  EXPECT_EQ(home->scopeButtonTitles(), (std::vector<std::string>{"全部", "标题", "一周", "一月"}));
}

TEST_F(SearchHomeTest, ASearchListsFiftyResultsThenTheNextPageAndOpensAResult) {
  auto home = openHome();
  ASSERT_TRUE(home);
  search(*home, "周末");
  auto sent = searchRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, "/s");
  EXPECT_EQ(sent[0].param("q1"), std::optional<std::string>("周末"));
  EXPECT_EQ(sent[0].param("lm"), std::optional<std::string>("0"));
  EXPECT_EQ(sent[0].param("q6"), std::optional<std::string>("bbs.example.com"));
  EXPECT_EQ(sent[0].header("Referer"), "http://bbs.example.com/");
  EXPECT_EQ(sent[0].header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  EXPECT_EQ(sent[0].header("Accept-Encoding"), "sdch");

  ASSERT_EQ(resultRows(*home), 51) << "50 results and the load-more row";
  const auto first = home->resultObjectAtIndex(0);
  ASSERT_TRUE(first);
  EXPECT_NE(first->title.value_or("").find("周末"), std::string::npos);

  // The load-more row appends the next page.
  UITableView& table = results(*home);
  table.selectRowByUser(NSIndexPath::indexPathForRow(50, 0));
  waitForSearch(*home, sent.size());
  const long total = home->resultDataSourceNumberOfRows();
  EXPECT_GT(total, 50);
  EXPECT_EQ(resultRows(*home), total) << "the last page has no load-more row";
  EXPECT_EQ(home->resultObjectAtIndex(0), first);
  EXPECT_EQ(searchRequests().back().param("pn"), std::optional<std::string>("50"));

  // A result opens in the reader.
  table.selectRowByUser(NSIndexPath::indexPathForRow(1, 0));
  RunLoop::main().runUntil([&] { return navigation->topViewController() != home; }, 5);
  auto reader = std::dynamic_pointer_cast<ThreadViewController>(navigation->topViewController());
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->mBBSItem()->urlString, home->resultObjectAtIndex(1)->urlString);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return reader->loadStatus() >= kThreadLoadDone; }, 20));
}

TEST_F(SearchHomeTest, ScopesKeepTheirOwnTextsAndResults) {
  auto home = openHome();
  ASSERT_TRUE(home);
  search(*home, "周末");
  const long all = home->resultDataSourceNumberOfRows();

  // Another scope with text in the bar searches after 0.3 s.
  chooseScope(*home, 2);
  waitForSearch(*home, searchRequests().size());
  EXPECT_EQ(searchRequests().back().param("lm"), std::optional<std::string>("7"));
  EXPECT_EQ(home->scopes()[2]->searchText(), std::optional<std::string>("周末"));
  EXPECT_GT(home->resultDataSourceNumberOfRows(), 0);

  // With an empty bar, going back shows that scope's text and results without a request.
  const size_t before = searchRequests().size();
  home->mSearchBar()->setText(std::string());
  chooseScope(*home, 0);
  EXPECT_TRUE(noSearchAfterTheDelay(*home));
  EXPECT_EQ(home->mSearchBar()->text(), "周末");
  EXPECT_EQ(home->resultDataSourceNumberOfRows(), all);
  EXPECT_EQ(searchRequests().size(), before);

  // The same text in a scope that shows its results: nothing after the delay either.
  chooseScope(*home, 2);
  EXPECT_TRUE(noSearchAfterTheDelay(*home));
  EXPECT_EQ(searchRequests().size(), before);

  // The scopes come back after a restart.
  home->saveCacheScopes();
  restart();
  auto again = openHome();
  ASSERT_TRUE(again);
  ASSERT_EQ(again->scopes().size(), 4u);
  EXPECT_EQ(again->scopes()[0]->searchText(), std::optional<std::string>("周末"));
  EXPECT_EQ(static_cast<long>(again->scopes()[0]->results().size()), all);
}

// A search the engine answers with no result says so in the one row of the results, which a
// tap does not open; the engine's error page is no answer of that kind, and a search with
// results has no such row.
TEST_F(SearchHomeTest, NoResultsSaySoAndTheEnginesErrorPageDoesNot) {
  auto home = openHome();
  ASSERT_TRUE(home);
  search(*home, "没有这样的帖子");
  ASSERT_EQ(resultRows(*home), 1);
  const auto indexPath = NSIndexPath::indexPathForRow(0, 0);
  UITableViewCellPtr row = home->tableViewCellForRowAtIndexPath(results(*home), indexPath);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->textLabel()->text(), std::optional<std::string>(SearchTopicViewController::kNothingFound));
  results(*home).selectRowByUser(indexPath);
  RunLoop::main().runPending();
  EXPECT_EQ(navigation->topViewController(), home);
  EXPECT_TRUE(messages->empty());

  search(*home, "broken");
  EXPECT_EQ(resultRows(*home), 0);
  // The engine's error page is a page that arrived: its text goes to the state handler only.
  EXPECT_TRUE(messages->empty());

  search(*home, "没有这样的帖子");
  EXPECT_EQ(resultRows(*home), 1);
  search(*home, "周末");
  EXPECT_EQ(resultRows(*home), 51) << "50 results and the load-more row, no other";
}

}  // namespace
}  // namespace qimu::lists_test
