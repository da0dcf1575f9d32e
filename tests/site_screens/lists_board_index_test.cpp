// The board index, the tab "版块": its channels by login, the tree's groups folding and
// unfolding, the favourite marks, the favourite boards and the user's unions, and the screens
// a row opens.
#include <gtest/gtest.h>

#include "engine/app/settings.h"
#include "kit/custom_header.h"
#include "lists_site_test_support.h"
#include "screens/lists/topic_cell.h"
#include "site_screens/lists/category_view_controller_iphone.h"
#include "site_screens/lists/list_view_controller_iphone.h"
#include "site_screens/lists/union_category_view_controller_iphone.h"
#include "support/wait_on_main_loop.h"

namespace qimu::lists_test {
namespace {

// Holds the tests of the board index. A test opens the screen through openIndex and then calls the
// handlers a tap would reach (headerTap, didSelecteChannel, the accessory callback), checking the
// table and the shared settings after each step.
class BoardIndexTest : public SiteListTest {
 protected:
  // Shows a new index and turns the main run loop until its load ends, with a limit of 5. Login
  // and filter option must be set before this call, because the strip and the starting channel are
  // settled while the screen opens.
  std::shared_ptr<ListViewController_iPhone> openIndex() {
    auto screen = std::make_shared<ListViewController_iPhone>("ListViewController");
    show(screen);
    RunLoop::main().runUntil([&] { return !screen->isLoading(); }, 5);
    return screen;
  }
  static std::vector<std::string> stripTitles(ListViewController& screen) {
    std::vector<std::string> titles;
    for (const Value& item : screen.topSectionScrollViewItems()) titles.push_back(item.stringValue());
    return titles;
  }
};

TEST_F(BoardIndexTest, LoggedOutTheStripHasTwoChannelsAndAStoredUnionsChannelFallsBack) {
  // Channel indexes count from 0, so 2 is the unions channel of the three-title strip. Logged out,
  // the strip ends at index 1; the stored 2 points past it, and opening the screen must write 0
  // back.
  Settings::defaultSetting()->setFilterOption(2);
  auto screen = openIndex();
  EXPECT_EQ(stripTitles(*screen), (std::vector<std::string>{"所有版块", "我的收藏"}));
  EXPECT_EQ(Settings::defaultSetting()->filterOption(), 0);
  // The tree is built without a request: eleven groups, folded.
  UITableView& table = *screen->tableView();
  EXPECT_EQ(table.numberOfSections(), 11);
  EXPECT_EQ(table.numberOfRowsInSection(0), 0);
}

TEST_F(BoardIndexTest, FoldingAGroupRemovesItsRowsAndUnfoldingBringsThemBackInOrder) {
  auto screen = openIndex();
  UITableView& table = *screen->tableView();
  table.layoutIfNeeded();
  auto header = std::dynamic_pointer_cast<CustomHeader>(table.headerViewForSection(0));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->title(), "大杂烩");
  // The same header is tapped twice in this test, and each tap flips its group: 0 rows become 7,
  // then 0 again.
  screen->headerTap(*header);
  EXPECT_EQ(table.numberOfRowsInSection(0), 7);
  std::shared_ptr<TopicCell> second;
  // A row has a cell only once the table has laid it out, so layout is repeated until row 1 yields
  // one. The assertion on the cell below catches a wait that ran out.
  waitOnMainLoop([&] {
    table.layoutIfNeeded();
    second = std::dynamic_pointer_cast<TopicCell>(table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    return second != nullptr;
  });
  ASSERT_TRUE(second);
  EXPECT_EQ(second->titleLabel()->text(), "五花八门");
  screen->headerTap(*header);
  EXPECT_EQ(table.numberOfRowsInSection(0), 0);
}

TEST_F(BoardIndexTest, ARowsMarkMakesAFavouriteAndTheFavouritesChannelDropsItAtOnce) {
  auto screen = openIndex();
  UITableView& table = *screen->tableView();
  auto header = std::dynamic_pointer_cast<CustomHeader>(table.headerViewForSection(0));
  // Groups start folded, so row 2 does not exist until this tap unfolds the group.
  screen->headerTap(*header);
  // The mark is tapped on the row shown.
  ASSERT_TRUE(waitOnMainLoop([&] {
    table.layoutIfNeeded();
    return table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)) != nullptr;
  }));
  screen->tableViewAccessoryButtonTappedForRowWithIndexPath(table, NSIndexPath::indexPathForRow(2, 0));
  ASSERT_EQ(Settings::defaultSetting()->favorTopics().size(), 1u);
  EXPECT_EQ(Settings::defaultSetting()->favorTopics()[0]->name, "社会杂谈");

  ChannelView strip;
  // Index 1 is "我的收藏". The tree's eleven sections give way to a single section holding the one
  // favourite.
  screen->didSelecteChannel(strip, 1);
  EXPECT_EQ(table.numberOfSections(), 1);
  ASSERT_EQ(table.numberOfRowsInSection(0), 1);
  screen->tableViewAccessoryButtonTappedForRowWithIndexPath(table, NSIndexPath::indexPathForRow(0, 0));
  EXPECT_EQ(table.numberOfRowsInSection(0), 0);
  // The row has already gone from the table; the restart shows that the removal was stored too.
  restart();
  EXPECT_TRUE(Settings::defaultSetting()->favorTopics().empty());
}

