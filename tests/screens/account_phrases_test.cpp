// The common phrases: seeding the user's file on first use, the editor's phrase panel (the
// user's phrases first, a tap hands the phrase over), the phrase list (adding at the front,
// editing, swiping away, fixed phrases only shown, the back button discarding) and what
// survives a new start, a file without a version included.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/app/utility.h"
#include "engine/store/bbs_com_word_manager.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "support/test_context.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/view_controller_by_name.h"
#include "screens/account/custom_com_words_view_controller.h"
#include "screens/account/edit_com_words_view_controller.h"
#include "screens/account/kw_words_view.h"
#include "screens/account/word_cell.h"
#include "support/settle_main_loop.h"

namespace qimu {
namespace {

using Texts = std::vector<std::string>;

// Takes the full text of each phrase, not its label. The rows show the label, so comparing both
// kinds of result covers both fields.
Texts contentsOf(const std::vector<BBSComWordPtr>& words) {
  Texts texts;
  for (const auto& word : words) texts.push_back(word->content.stringValue());
  return texts;
}

Texts fileContents(const std::string& path) {
  auto manager = BBSComWordManager::initWithPath(path);
  // The marker tells a file that cannot be read as a list from a list without phrases.
  return manager ? contentsOf(manager->getWords()) : Texts{"<no list>"};
}

void tapBarItem(const std::shared_ptr<UIBarButtonItem>& item) {
  ASSERT_TRUE(item);
  if (auto button = std::dynamic_pointer_cast<UIButton>(item->customView())) {
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  } else {
    item->tap();
  }
}

class AccountPhrasesTest : public ::testing::Test {
 protected:
  void settle(double seconds = 1) { settleMainLoop(*context->clock(), seconds); }
  // The user's file and the seed share one file name and differ only in folder: documents for the
  // copy that is written, resources for the one it starts from.
  std::string userFile() const { return *Utility::appDocumentsFile(kCustomComWordsFileName); }
  // Read from the resources each time, so it still gives the original phrases after the user's
  // file has changed.
  Texts seed() const { return fileContents(*Utility::appResourceFile(kCustomComWordsFileName)); }
  Texts fixed() const { return fileContents(*Utility::appResourceFile(kComWordsResourceFileName)); }

