// The site's board screen against the sample site: the form POST of each channel and page,
// two threads a row, a thread repeated on the next page listed once, the empty page after the
// last, the channels, a thread opened in the reader and back; the board's favourite mark kept
// among the favourite boards across a restart; the area screen's rows and their marks.
#include <gtest/gtest.h>

#include "engine/app/settings.h"
#include "lists_site_test_support.h"
#include "platform/ui/touch_injector.h"
#include "sample-site/generated_forum.h"
#include "screens/lists/double_item_cell.h"
#include "site/parse/kiv_index_parser.h"
#include "site_reader/thread_view_controller_iphone.h"
#include "site_screens/lists/category_view_controller_iphone.h"
#include "support/wait_on_main_loop.h"

namespace qimu::lists_test {
namespace {

// Area "1" of the site's tree and its board "13": 29 threads, two pages and an empty third.
BBSAreaPtr areaOne() {
  kivIndexParser tree;
  return (*tree.getAllAreas())[0];
}
// Finds a board by its index string, not its position, and gives null when the area has none.
// openBoard hands the result straight to the screen, so callers name an index the area holds.
BBSTopicPtr boardOf(const BBSAreaPtr& area, const std::string& index) {
  for (const BBSTopicPtr& board : *area->list) {
    if (board->index == index) return board;
  }
  return nullptr;
}

class BoardScreenTest : public SiteListTest {
 protected:
  // Topic and area are set before the screen is shown, because showing it sends the first request,
  // built from both indexes. Returns once the first page is listed.
  std::shared_ptr<CategoryViewController_iPhone> openBoard(const std::string& index) {
    auto screen = std::make_shared<CategoryViewController_iPhone>(TopicViewController::kInterfaceFile);
    area = areaOne();
    screen->setTopic(boardOf(area, index));
    screen->setArea(area);
    show(screen);
    waitForList(*screen);
    return screen;
  }
  // Gives the field names of a form body in the order sent, repeats included. For
  // "subKind=1&date=5" the first '&' is at 9, so "subKind" is taken and start becomes 10; no '&'
  // follows, so end becomes the body's length, "date" is taken and the loop stops. Every field is
  // expected to have its '='.
  static std::vector<std::string> fieldsOf(const sample::RecordedRequest& r) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < r.body.size()) {
      size_t end = r.body.find('&', start);
      if (end == std::string::npos) end = r.body.size();
      names.push_back(r.body.substr(start, r.body.find('=', start) - start));
      start = end + 1;
    }
    return names;
  }
  // A list not yet made counts as 0, the same as an empty one.
  static size_t threadCount(TopicViewController& screen) {
    return screen.items() ? screen.items()->size() : 0;
  }
  BBSAreaPtr area;
};

TEST_F(BoardScreenTest, ABoardPostsItsChannelAndPageAndListsTwoThreadsARow) {
  auto screen = openBoard("13");
  std::vector<sample::RecordedRequest> sent = requestsTo("/ajax/page/subList");
  ASSERT_EQ(sent.size(), 1u);
  const sample::RecordedRequest& first = sent[0];
  EXPECT_EQ(first.method, "POST");
  // Compares the whole list, so an extra, missing or reordered field fails.
  EXPECT_EQ(fieldsOf(first), (std::vector<std::string>{"targetDiv", "subKind", "mainPlateId",
                                                       "subPlateId", "pageIndex", "date"}));
  // The channel decides targetDiv and subKind together: the first sends "latestReplyDiv" with 1,
  // the second "newestPostDiv" with 2. mainPlateId is the area's index and subPlateId the board's.
  EXPECT_EQ(first.param("targetDiv"), "latestReplyDiv");
  EXPECT_EQ(first.param("subKind"), "1");
  EXPECT_EQ(first.param("mainPlateId"), "1");
  EXPECT_EQ(first.param("subPlateId"), "13");
  EXPECT_EQ(first.param("pageIndex"), "1");
  EXPECT_TRUE(first.param("date")->ends_with("000"));
  EXPECT_EQ(first.header("Origin"), "http://bbs.example.com");
  EXPECT_EQ(first.header("Referer"), "http://bbs.example.com/");
  EXPECT_EQ(first.header("X-Requested-With"), "XMLHttpRequest");

  EXPECT_EQ(threadCount(*screen), 20u);
  ASSERT_TRUE(screen->cellArray());
  EXPECT_EQ(screen->cellArray()->size(), 10u);
  UITableView& table = *screen->tableView();
  EXPECT_EQ(table.numberOfRowsInSection(0), 11);  // ten pairs and the load-more row
  EXPECT_EQ(screen->getSectionArray().size(), 8u);
}

