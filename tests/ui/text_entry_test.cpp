/*
 * Drives text fields, text views and a search bar as a keyboard and a finger would, and checks
 * what their delegates are asked and told. Delegates write to a log in call order, so one
 * comparison near the end of a test covers a whole sequence; the field and text view logs keep
 * refused changes as well. Typing counts once editing has begun through becomeFirstResponder, and
 * the fixture supplies a shown window to hold the views. Other tests cover what is displayed or
 * measured: dots for secure text, and a content size that follows the text and the width.
 */
#include <gtest/gtest.h>

#include "platform/foundation/notification_center.h"
#include "platform/ui/ui_search_bar.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_text_view.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::tapView;
using testing::UITest;

class TextEntryTest : public UITest {
 protected:
  TextEntryTest() {
    screen = std::make_shared<UIViewController>();
    window = showWindow(screen);
  }
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> view) {
    // Returns the same view, so a test can create, attach and keep it in one expression.
    screen->view()->addSubview(view);
    return view;
  }
  UIViewControllerPtr screen;
  std::shared_ptr<UIWindow> window;
};

// Logs every delegate call; refuses what it is told to.
struct FieldDelegate : UITextFieldDelegate {
  std::vector<std::string> log;
  bool allowBegin = true, allowEnd = true, allowReturn = true;
  std::string refuse;  // replacement text refused
  bool textFieldShouldBeginEditing(UITextField&) override {
    log.push_back("shouldBegin");
    return allowBegin;
  }
  void textFieldDidBeginEditing(UITextField&) override { log.push_back("didBegin"); }
  bool textFieldShouldEndEditing(UITextField&) override {
    log.push_back("shouldEnd");
    return allowEnd;
  }
  void textFieldDidEndEditing(UITextField&) override { log.push_back("didEnd"); }
  bool textField(UITextField&, NSRange r, const std::string& s) override {
    // Logged before the answer is given, so a refused change still leaves an entry. The range is
    // the text to be replaced, in the field's text before the change.
    log.push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " \"" +
                  s + "\"");
    return s != refuse;
  }
  bool textFieldShouldClear(UITextField&) override {
    log.push_back("shouldClear");
    return true;
  }
  bool textFieldShouldReturn(UITextField&) override {
    log.push_back("shouldReturn");
    return allowReturn;
  }
};

