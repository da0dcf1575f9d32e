// Unions against the sample site: the ranking's pages, rows and marks, a union's newest and
// digest threads, and a member's favourite, join and leave through the action sheet.
#include <gtest/gtest.h>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "lists_site_test_support.h"
#include "screens/lists/topic_cell.h"
#include "platform/foundation/percent_escape.h"
#include "site/model/kiv_union_bbs_topic.h"
#include "site_screens/editors/bbs_select_controller.h"
#include "site_screens/editors/post_new_thread_view_controller.h"
#include "site_screens/lists/kiv_union_item_cell.h"
#include "site_screens/lists/list_view_controller_iphone.h"
#include "site_screens/lists/union_area_topic_view_controller.h"
#include "site_screens/lists/union_category_view_controller_iphone.h"

namespace qimu::lists_test {
namespace {

// Runs the union screens against the sample site, from the ranking to a union's threads, and
// follows the favourite mark and the membership into the board list and the new-topic composer.
// The helpers open a screen and wait for its load, so a test starts from a settled list. Ranking
// rows count from 0, so row 0 is union 301, row 1 is 302 and row 2 is 303. Choices on action
// sheets are scripted on the shared responder before the sheet is raised. Tests about membership
// log in and wait for the member's unions before opening any screen.
class UnionsTest : public SiteListTest {
 protected:
  // The responder is installed after the base fixture has set up the context, and TearDown removes
  // it first.
  void SetUp() override {
    SiteListTest::SetUp();
    scope = std::make_unique<ScopedAlertResponder>(user);
  }
  void TearDown() override {
    scope.reset();
    SiteListTest::TearDown();
  }
  // Returns with the first page already loaded, so callers can index the items and rows directly.
  std::shared_ptr<UnionAreaTopicViewController> openRanking() {
    auto screen = std::make_shared<UnionAreaTopicViewController>(TopicViewController::kInterfaceFile);
    show(screen);
    waitForList(*screen);
    return screen;
  }
  // Taps a row of the ranking and takes whatever union screen is then on top. If the tap pushed
  // none the result is null, which callers must assert before use. The ranking has to be the top
  // screen when this is called, otherwise an older union screen could be picked up.
  std::shared_ptr<UnionCategoryViewController_iPhone> openUnion(UnionAreaTopicViewController& ranking,
                                                                long row) {
    tapRow(*ranking.tableView(), row);
    auto screen = std::dynamic_pointer_cast<UnionCategoryViewController_iPhone>(navigation->topViewController());
    if (screen) waitForList(*screen);
    return screen;
  }
  static std::vector<std::string> unionNames(TopicViewController& screen) {
    std::vector<std::string> names;
    for (const ObjectPtr& row : *screen.items()) {
      names.push_back(std::dynamic_pointer_cast<BBSTopic>(row)->name.value_or(""));
    }
    return names;
  }

