// The search scopes and the search list's decisions, against scripted result pages: the text
// searches for itself in the address, a next-page link is escaped once, a page's results are
// appended, the scopes come back from their file, and a search starts only when the search
// list's rules allow it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/app/utility.h"
#include "engine/parse/baidu_search_topic_parser.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/run_loop.h"
#include "support/test_context.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"
#include "screens/search/search_topic_view_controller.h"
#include "screens/search/sp_scope.h"
#include "support/settle_main_loop.h"

namespace qimu {
namespace {

// Checks SPScope on its own first, then inside the search list that holds scopes, with
// FakeTransport answering for the engine. Scopes made by scope() report through their
// request-state block into states and pages, so a test can read the course of a search from those
// two vectors, while searches() counts what was sent to the engine's host. A test scripts its
// answers, starts a search, and calls settle() to run the main loop before it reads the results.
// Tests of the list go through openScreen() and close the screen again with TearDown() before they
// restart the context.
constexpr char kFormat[] = "http://search.example.com/s?q1=%@&rn=50";

// A result page of the engine with `count` results and, optionally, a next-page link.
std::string resultPage(int count, const std::string& next = "") {
  // Results are numbered from 0 on every page, so two pages share addresses and titles. The totals
  // of 53 and 54 in the paging test therefore also show that equal results are appended and not
  // merged.
  std::string cells;
  for (int n = 0; n < count; ++n) {
    cells += "<table><tr><td class=\"c-default\"><h3 class=\"t\"><a href=\"http://bbs.example.com/" +
             std::to_string(40000000 + n) + ".html\">结果" + std::to_string(n) +
             "</a></h3><div class=\"c-abstract\">摘要</div></td></tr></table>";
  }
  // An empty `next` leaves the pager out, which is how a test makes a last page. A link is written
  // in as given, with no escaping, so a test decides whether the engine's link is raw or escaped.
  std::string pager;
  if (!next.empty()) pager = "<p id=\"page\"><a href=\"" + next + "\" class=\"n\">下一页&gt;</a></p>";
  return "<html><head><meta charset=\"utf-8\"></head><body><div id=\"container\"><div id=\"content_left\">" +
         cells + "</div>" + pager + "</div></body></html>";
}

// The search list with the engine's result pages.
class EngineSearchList : public SearchTopicViewController {
 public:
  using SearchTopicViewController::SearchTopicViewController;
  // The same parser name as in the block of scope(), so resultPage() suits the list and its scopes
  // alike.
  std::string searchParserClass() override { return "BaiduSearchTopicParser"; }
};

class SearchScopeTest : public ::testing::Test {
 protected:
  // kFormat, address() and resultPage() use these two hosts, so a change here has to be made there
  // too.
  void SetUp() override { BaiduSearchTopicParser::setHosts("search.example.com", "bbs.example.com"); }
  // Some tests also call this midway to close the screen, so it has to bear running twice. The
  // window is checked because a test of a scope alone never opens one, and resetting an empty
  // pointer does nothing.
  void TearDown() override {
    if (window) window->setRootViewController(nullptr);
    window.reset();
    screen.reset();
    // Work that closing left on the main loop runs now, and not later in the middle of the next
    // step or test.
    RunLoop::main().runPending();
  }
  void settle(double seconds = 0.5) { settleMainLoop(*context.clock(), seconds); }
  // The state block holds a plain pointer to the fixture, so a scope made here must not report
  // after the test has ended.
  SPScopePtr scope() {
    auto made = SPScope::initWIthFormatURLString(kFormat, "全部");
    made->setParserClassBlock([](SPScope&) { return std::optional<std::string>("BaiduSearchTopicParser"); });
    made->setRequestStateBlock([this](SPScope&, HttpRequest*, int state,
                                      const std::optional<SPScope::ResultList>& page, float,
                                      const std::optional<Error>&) {
      // Every report is kept, but a page size only for state 0, the one that brings results; a
      // missing page counts as 0. In these tests a search begins with 1, a page that arrived gives
      // 0 and a failure gives -1.
      states.push_back(state);
      if (state == 0) pages.push_back(page ? page->size() : 0);
    });
    return made;
  }
  // Puts the text in as it stands, so the caller escapes it: address("C%23") is the address
  // requested, address("C#") the page URL the scope keeps.
  std::string address(const std::string& text) {
    return "http://search.example.com/s?q1=" + text + "&rn=50";
  }
  void openScreen(std::vector<SPScopePtr> scopes) {
    screen = std::make_shared<EngineSearchList>(TopicViewController::kInterfaceFile);
    // Asking for the view loads it, so setScopes() finds a screen whose views exist.
    screen->view();
    screen->setScopes(std::move(scopes));
    window = std::make_shared<UIWindow>();
    window->setRootViewController(std::make_shared<UINavigationController>(screen));
    window->makeKeyAndVisible();
    settle();
  }
  FakeTransport& fake() { return *context.transport(); }
  // Counts requests when they are sent, not when they are answered, so a hanging search counts
  // too. Requests to other hosts are left out.
  size_t searches() {
    size_t count = 0;
    for (const TransportRequest& request : fake().requests()) {
      if (request.url.host() == "search.example.com") ++count;
    }
    return count;
  }