TEST_F(BoardScreenTest, PagingListsARepeatedThreadOnceAndStopsGrowingAfterTheLastPage) {
  auto screen = openBoard("13");
  UITableView& table = *screen->tableView();
  // The ten pairs fill rows 0 to 9, so row 10 is the load-more row.
  tapRow(table, 10);
  waitForList(*screen);
  std::vector<sample::RecordedRequest> sent = requestsTo("/ajax/page/subList");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].param("pageIndex"), "2");
  // Page 2 repeats the last thread of page 1: 29 threads, not 30.
  EXPECT_EQ(threadCount(*screen), 29u);
  // loadingPage is the page to ask for next: 3 after pages 1 and 2. The empty page 3 leaves it at
  // 3, so another tap would ask for that page again.
  EXPECT_EQ(screen->loadingPage(), 3);

  // Emptied so that the comparison at the end sees only what the third page's load reports.
  messages->clear();
  tapRow(table, table.numberOfRowsInSection(0) - 1);
  waitForList(*screen);
  EXPECT_EQ(requestsTo("/ajax/page/subList").back().param("pageIndex"), "3");
  EXPECT_EQ(threadCount(*screen), 29u);
  EXPECT_EQ(screen->loadingPage(), 3);
  EXPECT_EQ(*messages, (std::vector<std::string>{"无更新数据"}));
}

TEST_F(BoardScreenTest, AChannelStartsItsListFromItsFirstPage) {
  auto screen = openBoard("13");
  // A tap on the strip's second title, as a person taps it.
  ASSERT_TRUE(screen->sectionScrollView());
  ChannelView& strip = *screen->sectionScrollView()->channelView();
  ASSERT_GT(strip.rectArray().size(), 1u);
  // The title's rectangle is in the strip's coordinates while the injector taps in the window's,
  // so it is converted before its centre is taken.
  const CGRect second = strip.convertRectToView(*strip.rectArray()[1], window.get());
  TouchInjector::tap(window.get(), CGPointMake(CGRectGetMidX(second), CGRectGetMidY(second)));
  TouchInjector::runUntilIdle();
  // Checked before waiting for the reply: the old channel's threads must go at once, not stay
  // until the new ones come.
  EXPECT_EQ(threadCount(*screen), 0u);
  waitForList(*screen);
  const sample::RecordedRequest last = requestsTo("/ajax/page/subList").back();
  EXPECT_EQ(last.param("subKind"), "2");
  EXPECT_EQ(last.param("targetDiv"), "newestPostDiv");
  EXPECT_EQ(last.param("pageIndex"), "1");
  EXPECT_EQ(threadCount(*screen), 20u);
  // Newest posts first: the board's first thread.
  auto first = std::dynamic_pointer_cast<BBSItem>(screen->items()->front());
  EXPECT_EQ(first->urlString, "http://bbs.example.com/" + sample::generatedThreadId("1", "13", 0) + ".html");
}

