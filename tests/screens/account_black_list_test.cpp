// The black-list editor: names are appended, changed in place and swiped away; after every
// change the settings receive the whole list and save it, so the reader's filter follows at
// once and the list survives a new start; the editor's back button stores nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "support/test_context.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/view_controller_by_name.h"
#include "reader/thread_view_controller.h"
#include "screens/account/edit_com_words_view_controller.h"
#include "screens/account/kw_black_list_view_controller.h"
#include "screens/account/word_cell.h"
#include "support/settle_main_loop.h"

namespace qimu {
namespace {

using Names = std::vector<std::string>;

// A bar item made from an image carries a UIButton as its custom view, and the touch has to go to
// that button; an item without one is tapped itself.
void tapItem(const std::shared_ptr<UIBarButtonItem>& item) {
  // A failed ASSERT in a helper leaves only the helper. The calling test runs on, so tests check
  // the outcome themselves.
  ASSERT_TRUE(item);
  if (auto button = std::dynamic_pointer_cast<UIButton>(item->customView())) {
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  } else {
    item->tap();
  }
}

class AccountBlackListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The observer is registered under this and its lambda captures this, so it must be removed
    // before the fixture is destroyed.
    NotificationCenter::defaultCenter().addObserver(
        this, kBlackListChangedNotification, nullptr,
        [this](const Notification& notification) { posted.push_back(notification.object); });
  }
  // Tests also call this in the middle, before a restart, and gtest calls it again at the end.
  // Each step must therefore stand being run twice.
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(this);
    window.reset();
    navigation.reset();
    screen.reset();
    // Work queued by the closing screens runs here, while the context still exists.
    RunLoop::main().runPending();
  }
  void settle(double seconds = 1) { settleMainLoop(*context->clock(), seconds); }
  // The screen as the settings open it: a copy of the settings' list, pushed.
  void open() {
    screen = std::dynamic_pointer_cast<KWBlackListViewController>(
        viewControllerNamed("KWBlackListViewController", KWBlackListViewController::kInterfaceFile));
    ASSERT_TRUE(screen);
    // The list is handed over before the window shows the screen, so the rows are there when the
    // table is first filled.
    screen->setMDataSource(Settings::defaultSetting()->getFilterPosters());
    navigation = std::make_shared<UINavigationController>(screen);
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    settle();
  }
  // Null when another screen is on top, so asserting on the result also checks that the editor has
  // opened.
  std::shared_ptr<EditComWordsViewController> editor() const {
    return std::dynamic_pointer_cast<EditComWordsViewController>(navigation->topViewController());
  }
  // Reads the texts from the cells rather than from the controller's list, so a table that was not
  // reloaded after a change is noticed.
  Names rows() {
    Names names;
    UITableView& table = *screen->mTableView();
    for (long row = 0; row < table.numberOfRowsInSection(0); ++row) {
      auto cell = std::dynamic_pointer_cast<WordCell>(
          table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
      // A cell of another class becomes "?", which keeps the row count right and makes the
      // comparison fail visibly.
      names.push_back(cell ? cell->mTextLabel()->text().value_or("") : "?");
    }
    return names;
  }
  void typeAndSave(const std::string& text) {
    auto open = editor();
    ASSERT_TRUE(open);
    // When a name is being changed the editor starts with the old one, so the text is cleared
    // before typing.
    open->mTextView()->setText(std::nullopt);
    TouchInjector::typeText(text);
    TouchInjector::runUntilIdle();
    tapItem(open->navigationItem()->rightBarButtonItem());
    settle();
  }
  Names lastPosted() const {
    Names names;
    // The marker keeps "nothing was posted" apart from "an empty list was posted", a difference
    // the deletion test relies on.
    if (posted.empty() || !posted.back().array()) return {"<nothing posted>"};
    for (const Value& name : *posted.back().array()) names.push_back(name.stringValue());
    return names;
  }

  // Built with the fixture, before SetUp runs, and declared first so that it is destroyed after
  // the screens below.
  std::unique_ptr<TestContext> context = std::make_unique<TestContext>();
  std::shared_ptr<KWBlackListViewController> screen;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
  std::vector<Value> posted;
};

