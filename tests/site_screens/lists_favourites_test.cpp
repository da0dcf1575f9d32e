// The tab "书签": the history and the favourites listed with their clear row, an entry opened
// in the reader, single entries swiped away, a list cleared after the warning (or kept when
// the answer is "取消"), the history's changes followed, and the stores across a restart.
#include <gtest/gtest.h>

#include "engine/app/settings.h"
#include "engine/store/favories.h"
#include "engine/store/history.h"
#include "lists_site_test_support.h"
#include "site/model/kiv_bbs_item.h"
#include "site_reader/thread_view_controller_iphone.h"
#include "screens/lists/item_cell.h"
#include "site_screens/lists/favor_view_controller_iphone.h"
#include "support/wait_on_main_loop.h"

namespace qimu::lists_test {
namespace {

// Drives the bookmarks screen through its table, its alerts and the main loop, then compares what
// it shows with the history and favourites stores behind it. A test fills a store first, opens the
// screen on channel 0 (history) or 1 (favourites), and acts on rows. A list with entries has one
// row more than its store holds, the clear row at the end, while an empty list has no rows.
// Answers to alerts are scripted on the shared responder before the tap that raises the alert.
class FavouritesTest : public SiteListTest {
 protected:
  // The base fixture builds the context and the sample site first; the alert responder is
  // installed on top of it.
  void SetUp() override {
    SiteListTest::SetUp();
    scope = std::make_unique<ScopedAlertResponder>(user);
  }
  // Reverse order of SetUp: the responder goes while the base fixture's context still exists.
  void TearDown() override {
    scope.reset();
    SiteListTest::TearDown();
  }
  // The id becomes the page name in the address, which is what the tests compare to tell entries
  // apart.
  static BBSItemPtr thread(const std::string& id, const std::string& title) {
    auto item = kivBBSItem::create();
    item->urlString = "http://bbs.example.com/" + id + ".html";
    item->title = title;
    item->author = "山间小路";
    return item;
  }
  // The channel is set before the screen is created, since the screen takes its list from this
  // setting: 0 for the history, 1 for the favourites.
  std::shared_ptr<FavorViewController_iPhone> openBookmarks(long channel) {
    Settings::defaultSetting()->setFavorOption(static_cast<int32_t>(channel));
    auto screen = std::make_shared<FavorViewController_iPhone>("FavorViewController");
    show(screen);
    return screen;
  }
  long rows(FavorViewController& screen) { return screen.tableView()->numberOfRowsInSection(0); }

  std::shared_ptr<ScriptedAlertResponder> user = std::make_shared<ScriptedAlertResponder>();
  std::unique_ptr<ScopedAlertResponder> scope;
};

TEST_F(FavouritesTest, AnEmptyHistoryHasNoRowsAndAnUnknownChannelFallsBackToIt) {
  Settings::defaultSetting()->setFavorOption(5);
  auto screen = std::make_shared<FavorViewController_iPhone>("FavorViewController");
  show(screen);
  // The fallback is written back to the setting itself, so 5 reads as 0 once the screen has been
  // shown.
  EXPECT_EQ(Settings::defaultSetting()->favorOption(), 0);
  EXPECT_EQ(rows(*screen), 0);
}

TEST_F(FavouritesTest, ClearingAsksFirstAndTheSecondAnswerKeepsTheList) {
  History::defaultHistory()->addHistory(thread("10110001", "周末去哪儿爬山？求推荐路线"));
  History::defaultHistory()->addHistory(thread("10110002", "家常红烧肉怎么做才不腻"));
  auto screen = openBookmarks(0);
  // Two entries and the clear row, which is therefore row 2.
  ASSERT_EQ(rows(*screen), 3);
  UITableView& table = *screen->tableView();
  table.layoutIfNeeded();
  auto clear = std::dynamic_pointer_cast<MoreCell>(table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)));
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->textLabel()->text(), "清除历史记录");
  // The clear row is no entry, so it must refuse the swipe that deletes one.
  EXPECT_FALSE(table.swipeToDeleteRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)));

  // The answer is queued before the tap. Index 1 is the second button, "取消", and index 0 used
  // further down is "确认".
  user->tap(1);
  tapRow(table, 2);
  // The warning came and its answer was taken.
  ASSERT_TRUE(waitOnMainLoop(
      [] { return !UIAlertView::shownAlerts().empty() && UIAlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(History::defaultHistory()->list().size(), 2u);
  const auto shown = UIAlertView::shownAlerts();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().title, "警告");
  EXPECT_EQ(shown.back().buttonTitles, (std::vector<std::string>{"确认", "取消"}));
  EXPECT_EQ(shown.back().message,
            "你确定要删除所有历史记录吗？如果只删除部分，请在指定的项目上向右滑动，将显示删除按钮，然后点删除按钮，删除对应的记录！");

  user->tap(0);
  tapRow(table, 2);
  // The first alert already satisfies the earlier wait's condition, so this one waits for the
  // store to empty instead.
  EXPECT_TRUE(waitOnMainLoop([] { return History::defaultHistory()->list().empty(); }));
  EXPECT_EQ(rows(*screen), 0);
}

TEST_F(FavouritesTest, SwipedFavouritesGoOneByOneAndTheLastEmptiesTheStoreAcrossARestart) {
  for (const char* id : {"10110003", "10110004", "10110005"}) Favories::defaultFavories()->addFavor(thread(id, id));
  auto screen = openBookmarks(1);
  UITableView& table = *screen->tableView();
  ASSERT_EQ(rows(*screen), 4);
  table.layoutIfNeeded();
  auto clear = std::dynamic_pointer_cast<MoreCell>(table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0)));
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->textLabel()->text(), "清除所有收藏");

  // The address is copied before the delete, because index 1 names another entry afterwards. This
  // relies on row 1 showing the store's entry 1.
  const std::string middle = *Favories::defaultFavories()->list()[1]->urlString;
  ASSERT_TRUE(table.swipeToDeleteRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
  // The delete is committed by calling the table's delegate method directly, after the swipe has
  // been accepted.
  screen->tableViewCommitEditingStyle(table, UITableViewCellEditingStyle::Delete, NSIndexPath::indexPathForRow(1, 0));
  // The wait's result is not used; the size assertion after it decides.
  waitOnMainLoop([] { return Favories::defaultFavories()->list().size() < 3; });
  ASSERT_EQ(Favories::defaultFavories()->list().size(), 2u);
  for (const BBSItemPtr& left : Favories::defaultFavories()->list()) EXPECT_NE(left->urlString, middle);
  EXPECT_EQ(rows(*screen), 3);

  // The application saves the stores when it leaves the foreground.
  Favories::defaultFavories()->saveFavories();
  // Restarting closes the window and reloads the stores, so the screen has to be opened again
  // before more rows are deleted.
  restart();
  ASSERT_EQ(Favories::defaultFavories()->list().size(), 2u);
  screen = openBookmarks(1);
  // The table is read from the new screen, as the local reference still names the first screen's
  // table.
  screen->tableViewCommitEditingStyle(*screen->tableView(), UITableViewCellEditingStyle::Delete,
                                      NSIndexPath::indexPathForRow(0, 0));
  // Row 0 again, because the remaining entry moved up. With the last entry gone the clear row goes
  // too, so the count falls to 0 and not to 1.
  screen->tableViewCommitEditingStyle(*screen->tableView(), UITableViewCellEditingStyle::Delete,
                                      NSIndexPath::indexPathForRow(0, 0));
  EXPECT_TRUE(Favories::defaultFavories()->list().empty());
  EXPECT_EQ(rows(*screen), 0);
  // No saveFavories call comes between the last delete and this restart, unlike the first one, so
  // the emptied list has to last without it.
  restart();
  EXPECT_TRUE(Favories::defaultFavories()->list().empty());
}