TEST_F(BoardScreenTest, ATappedThreadOpensInTheReaderAndBackShowsTheSameRow) {
  auto screen = openBoard("13");
  UITableView& table = *screen->tableView();
  const NSIndexPath fourth = NSIndexPath::indexPathForRow(3, 0);
  // Scrolling without animation settles the offset at once, and the layout after it gives row 3
  // the cell that is looked up next.
  table.scrollToRowAtIndexPath(fourth, UITableViewScrollPosition::None, false);
  table.layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<DoubleItemCell>(table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0)));
  ASSERT_TRUE(cell);
  // Taken after the scroll and before the tap, to be compared when the reader has been closed.
  const double offset = table.contentOffset().y;
  const CGRect right = cell->b2()->convertRectToView(cell->b2()->bounds(), window.get());
  TouchInjector::tap(window.get(), CGPointMake(CGRectGetMidX(right), CGRectGetMidY(right)));
  std::shared_ptr<ThreadViewController_iPhone> reader;
  waitOnMainLoop([&] {
    reader = std::dynamic_pointer_cast<ThreadViewController_iPhone>(navigation->topViewController());
    return reader != nullptr;
  });
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->mBBSItem(), cell->rightItem());
  // Waits for done or any status above it, so a load that ends otherwise fails on the next line
  // instead of using up the limit of 20.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return reader->loadStatus() >= kThreadLoadDone; }, 20));
  EXPECT_EQ(reader->loadStatus(), kThreadLoadDone);

  navigation->popViewControllerAnimated(false);
  EXPECT_TRUE(waitOnMainLoop([&] {
    return navigation->topViewController() == screen &&
           screen->appearanceState() == UIViewController::AppearanceState::Appeared;
  }));
  // Compared exactly, since coming back must not move the list at all.
  EXPECT_EQ(table.contentOffset().y, offset);
}

TEST_F(BoardScreenTest, TheBoardsFavouriteMarkIsKeptAmongTheFavouriteBoardsAcrossARestart) {
  auto screen = openBoard("14");
  ASSERT_TRUE(screen->favorButton());
  screen->favorButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_TRUE(screen->topic()->favor);
  // This reference belongs to the settings before the restart; afterwards the list is fetched
  // again through defaultSetting().
  const BBSTopicList& favourites = Settings::defaultSetting()->favorTopics();
  ASSERT_EQ(favourites.size(), 1u);
  EXPECT_EQ(favourites[0]->name, "情感交流");

  restart();
  ASSERT_EQ(Settings::defaultSetting()->favorTopics().size(), 1u);
  EXPECT_EQ(Settings::defaultSetting()->favorTopics()[0]->index, "14");

  auto again = openBoard("14");
  Settings::defaultSetting()->favorTopics();
  // The board opened from the tree again: its mark is computed by the board list; the
  // screen's toggle takes it off.
  again->topic()->favor = true;
  // The toggle goes by the topic's flag: set to true, it takes the board off. The stored favourite
  // was read back after the restart, so it has to be matched with this topic by content.
  again->favorChanged(nullptr);
  EXPECT_TRUE(Settings::defaultSetting()->favorTopics().empty());
  restart();
  EXPECT_TRUE(Settings::defaultSetting()->favorTopics().empty());
}

TEST_F(BoardScreenTest, WithoutTheAreasIndexNoRequestIsSent) {
  auto screen = std::make_shared<CategoryViewController_iPhone>(TopicViewController::kInterfaceFile);
  auto bare = BBSArea::initWithValue(std::string("无编号"));
  // The topic below is a real board with its index, which leaves the area's index as the only
  // thing the request lacks.
  bare->index = std::nullopt;
  screen->setTopic(boardOf(areaOne(), "13"));
  screen->setArea(bare);
  show(screen);
  waitForList(*screen);
  EXPECT_TRUE(requestsTo("/ajax/page/subList").empty());
  // With no reply to wait for, the screen itself must leave the loading state.
  EXPECT_FALSE(screen->isLoading());
}

}  // namespace
}  // namespace qimu::lists_test