  // Declared before the screen and window, so it is destroyed after them.
  TestContext context;
  std::vector<int> states;
  std::vector<size_t> pages;
  std::shared_ptr<SearchTopicViewController> screen;
  std::shared_ptr<UIWindow> window;
};

TEST_F(SearchScopeTest, TheTextSearchesForItselfInTheAddress) {
  auto s = scope();
  struct Case {
    std::optional<std::string> text;
    std::optional<std::string> url;
  };
  // Characters with a meaning in a query must reach the engine as part of the text: a raw & in
  // "a&b" would end q1 after "a". A space becomes %20 and not +, 爬山 becomes its six UTF-8 bytes,
  // and an empty or absent text gives no address at all.
  const std::vector<Case> cases = {
      {"C#", address("C%23")},
      {"a&b", address("a%26b")},
      {"1+1", address("1%2B1")},
      {"x=y", address("x%3Dy")},
      {"100%", address("100%25")},
      {"a b", address("a%20b")},
      {"爬山", address("%E7%88%AC%E5%B1%B1")},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<URL> url = s->searchURL(c.text);
    EXPECT_EQ(url ? std::optional<std::string>(url->absoluteString()) : std::nullopt, c.url)
        << c.text.value_or("(nil)");
  }
  // The request goes out with the escaped text, and the page URL is kept unescaped.
  fake().respond("GET", address("C%23"), FakeResponse::text(resultPage(2)));
  ASSERT_TRUE(s->startSearch(std::string("C#")));
  settle();
  EXPECT_EQ(s->searchText(), std::optional<std::string>("C#"));
  EXPECT_EQ(s->results().size(), 2u);
  EXPECT_EQ(s->mCurrentPageURL(), std::optional<std::string>(address("C#")));
  // front() and back() must not be called on an empty vector, so the test stops here if nothing
  // was reported.
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), 1);
  EXPECT_EQ(states.back(), 0);
  EXPECT_FALSE(s->startSearch(std::string("")));
  EXPECT_EQ(s->results().size(), 2u) << "a search that did not start changes nothing";
}

TEST_F(SearchScopeTest, PagesAppendAndANextLinkIsEscapedOnlyOnce) {
  auto s = scope();
  // The first page links a next page written with raw characters; the second an escaped one.
  const std::string raw = "/s?q1=爬山&pn=50";
  const std::string escaped = "/s?q1=%E7%88%AC%E5%B1%B1&pn=100";
  fake().respond("GET", address("%E7%88%AC%E5%B1%B1"), FakeResponse::text(resultPage(50, raw)));
  // Both links are relative and are resolved against the search host. Escaping the second one
  // again would turn %E7 into %25E7 and ask for an address that has no scripted answer.
  fake().respond("GET", "http://search.example.com/s?q1=%E7%88%AC%E5%B1%B1&pn=50",
                 FakeResponse::text(resultPage(3, escaped)));
  fake().respond("GET", "http://search.example.com" + escaped, FakeResponse::text(resultPage(1)));
  ASSERT_TRUE(s->startSearch(std::string("爬山")));
  settle();
  ASSERT_EQ(s->results().size(), 50u);
  ASSERT_TRUE(s->haveNextPage());
  ASSERT_TRUE(s->searchNextPage());
  // Read before settle(), while the second page is still on its way.
  EXPECT_TRUE(s->isNextPage());
  settle();
  EXPECT_EQ(s->results().size(), 53u);
  ASSERT_TRUE(s->searchNextPage());
  settle();
  EXPECT_EQ(s->results().size(), 54u);
  EXPECT_FALSE(s->haveNextPage());
  EXPECT_FALSE(s->searchNextPage());
  EXPECT_EQ(pages, (std::vector<size_t>{50, 3, 1}));
  // Three pages took three requests, so the refused call for a fourth page sent nothing.
  EXPECT_EQ(fake().requestCount(), 3u);

  // A new search starts over.
  fake().respond("GET", address("x"), FakeResponse::failure(Error::withDescription("NSURLErrorDomain", -1004, "断网")));
  ASSERT_TRUE(s->startSearch(std::string("x")));
  // The 54 old results go when the new search starts, not when its answer comes, so they are gone
  // even though this search fails.
  EXPECT_TRUE(s->results().empty());
  settle();
  EXPECT_EQ(states.back(), -1);
}