TEST_F(BoardIndexTest, AFavouriteBoardOpensWithItsGroupAndOneOutsideTheTreeDoesNot) {
  auto screen = openIndex();
  // This is a reference to the settings' own list, so the boards pushed below are in place before
  // the channel is opened.
  BBSTopicList& favourites = Settings::defaultSetting()->favorTopics();
  auto tree = Settings::defaultSetting()->bbsArray();
  // Position 1 of the tree is the group with index "2", which the opened screen must report as its
  // area even though the favourite is only a copy of the board.
  favourites.push_back((*(*tree)[1]->list)[1]->copy());
  favourites.push_back(BBSTopic::initWithValue(std::string("别处"), std::string("http://x/"), std::string("99")));
  ChannelView strip;
  screen->didSelecteChannel(strip, 1);
  UITableView& table = *screen->tableView();
  // The row that opens nothing is tapped first: once row 0 has pushed its board, the index is no
  // longer the top screen.
  tapRow(table, 1);
  EXPECT_EQ(navigation->topViewController(), screen);
  tapRow(table, 0);
  auto board = std::dynamic_pointer_cast<CategoryViewController_iPhone>(navigation->topViewController());
  ASSERT_TRUE(board);
  EXPECT_EQ(board->topic()->name, "八卦爆料");
  EXPECT_EQ(board->area()->index, "2");
}

TEST_F(BoardIndexTest, LoggedInTheUnionsChannelListsTheMembersUnionsAndOpensAUnionScreen) {
  logIn();
  auto screen = openIndex();
  EXPECT_EQ(stripTitles(*screen), (std::vector<std::string>{"所有版块", "我的收藏", "我的联盟"}));
  // The unions arrive some time after login, so the channel is chosen only when the list has
  // something to show.
  ASSERT_TRUE(RunLoop::main().runUntil(
      [] { return !BBSLoginCenter::loginCenter()->currentSiteUser()->userUnions().empty(); }, 10));
  ChannelView strip;
  screen->didSelecteChannel(strip, 2);
  UITableView& table = *screen->tableView();
  ASSERT_EQ(table.numberOfRowsInSection(0), 1);
  tapRow(table, 0);
  auto unionScreen = std::dynamic_pointer_cast<UnionCategoryViewController_iPhone>(navigation->topViewController());
  ASSERT_TRUE(unionScreen);
  EXPECT_EQ(unionScreen->topic()->name, "驴友联盟");
  EXPECT_EQ(unionScreen->area()->name, "联盟");
  // A board of the tree comes with its group's index, such as "2"; a union's area carries the
  // literal text "unionId" instead.
  EXPECT_EQ(unionScreen->area()->index, "unionId");
  waitForList(*unionScreen);
}

TEST_F(BoardIndexTest, TheStoredUnionsChannelShowsTheUnionsAfterARestartMarkedByTheFavourites) {
  logIn();
  ASSERT_TRUE(RunLoop::main().runUntil(
      [] { return !BBSLoginCenter::loginCenter()->currentSiteUser()->userUnions().empty(); }, 10));
  {
    auto earlier = openIndex();
    ChannelView strip;
    earlier->didSelecteChannel(strip, 2);
    // Saves the chosen channel, 2, so that the index opened after the restart starts on it.
    Settings::defaultSetting()->saveSetting();
  }
  restart();
  // The login must survive as well, since a logged-out index would drop the stored 2 and fall back
  // to 0.
  ASSERT_TRUE(BBSLoginCenter::loginCenter()->isLogined());
  auto screen = openIndex();
  EXPECT_EQ(Settings::defaultSetting()->filterOption(), 2);
  UITableView& table = *screen->tableView();
  ASSERT_EQ(table.numberOfRowsInSection(0), 1);
  // Lays out and looks the cell up again on every call, so a row rebuilt after a tap is read as it
  // now stands. Gives null when the row has no cell, hence the assertion before its first use.
  const auto shownUnion = [&] {
    table.layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<TopicCell>(table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    return cell ? cell->item() : nullptr;
  };
  ASSERT_TRUE(shownUnion());
  EXPECT_EQ(shownUnion()->name, "驴友联盟");
  // No favourite board yet: the mark is empty, and a tap on it makes the union one.
  EXPECT_FALSE(shownUnion()->favor);
  screen->tableViewAccessoryButtonTappedForRowWithIndexPath(table, NSIndexPath::indexPathForRow(0, 0));
  ASSERT_EQ(Settings::defaultSetting()->favorTopics().size(), 1u);
  EXPECT_EQ(Settings::defaultSetting()->favorTopics()[0]->name, "驴友联盟");
  EXPECT_TRUE(shownUnion()->favor);
  // Shown again, the list still says so.
  screen->did_viewWillAppear();
  EXPECT_TRUE(shownUnion()->favor);
}

}  // namespace
}  // namespace qimu::lists_test