  // The rows the board list shows in a channel: each board's name, with "*" for a star on.
  std::vector<std::string> boardRows(ListViewController& index, long channel) {
    // The delegate call needs a channel strip as its sender, so an empty one is passed and the
    // channel number carries the choice.
    ChannelView strip;
    index.didSelecteChannel(strip, channel);
    UITableView& table = *index.tableView();
    std::vector<std::string> rows;
    for (long row = 0; row < table.numberOfRowsInSection(0); ++row) {
      const NSIndexPath path = NSIndexPath::indexPathForRow(row, 0);
      // A table has cells just for the rows in view, so each row is scrolled in and laid out
      // before its cell is read.
      table.scrollToRowAtIndexPath(path, UITableViewScrollPosition::None, false);
      table.layoutIfNeeded();
      auto cell = std::dynamic_pointer_cast<TopicCell>(table.cellForRowAtIndexPath(path));
      // A missing cell becomes a visible marker in the result, so the caller's comparison fails
      // with the row named in place instead of crashing here.
      if (!cell || !cell->item()) {
        rows.push_back("<no row>");
        continue;
      }
      rows.push_back(cell->item()->name.value_or("") + (cell->item()->favor ? "*" : ""));
    }
    return rows;
  }
  // The unions the new-topic composer offers: its group chooser's last group, "联盟", and
  // the board chooser then shown, "选择联盟".
  std::vector<std::string> composersUnions() {
    // Failures in this helper come back as a one-entry list such as "<no groups>", so the caller's
    // comparison shows which step was not reached.
    auto composer = Utility::loadNib<PostNewThreadViewController>(PostNewThreadViewController::kInterfaceFile);
    if (!composer) return {"<no composer>"};
    show(composer);
    // Waits for a chooser on top whose table exists. The argument names a chooser already dealt
    // with, so the second wait does not accept the group chooser in place of the board chooser.
    const auto topSelector = [&](const UIViewController* besides) {
      std::shared_ptr<BBSBaseSelectController> selector;
      waitOnMainLoop([&] {
        selector = std::dynamic_pointer_cast<BBSBaseSelectController>(navigation->topViewController());
        return selector && selector.get() != besides && selector->tableView();
      });
      return selector;
    };
    composer->selectArea(nullptr);
    auto groups = topSelector(nullptr);
    if (!groups || groups->mDataSource().empty()) return {"<no groups>"};
    // The index of the last group is also its row in the chooser. With 5 groups it is row 4; the
    // empty case has returned above, so it is never -1.
    const long last = static_cast<long>(groups->mDataSource().size()) - 1;
    if (BBSBaseSelectController::entryTitle(groups->mDataSource().back()) != "联盟") return {"<no 联盟>"};
    tapRow(*groups->tableView(), last);
    // Goes back to the composer explicitly and waits for it, because selectTopic has to start from
    // the composer with the group already chosen.
    navigation->popToViewController(composer.get(), false);
    waitOnMainLoop([&] { return navigation->topViewController() == composer; });
    composer->selectTopic(nullptr);
    // The title is checked as well as the type, since both choosers share one base class and a
    // board chooser for another group would pass the cast.
    auto unions = topSelector(groups.get());
    if (!unions || unions->mNavTitle() != "选择联盟") return {"<no 选择联盟>"};
    std::vector<std::string> names;
    for (const Value& entry : unions->mDataSource()) {
      names.push_back(BBSBaseSelectController::entryTitle(entry).value_or(""));
    }
    return names;
  }

  std::shared_ptr<ScriptedAlertResponder> user = std::make_shared<ScriptedAlertResponder>();
  std::unique_ptr<ScopedAlertResponder> scope;
};

TEST_F(UnionsTest, TheRankingListsItsUnionsPageByPageToTheLast) {
  auto ranking = openRanking();
  // The sample ranking has 30 unions in pages of 12, 12 and 6.
  ASSERT_EQ(ranking->items()->size(), 12u);
  auto first = std::dynamic_pointer_cast<kivUnionBBSTopic>(ranking->items()->front());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "驴友联盟");
  EXPECT_EQ(first->index, "301");
  EXPECT_EQ(first->link, "http://union.example.com/union/301");
  EXPECT_EQ(first->Rank, "1");
  EXPECT_EQ(first->levelDes, "15");
  EXPECT_EQ(first->mengzhu, "山间小路");
  EXPECT_EQ(first->headerLinker, "http://img.example.com/badge/301.png");

  UITableView& table = *ranking->tableView();
  // The load-more row follows the last item, so its row equals the item count: 12 after the first
  // page, 24 after the second.
  tapRow(table, 12);
  waitForList(*ranking);
  EXPECT_EQ(ranking->items()->size(), 24u);
  tapRow(table, 24);
  waitForList(*ranking);
  EXPECT_EQ(ranking->items()->size(), 30u);
  EXPECT_FALSE(ranking->moreMessage());
  // After the last page the row count equals the item count, which shows that the load-more row is
  // gone.
  EXPECT_EQ(table.numberOfRowsInSection(0), 30);