  // The phrase list made by name, as the settings open it, in a navigation controller.
  void openList() {
    list = std::dynamic_pointer_cast<CustomComWordsViewController>(viewControllerNamed(
        "CustomComWordsViewController", CustomComWordsViewController::kInterfaceFile));
    ASSERT_TRUE(list);
    navigation = std::make_shared<UINavigationController>(list);
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    settle();
  }
  std::shared_ptr<EditComWordsViewController> editor() const {
    return std::dynamic_pointer_cast<EditComWordsViewController>(navigation->topViewController());
  }
  // Lists what the table shows, the user's phrases followed by the fixed ones; fileContents() on
  // the user's file gives the first part only.
  Texts rows() {
    Texts texts;
    UITableView& table = *list->mTableView();
    for (long row = 0; row < table.numberOfRowsInSection(0); ++row) {
      auto cell = std::dynamic_pointer_cast<WordCell>(
          table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
      // A cell without a text label is marked like one of the wrong class, so it neither crashes
      // the helper nor drops out of the count.
      texts.push_back(cell && cell->mTextLabel() ? cell->mTextLabel()->text().value_or("") : "?");
    }
    return texts;
  }
  void typeAndSave(const std::string& text) {
    auto open = editor();
    ASSERT_TRUE(open);
    open->mTextView()->setText(std::nullopt);
    TouchInjector::typeText(text);
    TouchInjector::runUntilIdle();
    tapBarItem(open->navigationItem()->rightBarButtonItem());
    settle();
  }
  // Also called by tests before a restart, so it has to cope with members that are already empty.
  void TearDown() override {
    window.reset();
    navigation.reset();
    list.reset();
    RunLoop::main().runPending();
  }

  // Made before any test body runs, so the document paths asked for in the tests belong to this
  // context; each test starts with a fresh one.
  std::unique_ptr<TestContext> context = std::make_unique<TestContext>();
  std::shared_ptr<CustomComWordsViewController> list;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
};

// Records what the panel hands over, so a test can check both when it happened and how often.
class Chooser : public KWWordsViewInputDelegate {
 public:
  void KWWordsViewInputObject(KWWordsView&, const BBSComWordPtr& word) override {
    chosen.push_back(word);
  }
  std::vector<BBSComWordPtr> chosen;
};

TEST_F(AccountPhrasesTest, PanelSeedsTheUserFileAndHandsOverATappedPhraseOnTheNextTurn) {
  // The file has to be absent at the start, or its presence after the panel is made would not show
  // that the panel created it.
  ASSERT_FALSE(FileManager::defaultManager().fileExistsAtPath(userFile()));
  auto panel = KWWordsView::fromInterfaceFile();
  ASSERT_TRUE(panel);
  ASSERT_TRUE(FileManager::defaultManager().fileExistsAtPath(userFile()));
  // Both lists must hold something; otherwise the order check below could pass with one half
  // missing.
  ASSERT_FALSE(seed().empty());
  ASSERT_FALSE(fixed().empty());

  // The panel shows the user's phrases first and the fixed ones after them. At this point the
  // user's file is a plain copy of the seed, so the seed can stand in for it.
  Texts expected = seed();
  for (const auto& text : fixed()) expected.push_back(text);
  EXPECT_EQ(contentsOf(*panel->dataSources()), expected);
  UITableView& table = *panel->mTableView();
  ASSERT_EQ(table.numberOfRowsInSection(0), static_cast<long>(expected.size()));

  auto chooser = std::make_shared<Chooser>();
  panel->setDelegate(chooser);
  // The last row is a fixed phrase, so the tap tests that the row number counts through both
  // parts. With 3 user phrases and 2 fixed ones it is row 4.
  const long lastRow = static_cast<long>(expected.size()) - 1;
  table.selectRowByUser(NSIndexPath::indexPathForRow(lastRow, 0));
  EXPECT_TRUE(chooser->chosen.empty());  // not before the main loop turns
  // The row is deselected within the tap itself, while the phrase is handed over later.
  EXPECT_FALSE(table.indexPathForSelectedRow());
  RunLoop::main().runPending();
  // Exactly one handover for one tap, checked before the element is read.
  ASSERT_EQ(chooser->chosen.size(), 1u);
  EXPECT_EQ(chooser->chosen[0]->content.stringValue(), expected.back());
}

TEST_F(AccountPhrasesTest, AddedEditedAndDeletedPhrasesAreWrittenAndSurviveANewStart) {
  openList();
  const Texts seeded = seed();
  EXPECT_EQ(list->title(), std::optional<std::string>("常用语列表"));
  // Sizes are enough here; the order of the two parts is checked in the panel test.
  EXPECT_EQ(rows().size(), seeded.size() + fixed().size());

  // Added: at the top, its label its whole text.
  tapBarItem(list->navigationItem()->rightBarButtonItem());
  settle();
  ASSERT_TRUE(editor());
  EXPECT_EQ(editor()->title(), std::optional<std::string>("增加常用语"));
  // Deliberately long: the row shows the label and the file check reads the content, so a
  // shortened label would show up in the first of the two checks.
  typeAndSave("新的一句常用语，很长也照样是标签");
  ASSERT_EQ(navigation->topViewController(), list);
  EXPECT_EQ(rows().front(), "新的一句常用语，很长也照样是标签");
  Texts expected = {"新的一句常用语，很长也照样是标签"};
  expected.insert(expected.end(), seeded.begin(), seeded.end());
  // The expected list contains no fixed phrases, so this also checks that they are not copied into
  // the user's file on saving.
  EXPECT_EQ(fileContents(userFile()), expected);

  // Edited: the row opens the editor on the phrase; the file holds the new text.
  list->mTableView()->selectRowByUser(NSIndexPath::indexPathForRow(1, 0));
  // Row 1 now holds the first seeded phrase, because the added one has taken row 0.
  settle();
  ASSERT_TRUE(editor());
  EXPECT_EQ(editor()->title(), std::optional<std::string>("编辑常用语"));
  EXPECT_EQ(editor()->mTextView()->text(), seeded.front());
  typeAndSave("改过的");
  // The edited phrase keeps its place, so just this one entry of the expected list changes.
  expected[1] = "改过的";
  EXPECT_EQ(fileContents(userFile()), expected);
  // Label and content both follow the edit; a new content under the old label would pass the file
  // check but fail here.
  EXPECT_EQ(rows()[1], "改过的");

  // Swiped away.
  UITableView& table = *list->mTableView();
  // As in the black list, the swipe asks whether the row may go and the commit call below deletes
  // it.
  ASSERT_TRUE(table.swipeToDeleteRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
  list->tableViewCommitEditingStyle(table, UITableViewCellEditingStyle::Delete,
                                    NSIndexPath::indexPathForRow(0, 0));
  expected.erase(expected.begin());
  EXPECT_EQ(fileContents(userFile()), expected);
  // With the added phrase gone, the edited one moves up from row 1 to row 0.
  EXPECT_EQ(rows().front(), "改过的");

  // A new start reads what was written.
  TearDown();
  context->restart();
  openList();
  EXPECT_EQ(rows().front(), "改过的");
  // The count would be too high if the restart seeded the file again, and too low if the deletion
  // or the fixed phrases were handled wrongly.
  EXPECT_EQ(rows().size(), expected.size() + fixed().size());
}

TEST_F(AccountPhrasesTest, FixedPhrasesAreShownOnlyAndTheBackButtonDiscardsAnEdit) {
  openList();
  // The number of user phrases is also the row of the first fixed one, because rows count from
  // zero. With 3 of them, rows 0 to 2 can be edited and row 3 cannot.
  const size_t own = seed().size();
  UITableView& table = *list->mTableView();
  const NSIndexPath fixedRow = NSIndexPath::indexPathForRow(static_cast<long>(own), 0);
  // Both sides of the border are tested, so a limit that is off by one fails in one of the two
  // lines.
  EXPECT_TRUE(list->isCanEidtOfCellIndex(static_cast<long>(own) - 1));
  EXPECT_FALSE(list->isCanEidtOfCellIndex(static_cast<long>(own)));
  // The arrow appears only where a tap opens the editor, so a fixed phrase has none.
  EXPECT_EQ(table.cellForRowAtIndexPath(fixedRow)->accessoryType(),
            UITableViewCellAccessoryType::None);
  EXPECT_EQ(table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0))->accessoryType(),
            UITableViewCellAccessoryType::DisclosureIndicator);
  // The refusal comes with the swipe itself, before any deletion could be committed.
  EXPECT_FALSE(table.swipeToDeleteRowAtIndexPath(fixedRow));
  table.selectRowByUser(fixedRow);
  settle();
  // Tapping a fixed phrase opens nothing; the list stays on top.
  EXPECT_EQ(navigation->topViewController(), list);