TEST_F(TextEntryTest, TextFieldEditingAsksAndTellsItsDelegate) {
  auto field = add(std::make_shared<UITextField>(CGRectMake(0, 0, 200, 30)));
  auto delegate = std::make_shared<FieldDelegate>();
  field->setDelegate(delegate);
  std::vector<std::string> events;
  field->addTarget(TargetAction([&](const ObjectPtr&) { events.push_back("changed"); }),
                   UIControlEventEditingChanged);
  int notified = 0;
  // The observer is tied to this field and writes to a local by reference, so it must be removed
  // before the test returns: the default center outlives the test.
  auto token = NotificationCenter::defaultCenter().addObserver(
      UITextFieldTextDidChangeNotification, field, [&](const Notification&) { ++notified; });

  EXPECT_FALSE(field->insertText("x"));  // not editing: typing goes nowhere
  delegate->allowBegin = false;
  // A refusal leaves a lone "shouldBegin" in the log, with no "didBegin" after it.
  EXPECT_FALSE(field->becomeFirstResponder());
  delegate->allowBegin = true;
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(field->isEditing());
  EXPECT_TRUE(field->isFirstResponder());

  // Ranges count UTF-16 units: the emoji takes two.
  EXPECT_TRUE(field->insertText("a😀"));
  // "a" is one unit and the emoji two, so this goes in at 3 and ends at 4, where the refused "!"
  // is then offered.
  EXPECT_TRUE(field->insertText("中"));
  delegate->refuse = "!";
  EXPECT_FALSE(field->insertText("!"));
  EXPECT_TRUE(field->deleteBackward());
  // Deletes the whole emoji, units 1 and 2, in one step; removing a single unit would leave half a
  // surrogate pair.
  EXPECT_TRUE(field->deleteBackward());
  EXPECT_EQ(field->text(), "a");
  field->setSelectedRange({0, 1});
  // Typing over a selection is one change, 0,1 to "b", not a deletion followed by an insertion.
  EXPECT_TRUE(field->insertText("b"));
  EXPECT_EQ(field->text(), "b");
  // Clearing asks through its own question, so the log has "shouldClear" here and no "change"
  // entry.
  EXPECT_TRUE(field->tapClearButton());
  EXPECT_EQ(field->text(), "");

  delegate->allowEnd = false;
  // Asked to end and refused, the field stays in editing, which is why "shouldEnd" appears twice
  // but "didEnd" once.
  EXPECT_FALSE(field->resignFirstResponder());
  EXPECT_TRUE(field->isEditing());
  delegate->allowEnd = true;
  EXPECT_TRUE(field->resignFirstResponder());
  EXPECT_FALSE(field->isEditing());

  EXPECT_EQ(delegate->log,
            (std::vector<std::string>{"shouldBegin", "shouldBegin", "didBegin", "change 0,0 \"a😀\"",
                                      "change 3,0 \"中\"", "change 4,0 \"!\"", "change 3,1 \"\"",
                                      "change 1,2 \"\"", "change 0,1 \"b\"", "shouldClear",
                                      "shouldEnd", "shouldEnd", "didEnd"}));
  // Six changes went through: two insertions, two deletions, the replacement and the clear. The
  // "x" typed before editing and the refused "!" count for nothing.
  EXPECT_EQ(events.size(), 6u);
  EXPECT_EQ(notified, 6);
  NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(TextEntryTest, ReturnKeyAsksTheDelegateAndEndsOnExit) {
  auto field = add(std::make_shared<UITextField>(CGRectMake(0, 0, 200, 30)));
  auto delegate = std::make_shared<FieldDelegate>();
  field->setDelegate(delegate);
  field->setReturnKeyType(UIReturnKeyType::Go);
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(field->pressReturnKey());  // no "end on exit" targets: editing goes on
  EXPECT_TRUE(field->isEditing());

  int exits = 0;
  field->addTarget(TargetAction([&](const ObjectPtr&) { ++exits; }),
                   UIControlEventEditingDidEndOnExit);
  delegate->allowReturn = false;
  // The delegate's refusal comes first: the exit targets are not called.
  field->pressReturnKey();
  EXPECT_EQ(exits, 0);
  delegate->allowReturn = true;
  field->pressReturnKey();
  // With a target for this event and the delegate's consent, the same key now fires it once and
  // ends editing.
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(delegate->log.back(), "didEnd");

  // Another field taking over ends this one's editing.
  auto other = add(std::make_shared<UITextField>(CGRectMake(0, 40, 200, 30)));
  ASSERT_TRUE(field->becomeFirstResponder());
  ASSERT_TRUE(other->becomeFirstResponder());
  EXPECT_FALSE(field->isEditing());
  // Leaving the window ends it too.
  other->removeFromSuperview();
  EXPECT_FALSE(other->isEditing());
}

TEST_F(TextEntryTest, SecureTextShowsDots) {
  UITextField field;
  field.setPlaceholder("密码");
  EXPECT_EQ(field.displayedText(), "密码");
  field.setText("ab中");
  field.setSecureTextEntry(true);
  // One dot for each character, not for each byte: the text takes five bytes in UTF-8 but shows
  // three dots.
  EXPECT_EQ(field.displayedText(), "•••");
}

TEST_F(TextEntryTest, TextViewEditsWhenEditable) {
  struct Delegate : UITextViewDelegate {
    std::vector<std::string> log;
    bool textView(UITextView&, NSRange r, const std::string& s) override {
      log.push_back("change " + std::to_string(r.location) + " \"" + s + "\"");
      // Refuses a tab, whose "change" entry then has no "did" after it.
      return s != "\t";
    }
    void textViewDidChange(UITextView& v) override { log.push_back("did " + v.text()); }
    void textViewDidBeginEditing(UITextView&) override { log.push_back("begin"); }
    void textViewDidEndEditing(UITextView&) override { log.push_back("end"); }
  };
  auto delegate = std::make_shared<Delegate>();
  auto caption = add(std::make_shared<UITextView>(CGRectMake(0, 0, 200, 100)));
  caption->setEditable(false);
  caption->setText("只读");
  EXPECT_FALSE(caption->becomeFirstResponder());

  auto view = add(std::make_shared<UITextView>(CGRectMake(0, 100, 200, 100)));
  view->setDelegate(delegate);
  ASSERT_TRUE(view->becomeFirstResponder());
  view->insertText("hi");
  // In a text view the return key types a line break, which passes through the same question as
  // other text: "change 2" comes right after the two units of "hi".
  view->pressReturnKey();
  EXPECT_FALSE(view->insertText("\t"));
  // The "end" that closes the log comes from this call, as nothing here resigns the first
  // responder.
  view->setEditable(false);  // stops editing
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"begin", "change 0 \"hi\"", "did hi",
                                                     "change 2 \"\n\"", "did hi\n",
                                                     "change 3 \"\t\"", "end"}));
}