  // The second row: rank 2 in brown, its level, its badge loaded.
  auto cell = std::dynamic_pointer_cast<kivUnionItemCell>(
      table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
  // The taps on rows 12 and 24 scrolled the table, so row 1 may have no cell. tapRow is used here
  // because it scrolls the row into view, after which the cell is fetched again.
  if (!cell) {
    tapRow(table, 1);
    cell = std::dynamic_pointer_cast<kivUnionItemCell>(table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
  }
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->rankLabel()->text(), "2");
  EXPECT_EQ(cell->levelLabel()->text(), "15级");
  // The badge is downloaded separately from the list, so the cell can exist before its picture
  // does.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return cell->iconView()->image().has_value(); }, 10));
}

// The colour is chosen from the whole number and not its first digit: "12" starts with 1 yet takes
// the text colour. Text that is no number, such as "第一", and a missing rank take it too.
TEST_F(UnionsTest, RanksOneToThreeAreBrownAndOthersTakeTheTextColour) {
  const UIColor brown = kivUnionItemCell::rankColor(std::string("2"));
  EXPECT_NE(brown, Settings::defaultSetting()->frontColor());
  EXPECT_EQ(kivUnionItemCell::rankColor(std::string("12")), Settings::defaultSetting()->frontColor());
  EXPECT_EQ(kivUnionItemCell::rankColor(std::string("第一")), Settings::defaultSetting()->frontColor());
  EXPECT_EQ(kivUnionItemCell::rankColor(std::nullopt), Settings::defaultSetting()->frontColor());
}

TEST_F(UnionsTest, AUnionsChannelsAskForTheirTypeFromTheFirstPage) {
  auto ranking = openRanking();
  auto screen = openUnion(*ranking, 1);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->topic()->index, "302");
  std::vector<sample::RecordedRequest> sent = requestsTo("/union/union-subject");
  // Opening the union must send exactly one list request, for type 0 and page 1.
  ASSERT_EQ(sent.size(), 1u);
  // The union is named by its index, 302, and not by its row or rank.
  EXPECT_EQ(sent[0].param("unionIds[]"), "302");
  EXPECT_EQ(sent[0].param("pageNum"), "1");
  EXPECT_EQ(sent[0].param("type"), "0");
  EXPECT_EQ(sent[0].header("X-Requested-With"), "XMLHttpRequest");
  EXPECT_EQ(sent[0].header("Accept"), "text/html, */*");
  EXPECT_EQ(sent[0].header("Accept-Language"), "zh-CN,zh;q=0.8");
  EXPECT_EQ(sent[0].header("Referer"), "http://bbs.example.com/union/302");
  const size_t newest = screen->items()->size();
  EXPECT_EQ(newest, 10u);

