// The topic list engine: the first page, paging and the merge rules, the load-more row, the
// list cache as a fallback, late answers of a switched list, the sub-board channels, the
// pull to refresh on the clock, the two-column rows (from the cache too) and a tapped row
// reaching the reader.
#include <gtest/gtest.h>

#include "engine/store/history.h"
#include "kit/nl_base_alert.h"
#include "lists_test_support.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/touch_injector.h"
#include "reader/thread_view_controller.h"
#include "screens/lists/double_item_cell.h"
#include "screens/lists/item_cell.h"

namespace qimu::lists_test {
namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ListEngineTest : public ListScreenTest {};

TEST_F(ListEngineTest, FirstPageShowsItsRowsAndALoadMoreRow) {
  script(1, ScriptedListPage({"甲", "乙", "丙"}));
  auto screen = std::make_shared<ScriptedList>();
  show(screen);

  EXPECT_EQ(titles(*screen), (std::vector<std::string>{"甲", "乙", "丙"}));
  EXPECT_FALSE(screen->isLoading());
  // loadingPage names the page to fetch next, so it is already 2 once page 1 has arrived.
  EXPECT_EQ(screen->loadingPage(), 2);
  EXPECT_TRUE(screen->moreMessage());
  // Three threads and the load-more row, which is there because the scripted page has a next link.
  ASSERT_EQ(rowCount(*screen), 4);
  auto first = std::dynamic_pointer_cast<ItemCell>(cellAt(*screen, 0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->titleLabel()->text(), "甲");
  EXPECT_EQ(first->replyLabel()->text(), "3回复");
  EXPECT_TRUE(std::dynamic_pointer_cast<MoreCell>(cellAt(*screen, 3)));
  // The first page is fetched from the network, not from the response cache.
  EXPECT_EQ(listRequests(), (std::vector<std::string>{pageURL(1)}));
}

TEST_F(ListEngineTest, LoadMoreAppendsTheNextPageSkipsRepeatsAndStopsAtTheLastPage) {
  script(1, ScriptedListPage({"甲", "乙"}));
  script(2, ScriptedListPage({"乙", "丙"}));
  script(3, ScriptedListPage({"丁"}, false));
  auto screen = std::make_shared<ScriptedList>();
  // The switches of ScriptedList have to be set before show(), which runs the first load.
  screen->filter = true;
  show(screen);

  tapRow(*screen, 2);  // the load-more row
  // Page 2 repeats 乙; with the filter on, the thread keeps its first place and 丙 alone is
  // appended.
  EXPECT_EQ(titles(*screen), (std::vector<std::string>{"甲", "乙", "丙"}));
  EXPECT_EQ(screen->loadingPage(), 3);
  EXPECT_FALSE(screen->loadingMore());

  // The list has grown to three threads, so the load-more row has moved from row 2 to row 3.
  tapRow(*screen, 3);
  EXPECT_EQ(titles(*screen), (std::vector<std::string>{"甲", "乙", "丙", "丁"}));
  // The last page had no next link: no load-more row.
  EXPECT_FALSE(screen->moreMessage());
  EXPECT_EQ(rowCount(*screen), 4);
  EXPECT_EQ(listRequests().back(), pageURL(3));
}

TEST_F(ListEngineTest, WithoutTheFilterARepeatedThreadIsListedTwice) {
  script(1, ScriptedListPage({"甲", "乙"}));
  script(2, ScriptedListPage({"乙"}));
  auto screen = std::make_shared<ScriptedList>();
  show(screen);
  tapRow(*screen, 2);
  // The same overlap of two pages as in the filter test, but ScriptedList leaves the filter off by
  // default, so both copies stay.
  EXPECT_EQ(titles(*screen), (std::vector<std::string>{"甲", "乙", "乙"}));
}

TEST_F(ListEngineTest, AnEmptyNextPageKeepsTheListAndTheLoadingPage) {
  script(1, ScriptedListPage({"甲"}));
  script(2, ScriptedListPage(std::vector<std::string>{}));
  auto screen = std::make_shared<ScriptedList>();
  show(screen);
  // Drops whatever the first load reported, so the check below sees the messages of the next page
  // alone.
  messages->clear();
  tapRow(*screen, 1);
  EXPECT_EQ(titles(*screen), (std::vector<std::string>{"甲"}));
  // The number stays at 2, so a further tap on the load-more row would ask for the same page
  // again.
  EXPECT_EQ(screen->loadingPage(), 2);
  EXPECT_EQ(*messages, (std::vector<std::string>{"无更新数据"}));
}

TEST_F(ListEngineTest, PinnedItemsAreCollectedApartAndNotShown) {
  ScriptedListPage withPinned({"甲"});
  withPinned.pinned = {"置顶"};
  script(1, withPinned);
  auto screen = std::make_shared<ScriptedList>();
  show(screen);
  ASSERT_TRUE(screen->topItems());
  ASSERT_EQ(screen->topItems()->size(), 1u);
  EXPECT_EQ(titles(*screen), (std::vector<std::string>{"甲"}));
  // The pinned thread must not bring a section of its own either.
  EXPECT_EQ(table(*screen).numberOfSections(), 1);
}

TEST_F(ListEngineTest, AFailedFirstLoadFallsBackToTheCachedFirstPage) {
  script(1, ScriptedListPage({"甲", "乙"}));
  {
    // This first screen exists to write the cache. Its title matters, because the cache key is
    // made from it: 某版 gives "_topic_cache_key_某版_", and the second screen finds the entry by
    // having the same title.
    auto earlier = std::make_shared<ScriptedList>();
    earlier->cache = true;
    earlier->setTitle(std::string("某版"));
    show(earlier);
    ASSERT_EQ(titles(*earlier), (std::vector<std::string>{"甲", "乙"}));
  }
  EXPECT_TRUE(UserDefaults::standard().dataForKey("_topic_cache_key_某版_"));

  // The fake transport answers "fail" with a connection error; an address without a body would get
  // a 404 instead.
  bodies[pageURL(1)] = "fail";
  auto screen = std::make_shared<ScriptedList>();
  screen->cache = true;
  screen->setTitle(std::string("某版"));
  show(screen);
  EXPECT_EQ(titles(*screen), (std::vector<std::string>{"甲", "乙"}));
  EXPECT_FALSE(screen->isLoading());
  ASSERT_TRUE(NLBaseAlert::currentTip());
  std::vector<std::string> tip;
  // Comparing all label texts of the tip shows that it holds this one sentence and nothing more.
  collectLabelTexts(*NLBaseAlert::currentTip(), tip);
  EXPECT_EQ(tip, (std::vector<std::string>{"刷新失败，请检查网络或下拉再次刷新。"}));
}

TEST_F(ListEngineTest, AFailedFirstLoadWithoutACacheLeavesTheListEmpty) {
  bodies[pageURL(1)] = "fail";
  auto screen = std::make_shared<ScriptedList>();
  screen->cache = true;
  // No other test here stores a list under this title, so the lookup finds nothing.
  screen->setTitle(std::string("无缓存"));
  show(screen);
  EXPECT_TRUE(titles(*screen).empty());
  // With nothing loaded there is no load-more row either.
  EXPECT_EQ(rowCount(*screen), 0);
}

TEST_F(ListEngineTest, AnEmptyFirstPageSaysSoAndShowsTheCache) {
  script(1, ScriptedListPage({"甲"}));
  {
    auto earlier = std::make_shared<ScriptedList>();
    earlier->cache = true;
    earlier->setTitle(std::string("版"));
    show(earlier);
  }
  // The request succeeds this time and the page parses, but it has no rows; that is a different
  // path from a failed load, and it reports a message of its own.
  script(1, ScriptedListPage(std::vector<std::string>{}));
  auto screen = std::make_shared<ScriptedList>();
  screen->cache = true;
  screen->setTitle(std::string("版"));
  // Cleared after the earlier screen's load and before this one's, so one message is expected.
  messages->clear();
  show(screen);
  EXPECT_EQ(*messages, (std::vector<std::string>{"无更新数据"}));
  EXPECT_EQ(titles(*screen), (std::vector<std::string>{"甲"}));
}

TEST_F(ListEngineTest, AnUnreadableCacheIsIgnored) {
  // Two bytes that are no stored list, under the key this screen's title produces. Reading them
  // must fail quietly and leave the list empty.
  UserDefaults::standard().setObject(Value(Data{'x', 'y'}), "_topic_cache_key_坏_");
  bodies[pageURL(1)] = "fail";
  auto screen = std::make_shared<ScriptedList>();
  screen->cache = true;
  screen->setTitle(std::string("坏"));
  show(screen);
  EXPECT_TRUE(titles(*screen).empty());
}

TEST_F(ListEngineTest, ALateAnswerOfASwitchedListIsIgnored) {
  ScriptedListPage withSubBoard({"旧"});
  withSubBoard.subBoards = {{"子版", pageURL(7)}};
  script(1, withSubBoard);
  script(7, ScriptedListPage({"新一", "新二"}));
  auto screen = std::make_shared<ScriptedList>();
  show(screen);
  ASSERT_EQ(screen->getSectionArray(), (Array{Value("子版")}));

  // A slow next page is on its way when the channel switch starts another list.
  script(2, ScriptedListPage({"旧二"}));
  // The answer to page 2 is held back for 5 seconds of the manual clock, which leaves time to
  // switch lists while it is under way.
  delays[pageURL(2)] = 5;
  // Row 1 is the load-more row. The short settle of 0.2 seconds sends the request but ends long
  // before its answer.
  table(*screen).selectRowByUser(NSIndexPath::indexPathForRow(1, 0));
  settle(0.2);
  ASSERT_TRUE(screen->isNextPageRequest());
  ChannelView strip;
  // Channel 0 is the one sub-board, whose link is page 7.
  screen->didSelecteChannel(strip, 0);
  // The old rows go at once, before the new list has answered.
  EXPECT_TRUE(screen->itemsNativeDataSource().empty());
  // Eight seconds run past the delay of 5, so the old answer does arrive; were it accepted, 旧二
  // would turn up among the titles below.
  settle(8);
  EXPECT_EQ(screen->topicURL(), pageURL(7));
  EXPECT_EQ(titles(*screen), (std::vector<std::string>{"新一", "新二"}));
}

TEST_F(ListEngineTest, PullingTheListDownFetchesTheFirstPageAgain) {
  script(1, ScriptedListPage({"甲"}));
  auto screen = std::make_shared<ScriptedList>();
  show(screen);
  script(1, ScriptedListPage({"新", "甲"}));
  // Counted before the drag, so that the pull can be shown to send exactly one request.
  const size_t before = listRequests().size();
  UIWindow* shown = window.get();
  // Touches are given in window coordinates, so the point in the table is converted first.
  const CGPoint top = screen->tableView()->convertPointToView(CGPointMake(160, 100), shown);
  // The finger moves 160 points down in 0.4 seconds, starting at the top of the list, where a
  // downward drag pulls the content beyond its edge.
  TouchInjector::drag(shown, {top, CGPointMake(top.x, top.y + 60), CGPointMake(top.x, top.y + 160)}, 0.4);
  settle(1.5);
  EXPECT_EQ(listRequests().size(), before + 1);
  EXPECT_EQ(titles(*screen), (std::vector<std::string>{"新", "甲"}));
  EXPECT_FALSE(screen->isLoading());
}

TEST_F(ListEngineTest, TwoColumnRowsPairThreadsAndKeepBareThreadsWide) {
  auto screen = std::make_shared<ScriptedList>();
  screen->doubleRows = true;
  script(1, ScriptedListPage({"一", "二", "三"}));
  show(screen);
  ASSERT_TRUE(screen->cellArray());
  // Three threads make two rows, [一, 二] and [三]; the odd one stays alone in an array of one.
  ASSERT_EQ(screen->cellArray()->size(), 2u);
  EXPECT_EQ((*screen->cellArray())[0].array()->size(), 2u);
  EXPECT_EQ((*screen->cellArray())[1].array()->size(), 1u);

  // A thread with no description, no date and no count stands alone.
  auto bare = BBSItem::create();
  bare->title = "宽";
  // Put straight into the items, past the parser, so the rows have to be rebuilt by calling
  // setupDoubleItem.
  screen->items()->insert(screen->items()->begin(), bare);
  screen->setupDoubleItem();
  ASSERT_EQ(screen->cellArray()->size(), 3u);
  // A thread standing alone is stored as the item itself, not as an array of one. The rows are now
  // 宽, [一, 二] and [三].
  EXPECT_EQ((*screen->cellArray())[0].objectAs<BBSItem>(), bare);
  EXPECT_EQ((*screen->cellArray())[2].array()->size(), 1u);
}

TEST_F(ListEngineTest, TheCacheFillsAnEmptyTwoColumnListInPairs) {
  ScriptedListPage first({"一", "二", "三"});
  first.subBoards = {{"子版", pageURL(7)}};
  script(1, first);
  // Each call makes a new screen with the same title, so all of them share one cache entry. Ads
  // are off to keep placeholders out of the row count.
  const auto twoColumns = [] {
    auto screen = std::make_shared<ScriptedList>();
    screen->cache = true;
    screen->doubleRows = true;
    screen->ads = false;
    screen->setTitle(std::string("双栏"));
    return screen;
  };
  show(twoColumns());
  const auto expectPairs = [&](ScriptedList& screen) {
    ASSERT_EQ(titles(screen), (std::vector<std::string>{"一", "二", "三"}));
    // Three threads in pairs are two rows, so no load-more row follows a list filled from the
    // cache.
    ASSERT_EQ(rowCount(screen), 2);
    auto pair = std::dynamic_pointer_cast<DoubleItemCell>(cellAt(screen, 0));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->leftTitle()->text(), "一");
    EXPECT_EQ(pair->rightTitle()->text(), "二");
    EXPECT_TRUE(std::dynamic_pointer_cast<DoubleItemCell>(cellAt(screen, 1)));
  };

  // A failed first load.
  bodies[pageURL(1)] = "fail";
  auto screen = twoColumns();
  show(screen);
  // A failed ASSERT inside the lambda leaves the lambda alone; this wrapper makes it end the test
  // as well.
  ASSERT_NO_FATAL_FAILURE(expectPairs(*screen));

  // A failed channel switch empties the list, and the cache fills it again.
  script(1, first);
  // Page 1 has to answer again, because the sub-board comes from its parsed page and the switch
  // needs one.
  screen = twoColumns();
  show(screen);
  ASSERT_EQ(screen->getSectionArray(), (Array{Value("子版")}));
  bodies[pageURL(7)] = "fail";
  ChannelView strip;
  screen->didSelecteChannel(strip, 0);
  settle();
  // The address stays that of the sub-board although its load failed; the rows come from the
  // cache, which is found by the title.
  EXPECT_EQ(screen->topicURL(), pageURL(7));
  ASSERT_NO_FATAL_FAILURE(expectPairs(*screen));
}

TEST_F(ListEngineTest, ATappedRowOpensTheReaderWithItsThreadAndTheRowTurnsRead) {
  script(1, ScriptedListPage({"甲", "乙"}));
  auto screen = std::make_shared<ScriptedList>();
  show(screen);
  tapRow(*screen, 1);
  auto reader = std::dynamic_pointer_cast<ThreadViewController>(navigation->topViewController());
  ASSERT_TRUE(reader);
  // Compared by address, which is made from the title, so a reader opened with the neighbouring
  // row's thread would be noticed.
  EXPECT_EQ(reader->mBBSItem()->urlString, threadURL("乙"));
  EXPECT_EQ(reader->nibName(), "ThreadViewController");

  // Popped without animation, so one settle is enough to have the list on top again.
  navigation->popViewControllerAnimated(false);
  settle();
  EXPECT_EQ(navigation->topViewController(), screen);
}

}  // namespace
}  // namespace qimu::lists_test
