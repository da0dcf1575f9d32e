// The keyboard bar and the editor's rows: the bar's items and their places, the bar following
// the keyboard and staying when a panel takes the keyboard's place, the panels coming and
// going, and the rows' text.
#include <gtest/gtest.h>

#include "editors_test_support.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/keyboard_host.h"
#include "platform/ui/ui_screen.h"
#include "screens/editors/kw_keyboard_ex_view.h"
#include "screens/editors/post_title_cell.h"
#include "screens/editors/report_title_cell.h"

namespace qimu::editors_test {
namespace {

// An editor with every input of the bar.
class AllInputsEditor : public ReplyTextViewController {
 public:
  std::string className() const override { return "AllInputsEditor"; }
  bool enableCameraInput() override { return true; }
  bool enableWordInput() override { return true; }
  bool enableSmailInput() override { return true; }
  bool titleCellFirstResponder() override { return titleEditing; }
  bool titleEditing = false;
};

class EditorKeyboardBarTest : public EditorTest {
 protected:
  void SetUp() override {
    // show() finds the editor by name, so the class has to be registered before a test asks for
    // "AllInputsEditor".
    EditorTest::SetUp();
    ClassRegistry::shared().registerClass<AllInputsEditor>("AllInputsEditor",
                                                           "ReplyTextViewController");
  }
  // Looks the bar up by tag on every call. Null means that no view has the tag or that it is of
  // another type, and the tests read null as "no bar".
  std::shared_ptr<KWKeyboardExView> bar() {
    UIView* found = editor->view()->viewWithTag(KWProgressKeyViewController::kKeyBoardTopViewTag);
    return found ? std::dynamic_pointer_cast<KWKeyboardExView>(found->sharedView()) : nullptr;
  }
  // Calls the bar's action directly instead of sending a touch, then lets a second pass for the
  // panels and the keyboard to settle. A tag that no item has does nothing.
  void tapItem(long tag) {
    for (const auto& item : bar()->mItemList()) {
      if (item->tag() == tag) bar()->itemAction(item);
    }
    settle(1);
  }
};

TEST_F(EditorKeyboardBarTest, TheBarFollowsTheKeyboardAndThePanelsTakeItsPlace) {
  show("AllInputsEditor");
  settle(1);
  ASSERT_TRUE(textView()->isFirstResponder());
  ASSERT_TRUE(KeyboardHost::isVisible());
  ASSERT_TRUE(bar());
  const double width = editor->view()->bounds().size.width;
  const double height = editor->view()->bounds().size.height;
  const double keyboard = KeyboardHost::frame().size.height;
  // Pictures, phrases, smilies and the keyboard, each 55 points left of the one before.
  std::vector<long> tags;
  std::vector<double> xs;
  for (const auto& item : bar()->mItemList()) {
    tags.push_back(item->tag());
    xs.push_back(item->frame().origin.x);
  }
  EXPECT_EQ(tags, (std::vector<long>{9, 16, 10, 11}));
  // The first item starts 44 points from the right edge and each next one 55 further left: 44, 99,
  // 154, 209. On a 320 point width that is 276, 221, 166, 111.
  EXPECT_EQ(xs, (std::vector<double>{width - 44, width - 99, width - 154, width - 209}));
  // Kept as the reference for the panel checks, because by then the keyboard that gave the bar its
  // place is gone.
  const CGRect barFrame = bar()->frame();
  EXPECT_DOUBLE_EQ(barFrame.origin.y + barFrame.size.height, height - keyboard);

  // Smilies: the panel sits below the bar where the keyboard was; the bar stays.
  tapItem(ReplyTextViewController::kSmileItemTag);
  EXPECT_FALSE(textView()->isFirstResponder());
  ASSERT_TRUE(editor->mSView());
  EXPECT_TRUE(editor->mSView()->superview());
  // The panel's top meets the bar's bottom edge and its height is the keyboard's, so it fills
  // exactly the area the keyboard left.
  EXPECT_DOUBLE_EQ(editor->mSView()->frame().origin.y, barFrame.origin.y + barFrame.size.height);
  EXPECT_DOUBLE_EQ(editor->mSView()->frame().size.height, keyboard);
  ASSERT_TRUE(bar());
  // Losing the keyboard would normally send the bar down; during a switch to a panel its frame
  // must not change.
  EXPECT_EQ(bar()->frame(), barFrame);

  // Phrases replace the smilies.
  tapItem(ReplyTextViewController::kWordItemTag);
  // The smilies view is taken off the screen but still held by the editor, so visibility is judged
  // by its superview and not by the pointer.
  EXPECT_FALSE(editor->mSView()->superview());
  ASSERT_TRUE(editor->mWordsView());
  EXPECT_TRUE(editor->mWordsView()->superview());

  // The keyboard comes back and the panels go.
  tapItem(ReplyTextViewController::kKeyboardItemTag);
  EXPECT_FALSE(editor->mWordsView()->superview());
  EXPECT_TRUE(textView()->isFirstResponder());
}

TEST_F(EditorKeyboardBarTest, ABarTapWhileATitleIsEditedDoesNothing) {
  show("AllInputsEditor");
  settle(1);
  // The cast holds because show() made the editor from the class registered under this name.
  std::static_pointer_cast<AllInputsEditor>(editor)->titleEditing = true;
  tapItem(ReplyTextViewController::kSmileItemTag);
  // A null pointer, not just a missing superview, shows that the tap was dropped before any panel
  // was made.
  EXPECT_FALSE(editor->mSView());
  EXPECT_TRUE(textView()->isFirstResponder());
}

TEST_F(EditorKeyboardBarTest, AnEditorWithoutInputsHasNoBar) {
  show();
  settle(1);
  // The keyboard is up, so the missing bar comes from the inputs being off and not from an editor
  // that never got focus.
  EXPECT_TRUE(KeyboardHost::isVisible());
  EXPECT_FALSE(bar());
}

TEST_F(EditorKeyboardBarTest, ASmileyAndAPhraseGoIntoTheText) {
  show("AllInputsEditor");
  settle(1);
  type("你好");
  // The panel callbacks are called directly with throwaway views. The smiley lands on its own line
  // between "\r\n" breaks, while the phrase is appended as it is with one "\n" after it.
  editor->SmiliesViewInputText(*std::make_shared<SmiliesView>(), "{0003}");
  EXPECT_EQ(textView()->text(), "你好\r\n{0003}\r\n");
  auto word = std::make_shared<BBSComWord>();
  word->content = Value(std::string("沙发"));
  editor->KWWordsViewInputObject(*std::make_shared<KWWordsView>(), word);
  EXPECT_EQ(textView()->text(), "你好\r\n{0003}\r\n沙发\n");
}

TEST(KWKeyboardExViewTest, ItemsArePlacedFromEitherEndAndASecondSetReplacesTheFirst) {
  TestContext context;
  auto bar = KWKeyboardExView::makeFromInterfaceFile();
  bar->setFrame(CGRectMake(0, 0, 320, KWKeyboardExView::kHeight));
  // From the right end x is 320 - 44 - 55 * index, so index 2 gives 276 - 110 = 166. From the left
  // end index 1 is 69, which is 14 + 55; 14 is also the gap right of the first item, 320 - 276 -
  // 30.
  EXPECT_EQ(bar->getItemRectIndex(0, false), CGRectMake(276, 0, 30, 30));
  EXPECT_EQ(bar->getItemRectIndex(2, false), CGRectMake(166, 0, 30, 30));
  EXPECT_EQ(bar->getItemRectIndex(1, true), CGRectMake(69, 0, 30, 30));
  bar->addCustomItem({bar->SmileItem(), bar->KeyBoardItem()});
  bar->addCustomItem({bar->CameraItem()});
  EXPECT_EQ(bar->mItemList().size(), 1u);
  // Both the list and the subviews must shrink to one, otherwise the first set's buttons would
  // stay on the bar without being listed.
  EXPECT_EQ(bar->subviews().size(), 1u);
}

TEST(EditorRowsTest, TheTextRowWritesLineFeedsAsCarriageReturnLineFeed) {
  TestContext context;
  auto cell = ReplyTextCell::makeFromInterfaceFile();
  // Every "\n" gains a "\r", even one that already follows a "\r": "a\r\nb" becomes "a\r\r\nb".
  // The conversion is therefore not repeatable and must be applied once to text with plain line
  // feeds.
  for (const auto& [typed, sent] : std::vector<std::pair<std::string, std::string>>{
           {"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\r\nb"}, {"", ""}, {"\n\n", "\r\n\r\n"}}) {
    cell->mTextView()->setText(typed);
    EXPECT_EQ(cell->replyText(), sent);
  }
  cell->clearText();
  EXPECT_EQ(cell->mTextView()->text(), "");

  auto title = PostTitleCell::makeFromInterfaceFile();
  title->mTextFiled()->setText(std::string("标题"));
  EXPECT_EQ(title->textString(), "标题");
  title->clearText();
  EXPECT_EQ(title->textString(), "");
  auto report = ReportTitleCell::makeFromInterfaceFile();
  report->mNameValue()->setText(std::string("楼主"));
  EXPECT_EQ(report->textString(), "楼主");
  // The row was never put in a window or given focus, so it must not claim to be the one being
  // edited.
  EXPECT_FALSE(report->rowIsFirstResponder());
}

}  // namespace
}  // namespace qimu::editors_test