  // The back button leaves the editor and nothing is stored.
  const Texts before = fileContents(userFile());
  // File and rows are both remembered, because an edit could change the list in memory without
  // being written.
  const Texts shown = rows();
  table.selectRowByUser(NSIndexPath::indexPathForRow(0, 0));
  settle();
  ASSERT_TRUE(editor());
  editor()->mTextView()->setText(std::string("不要了"));
  tapBarItem(editor()->navigationItem()->leftBarButtonItem());
  settle();
  EXPECT_EQ(navigation->topViewController(), list);
  EXPECT_EQ(fileContents(userFile()), before);
  EXPECT_EQ(rows(), shown);
}

TEST_F(AccountPhrasesTest, AFileWithoutAVersionKeepsItsChangesAcrossANewStart) {
  // Label and content differ here on purpose, so the checks below can tell which of the two they
  // are looking at. There is a list key but no version key.
  const std::string noVersion =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>list</key>"
      "<array><dict><key>des</key><string>旧</string><key>content</key><string>旧的</string>"
      "</dict></array></dict></plist>";
  // Written before the list opens, so the first use finds a file and must leave it alone instead
  // of seeding over it.
  ASSERT_TRUE(FileManager::defaultManager().writeFileAtomically(
      userFile(), Data(noVersion.begin(), noVersion.end())));
  openList();
  // The row shows the label 旧 and not the content 旧的, which also proves that this file was read
  // and not the seed.
  EXPECT_EQ(rows().front(), "旧");
  tapBarItem(list->navigationItem()->rightBarButtonItem());
  settle();
  typeAndSave("新的");

  TearDown();
  context->restart();
  // The new phrase is at the front and the old one is kept with its full content, so saving works
  // without a version and the restart did not replace the file.
  EXPECT_EQ(fileContents(userFile()), (Texts{"新的", "旧的"}));
  auto reread = BBSComWordManager::initWithPath(userFile());
  ASSERT_TRUE(reread);
  // The file can still be read after being rewritten, and its version comes back as an empty
  // string value.
  EXPECT_EQ(reread->getVersion(), Value(""));
}

}  // namespace
}  // namespace qimu