TEST_F(SearchScopeTest, ScopesComeBackFromTheirFileWithTextAndResults) {
  fake().respond("GET", address("C%23"), FakeResponse::text(resultPage(2, "/s?q1=C%23&pn=50")));
  auto first = scope();
  auto second = SPScope::initWIthFormatURLString("http://search.example.com/s?q1=%@&lm=7", "一周");
  openScreen({first, second});
  ASSERT_TRUE(first->startSearch(std::string("C#")));
  settle();
  screen->saveCacheScopes();
  TearDown();
  context.restart();

  // The new screen opens with no scopes, so the two found after loading can only have come from
  // the file, although `first` and `second` are still alive.
  openScreen({});
  screen->loadCacheScopes();
  ASSERT_EQ(screen->scopes().size(), 2u);
  const SPScopePtr& back = screen->scopes()[0];
  EXPECT_EQ(back->scope(), std::optional<std::string>("全部"));
  EXPECT_EQ(back->searchText(), std::optional<std::string>("C#"));
  ASSERT_EQ(back->results().size(), 2u);
  EXPECT_EQ(back->results()[0]->title, std::optional<std::string>("结果0"));
  // The link to the next page is stored with the results, so paging can go on after a restart.
  EXPECT_TRUE(back->haveNextPage());
  EXPECT_EQ(back->urlEncode(), NSUTF8StringEncoding);
  EXPECT_EQ(screen->scopes()[1]->formatURLStr(), std::optional<std::string>("http://search.example.com/s?q1=%@&lm=7"));
  EXPECT_EQ(screen->scopeButtonTitles(), (std::vector<std::string>{"全部", "一周"}));

  // An unreadable file leaves the scopes alone.
  std::optional<std::string> path = Utility::appCacheFile("scopes");
  ASSERT_TRUE(path);
  TearDown();
  // Written after the screen is closed, so nothing done while closing can replace these two bytes.
  ASSERT_TRUE(FileManager::defaultManager().writeFileAtomically(*path, Data{'x', 'y'}));
  openScreen({});
  screen->loadCacheScopes();
  EXPECT_TRUE(screen->scopes().empty());
}

TEST_F(SearchScopeTest, ASearchStartsOnlyWhenItShould) {
  fake().respond("GET", address("a"), FakeResponse::text(resultPage(3)));
  // This address is never answered, so the search for "slow" is still running when the next calls
  // come.
  fake().respond("GET", address("slow"), FakeResponse::hang());
  auto all = scope();
  openScreen({all});
  EXPECT_EQ(screen->scopeButtonTitles(), std::nullopt) << "one scope: no scope bar";
  ASSERT_TRUE(screen->currentScope());

  // Forcing does not help an empty text.
  EXPECT_FALSE(screen->startSearchMessage("", true));
  EXPECT_TRUE(screen->startSearchMessage("a", false));
  settle();
  ASSERT_EQ(all->results().size(), 3u);
  // The shown results stand unless forced.
  EXPECT_FALSE(screen->startSearchMessage("a", false));
  EXPECT_EQ(searches(), 1u);
  EXPECT_TRUE(screen->startSearchMessage("a", true));
  settle();
  EXPECT_EQ(searches(), 2u);
  EXPECT_EQ(all->results().size(), 3u);

  // While a search runs: the same text goes on, another text replaces it.
  EXPECT_TRUE(screen->startSearchMessage("slow", false));
  // True although no request is sent: the count stays at 3. The result tells that a search for
  // this text is under way, not that a new one went out.
  EXPECT_TRUE(screen->startSearchMessage("slow", false));
  EXPECT_EQ(searches(), 3u);
  EXPECT_TRUE(screen->startSearchMessage("a", false));
  // The hanging request is cancelled before "a" is asked for again, which makes the fourth
  // request.
  EXPECT_EQ(fake().cancelCount(), 1u);
  settle();
  EXPECT_EQ(all->searchText(), std::optional<std::string>("a"));

  // The bar's text is cleaned of line breaks, tabs and the spaces around it.
  screen->mSearchBar()->setText(std::string(" \t a\r\n "));
  EXPECT_EQ(screen->searchText(), "a");
  screen->mSearchBar()->setText(std::string(" \r\n\t "));
  screen->startForcePerformSearch();
  // The four are "a", "a" forced, "slow" and "a" again. A bar with only white space adds none,
  // even when forced.
  EXPECT_EQ(searches(), 4u) << "an empty text starts nothing";
}

}  // namespace
}  // namespace qimu