TEST_F(AccountBlackListTest, NamesAreAppendedChangedInPlaceAndTheSettingsFollowEachChange) {
  auto settings = Settings::defaultSetting();
  // This has to come before open(), which gives the screen the list as it is at that moment.
  settings->upFilterPosters(Names{"甲", "乙", "丙"});
  settings->setEnableFilter(true);
  open();
  EXPECT_EQ(rows(), (Names{"甲", "乙", "丙"}));

  tapItem(screen->navigationItem()->rightBarButtonItem());
  settle();
  ASSERT_TRUE(editor());
  EXPECT_EQ(editor()->title(), std::optional<std::string>("增加黑名单"));
  typeAndSave("丁");
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_EQ(rows(), (Names{"甲", "乙", "丙", "丁"}));
  EXPECT_EQ(lastPosted(), (Names{"甲", "乙", "丙", "丁"}));
  // Three places are checked after a save: the rows, the posted list and the settings. Each could
  // lag behind the others.
  EXPECT_EQ(settings->getFilterPosters(), (Names{"甲", "乙", "丙", "丁"}));
  // The reader is made while 乙 is still on the list and is kept across the next change. A reader
  // holding its own copy would still report 乙 as listed further down.
  ThreadViewController reader;
  EXPECT_TRUE(reader.isBackListOfAuthor(std::string("丁")));

  // Changing the second name replaces it alone.
  screen->mTableView()->selectRowByUser(NSIndexPath::indexPathForRow(1, 0));
  settle();
  ASSERT_TRUE(editor());
  EXPECT_EQ(editor()->title(), std::optional<std::string>("修改黑名单"));
  EXPECT_EQ(editor()->mTextView()->text(), "乙");
  typeAndSave("戊");
  EXPECT_EQ(rows(), (Names{"甲", "戊", "丙", "丁"}));
  EXPECT_EQ(settings->getFilterPosters(), (Names{"甲", "戊", "丙", "丁"}));
  EXPECT_FALSE(reader.isBackListOfAuthor(std::string("乙")));
  // One post for each of the two saves. Filling the settings at the start and opening the screen
  // have posted nothing.
  EXPECT_EQ(posted.size(), 2u);

  // What the settings hold survives a new start.
  TearDown();
  context->restart();
  // The settings are fetched again, because the pointer taken at the top dates from before the
  // restart.
  EXPECT_EQ(Settings::defaultSetting()->getFilterPosters(), (Names{"甲", "戊", "丙", "丁"}));
}

TEST_F(AccountBlackListTest, DeletingTheLastNameSavesAnEmptyListAndTheBackButtonStoresNothing) {
  Settings::defaultSetting()->upFilterPosters(Names{"甲"});
  open();

  // The editor's back button: no change, nothing posted.
  screen->mTableView()->selectRowByUser(NSIndexPath::indexPathForRow(0, 0));
  settle();
  ASSERT_TRUE(editor());
  // The text is really changed, so leaving without saving has something to lose; with the old name
  // still in place the checks below would prove little.
  editor()->mTextView()->setText(std::string("乙"));
  tapItem(editor()->navigationItem()->leftBarButtonItem());
  settle();
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(rows(), (Names{"甲"}));

  UITableView& table = *screen->mTableView();
  // The swipe only tells whether the row may be deleted. The deletion is done by the commit call
  // that follows, made here in the table's place.
  ASSERT_TRUE(table.swipeToDeleteRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
  screen->tableViewCommitEditingStyle(table, UITableViewCellEditingStyle::Delete,
                                      NSIndexPath::indexPathForRow(0, 0));
  EXPECT_TRUE(rows().empty());
  // Exactly one post, which belongs to the deletion, since the abandoned edit was shown to post
  // none.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(lastPosted(), Names{});
  EXPECT_TRUE(Settings::defaultSetting()->getFilterPosters().empty());
  TearDown();
  context->restart();
  // An empty list must be written like any other. Were it skipped as nothing to save, the deleted
  // name could come back with the next start.
  EXPECT_TRUE(Settings::defaultSetting()->getFilterPosters().empty());
}

TEST_F(AccountBlackListTest, TheImageBackButtonLeavesThroughTheScreensOwnBackAction) {
  open();
  // open() makes the black list the root screen, which leaves nothing to go back to, so another
  // screen is put beneath it.
  auto below = std::make_shared<UIViewController>();
  navigation->setViewControllers({below, screen}, false);
  settle();
  tapItem(screen->navigationItem()->leftBarButtonItem());
  settle();
  EXPECT_EQ(navigation->topViewController(), below);
}

}  // namespace
}  // namespace qimu