TEST_F(FavouritesTest, AnEntryOpensInTheReaderAndTheReadThreadComesFirstInTheHistory) {
  History::defaultHistory()->addHistory(thread("10110002", "家常红烧肉怎么做才不腻"));
  History::defaultHistory()->addHistory(thread("10110004", "最近在读的一本书"));
  auto screen = openBookmarks(0);
  UITableView& table = *screen->tableView();
  // The newest entry comes first, so the thread added first sits at index 1, which is the row
  // tapped next.
  ASSERT_EQ(History::defaultHistory()->list()[1]->urlString, "http://bbs.example.com/10110002.html");
  tapRow(table, 1);
  std::shared_ptr<ThreadViewController_iPhone> reader;
  // The predicate also stores the reader it finds, so the pointer is ready when the wait ends and
  // stays null if another screen is on top.
  waitOnMainLoop([&] {
    reader = std::dynamic_pointer_cast<ThreadViewController_iPhone>(navigation->topViewController());
    return reader != nullptr;
  });
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->mBBSItem()->urlString, "http://bbs.example.com/10110002.html");
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return reader->loadStatus() >= kThreadLoadDone; }, 20));
  // Reads the store afresh at each call, so the wait below sees the moment the opened thread moves
  // from index 1 to index 0.
  const auto firstInHistory = [] { return History::defaultHistory()->list()[0]->urlString; };
  waitOnMainLoop([&] { return firstInHistory() == "http://bbs.example.com/10110002.html"; });
  EXPECT_EQ(firstInHistory(), "http://bbs.example.com/10110002.html");
  navigation->popViewControllerAnimated(false);
  // The list must have appeared again before its cells are looked at; the layout after it brings
  // them up to date with the new order.
  ASSERT_TRUE(waitOnMainLoop([&] {
    return screen->appearanceState() == UIViewController::AppearanceState::Appeared;
  }));
  table.layoutIfNeeded();
  auto top = std::dynamic_pointer_cast<ItemCell>(table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
  ASSERT_TRUE(top);
  EXPECT_EQ(top->titleLabel()->text(), "家常红烧肉怎么做才不腻");
}

TEST_F(FavouritesTest, TheHistorysChangesReachTheShownList) {
  auto screen = openBookmarks(0);
  EXPECT_EQ(rows(*screen), 0);
  History::defaultHistory()->addHistory(thread("10110006", "老车换新车，大家怎么选"));
  // One entry gives two rows, the entry and the clear row. No main loop turn is run in between, so
  // the shown list must follow the store at once.
  EXPECT_EQ(rows(*screen), 2);
}

}  // namespace
}  // namespace qimu::lists_test