  ChannelView strip;
  screen->didSelecteChannel(strip, 1);
  waitForList(*screen);
  // requestsTo returns a copy, so the list is fetched again after the channel change; its last
  // entry is the newest request.
  sent = requestsTo("/union/union-subject");
  EXPECT_EQ(sent.back().param("type"), "1");
  // Changing the channel starts again at page 1 instead of going on from the page the other
  // channel had reached.
  EXPECT_EQ(sent.back().param("pageNum"), "1");
  for (const ObjectPtr& row : *screen->items()) {
    // Only the digest: every third of the newest.
    const std::string address = *std::dynamic_pointer_cast<BBSItem>(row)->urlString;
    // Takes the three digits before ".html", which together are the last 8 characters. An address
    // ending in 012.html gives 12, a digest thread; one ending in 013.html gives 13 and would
    // fail.
    const int seq = std::stoi(address.substr(address.size() - 8, 3));
    EXPECT_EQ(seq % 3, 0) << address;
  }
}

TEST_F(UnionsTest, LoggedOutAUnionShowsTheFavouriteToggle) {
  auto ranking = openRanking();
  auto screen = openUnion(*ranking, 0);
  ASSERT_TRUE(screen);
  // Without a login there is nothing to join or leave, so the plain toggle stands where a member
  // gets the action button.
  EXPECT_TRUE(screen->favorButton());
  EXPECT_FALSE(screen->actionButton());
}

TEST_F(UnionsTest, AMemberJoinsLeavesAndFavoursAUnionThroughTheActionSheet) {
  logIn();
  // The member's unions can arrive after the login has ended. Waiting for 301, held from the
  // start, makes the later check that 302 is not joined mean something: before they arrive, it
  // would hold for any union.
  ASSERT_TRUE(RunLoop::main().runUntil(
      [] { return BBSLoginCenter::loginCenter()->currentSiteUser()->isAddedUnionId(std::string("301")); }, 10));
  auto ranking = openRanking();
  auto screen = openUnion(*ranking, 1);  // 302, not joined
  ASSERT_TRUE(screen);
  ASSERT_TRUE(screen->actionButton());
  EXPECT_FALSE(screen->isAddedUnion());

  // The choice is scripted by its title, so it does not depend on where the sheet puts the button.
  // It must be set before the sheet opens.
  user->tapTitled("加入联盟");
  // Goes through the button's touch event to prove that the button is wired to the sheet; the
  // later steps call selectOption directly.
  screen->actionButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  // Joining and leaving need an answer from the site, so both are waited for.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return screen->isAddedUnion(); }, 10));
  ASSERT_EQ(requestsTo("/v/join").size(), 1u);
  EXPECT_EQ(requestsTo("/v/join")[0].param("unionId"), "302");

  user->tapTitled("退出联盟");
  screen->selectOption(nullptr);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !screen->isAddedUnion(); }, 10));
  EXPECT_EQ(requestsTo("/v/quit").size(), 1u);

  // Joining marks the union (the member's unions are favourites): the sheet offers to take
  // the mark off, then to put it back among the favourite boards.
  EXPECT_TRUE(screen->topic()->favor);
  user->tapTitled("取消收藏");
  screen->selectOption(nullptr);
  // Unlike joining, taking the mark off is checked with no wait, so it must take effect within the
  // call.
  EXPECT_FALSE(screen->topic()->favor);

  user->tapTitled("收藏");
  screen->selectOption(nullptr);
  EXPECT_TRUE(screen->topic()->favor);
  // The stored favourite groups hold a single group here, the unions' own with index "unionId",
  // and the marked topic must be inside it.
  const std::optional<BBSAreaList>& groups = Settings::defaultSetting()->bbsDynamicArray();
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->size(), 1u);
  EXPECT_EQ((*groups)[0]->index, "unionId");
  EXPECT_TRUE((*groups)[0]->containsTopic(screen->topic()));
  const std::vector<std::string> asked = user->askedTitles();
  // The titles are kept in the order they were asked, so the first belongs to the sheet opened for
  // joining.
  EXPECT_EQ(asked.front(), "请选择操作");
}