TEST_F(TextEntryTest, TextViewScrollsTextTallerThanItself) {
  auto view = add(std::make_shared<UITextView>(CGRectMake(0, 0, 200, 100)));
  view->setText("短");
  EXPECT_EQ(view->contentSize().width, 200);
  EXPECT_LE(view->contentSize().height, 100);

  std::string lines;
  for (int i = 0; i < 30; ++i) lines += "第" + std::to_string(i) + "行\n";
  view->setText(lines);
  const double tall = view->contentSize().height;
  EXPECT_EQ(tall, view->sizeThatFits({200, 0}).height);
  EXPECT_GT(tall, 300);
  // The furthest scroll that still fills the view: the content's height less the view's own 100.
  view->setContentOffset({0, tall - 100});
  // The content offset is the origin of the bounds, so scrolling moves the bounds and leaves the
  // frame alone.
  EXPECT_EQ(view->bounds().origin.y, tall - 100);

  // A narrower view wraps the text again and its content follows.
  view->setFrame(CGRectMake(0, 0, 20, 100));
  view->layoutIfNeeded();
  EXPECT_EQ(view->contentSize().width, 20);
  EXPECT_GT(view->contentSize().height, tall);
}

TEST_F(TextEntryTest, SearchBarPassesItsPartsOnToItsDelegate) {
  struct Delegate : UISearchBarDelegate {
    std::vector<std::string> log;
    void searchBarTextDidBeginEditing(UISearchBar&) override { log.push_back("begin"); }
    void searchBar(UISearchBar&, const std::string& text) override { log.push_back("text " + text); }
    // Asked before the text changes. Refusing "#" keeps it out of the field, so no "text" entry
    // follows for it.
    bool searchBar(UISearchBar&, NSRange, const std::string& text) override { return text != "#"; }
    void searchBarSearchButtonClicked(UISearchBar&) override { log.push_back("search"); }
    void searchBarCancelButtonClicked(UISearchBar& bar) override {
      log.push_back("cancel");
      // Cancel does not have to end editing by itself here: this call does, and puts "end" after
      // "cancel" in the log.
      bar.resignFirstResponder();
    }
    void searchBar(UISearchBar&, long scope) override { log.push_back("scope " + std::to_string(scope)); }
    void searchBarTextDidEndEditing(UISearchBar&) override { log.push_back("end"); }
  };
  auto delegate = std::make_shared<Delegate>();
  auto bar = add(std::make_shared<UISearchBar>());
  bar->setDelegate(delegate);
  bar->setShowsCancelButton(true);
  bar->setScopeButtonTitles({"标题", "作者"});
  bar->setShowsScopeBar(true);
  // The bar was made without a frame, so its height comes from here. The scope bar is switched on
  // first so that the 88 can include it.
  bar->sizeToFit();
  EXPECT_EQ(bar->frame().size.height, 88);
  // Layout has to run before the taps below, which need the cancel button and scope bar in place
  // inside the bar.
  bar->layoutIfNeeded();
  ASSERT_EQ(bar->cancelButton()->superview(), bar.get());
  ASSERT_EQ(bar->scopeBar()->superview(), bar.get());

  ASSERT_TRUE(bar->becomeFirstResponder());
  bar->searchField()->insertText("猫");
  bar->searchField()->insertText("#");
  bar->searchField()->pressReturnKey();
  // Five points from the right edge falls in the last of the two scopes, index 1.
  tapView(*bar->scopeBar(), CGPoint{bar->scopeBar()->bounds().size.width - 5, 10});
  tapView(*bar->cancelButton());
  // Text set from code is reported as well, even though editing has already ended.
  bar->setText("狗");
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"begin", "text 猫", "search", "scope 1",
                                                     "cancel", "end", "text 狗"}));
  EXPECT_EQ(bar->selectedScopeButtonIndex(), 1);
}

}  // namespace
}  // namespace qimu