// A union marked 收藏 on its sheet, or joined there, is a favourite like any board: the board
// list's 我的收藏 lists it, its star in 我的联盟 is on, and the composer's 选择联盟 offers it;
// the mark taken off in 我的收藏 takes it out of all three.
TEST_F(UnionsTest, AUnionMarkedOrJoinedIsInMyFavouritesMyUnionsAndTheComposersUnions) {
  logIn();
  ASSERT_TRUE(RunLoop::main().runUntil(
      [] { return !BBSLoginCenter::loginCenter()->currentSiteUser()->userUnions().empty(); }, 10));
  auto ranking = openRanking();
  auto marked = openUnion(*ranking, 1);  // 302
  ASSERT_TRUE(marked);
  user->tapTitled("收藏");
  marked->selectOption(nullptr);
  // Back to the ranking first: openUnion taps the ranking's table and then reads the top screen,
  // which would still be the marked union's.
  navigation->popToViewController(ranking.get(), false);
  auto joined = openUnion(*ranking, 2);  // 303
  ASSERT_TRUE(joined);
  user->tapTitled("加入联盟");
  joined->selectOption(nullptr);
  // The membership follows the site's answer, so the window must not be closed before it has come.
  ASSERT_TRUE(waitOnMainLoop([&] { return joined->isAddedUnion(); }));
  // The names are read from the screens and kept as plain strings for the comparisons with the
  // board list and the composer.
  const std::string markedName = marked->topic()->name.value_or("");
  const std::string joinedName = joined->topic()->name.value_or("");
  // From here the union screens are off the window, so what the next screens show has to come from
  // the stored favourites and the member's unions.
  closeWindow();

  auto index = std::make_shared<ListViewController_iPhone>("ListViewController");
  show(index);
  // Channel 1 is 我的收藏 and channel 2 is 我的联盟. The marked union comes before the joined one, in the
  // order they were added.
  EXPECT_EQ(boardRows(*index, 1), (std::vector<std::string>{markedName + "*", joinedName + "*"}));
  // The member's unions: the one held from the start is no favourite, the one joined is.
  EXPECT_EQ(boardRows(*index, 2), (std::vector<std::string>{"驴友联盟", joinedName + "*"}));
  closeWindow();
  EXPECT_EQ(composersUnions(), (std::vector<std::string>{markedName, joinedName}));
  closeWindow();

  // The mark taken off in 我的收藏.
  index = std::make_shared<ListViewController_iPhone>("ListViewController");
  show(index);
  ASSERT_EQ(boardRows(*index, 1).size(), 2u);
  // Row 1 is the joined union, so the accessory tap takes off its mark and leaves the other
  // union's alone.
  index->tableViewAccessoryButtonTappedForRowWithIndexPath(*index->tableView(),
                                                           NSIndexPath::indexPathForRow(1, 0));
  EXPECT_EQ(boardRows(*index, 1), (std::vector<std::string>{markedName + "*"}));
  // Membership and mark are separate: the joined union stays in 我的联盟 and just loses its star.
  EXPECT_EQ(boardRows(*index, 2), (std::vector<std::string>{"驴友联盟", joinedName}));
  closeWindow();
  EXPECT_EQ(composersUnions(), (std::vector<std::string>{markedName}));
}

// The star of a union in 我的联盟 marks it in the unions' group too, so the composer offers it.
TEST_F(UnionsTest, AStarInMyUnionsMakesTheUnionOneTheComposerOffers) {
  logIn();
  ASSERT_TRUE(RunLoop::main().runUntil(
      [] { return !BBSLoginCenter::loginCenter()->currentSiteUser()->userUnions().empty(); }, 10));
  auto index = std::make_shared<ListViewController_iPhone>("ListViewController");
  show(index);
  // A union held from the start carries no star, so the tap on row 0 turns the mark on.
  ASSERT_EQ(boardRows(*index, 2), (std::vector<std::string>{"驴友联盟"}));
  index->tableViewAccessoryButtonTappedForRowWithIndexPath(*index->tableView(),
                                                           NSIndexPath::indexPathForRow(0, 0));
  EXPECT_EQ(boardRows(*index, 2), (std::vector<std::string>{"驴友联盟*"}));
  // Switching channels shows the new favourite in 我的收藏 at once, with the same screen still open.
  EXPECT_EQ(boardRows(*index, 1), (std::vector<std::string>{"驴友联盟*"}));
  closeWindow();
  EXPECT_EQ(composersUnions(), (std::vector<std::string>{"驴友联盟"}));
}

TEST_F(UnionsTest, ARankingRowsMarkKeepsTheUnionAndTheNextLoadShowsTheStoredOne) {
  auto ranking = openRanking();
  UITableView& table = *ranking->tableView();
  // The accessory tap toggles the mark in the ranking itself, without opening the union.
  ranking->tableViewAccessoryButtonTappedForRowWithIndexPath(table, NSIndexPath::indexPathForRow(2, 0));
  auto stored = std::dynamic_pointer_cast<BBSTopic>((*ranking->items())[2]);
  EXPECT_TRUE(stored->favor);

  // A second ranking screen loads its own items from the site, so the mark on its row 2 cannot
  // come from the first screen's object and must have been kept.
  auto again = openRanking();
  auto shown = std::dynamic_pointer_cast<kivUnionBBSTopic>((*again->items())[2]);
  EXPECT_TRUE(shown->favor);
  // The name is checked too, so that restoring the mark does not lose the row's other data.
  EXPECT_EQ(shown->name, "读书联盟");
}

}  // namespace
}  // namespace qimu::lists_test
