/*
 * Checks how a screen follows the keyboard and keeps an accessory bar above it. A test puts an
 * Editor on screen, then either posts keyboard notifications by hand or lets a text field bring
 * the keyboard up. The screen stores the frame and duration while a notification is being
 * delivered, but the show hooks wait for a turn of the main run loop, so tests call runPending or
 * advance the clock before reading the log. Results are read from the Editor's call log, the bar's
 * frame and the running animations.
 */
#include "kit/kw_progress_key_view_controller.h"

#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/keyboard_host.h"
#include "platform/ui/ns_value.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_navigation_controller.h"

namespace qimu {
namespace {

using testing::CallLog;

// An editor with an accessory bar 44 points high, recording the keyboard hooks.
class Editor : public KWProgressKeyViewController {
 public:
  // Read when the screen comes up, so a test that wants no observation sets monitor to false
  // before showWindow.
  bool needMonitorKeyBoard() override { return monitor; }
  bool needShowKeyBoardTopView() override { return true; }
  UIViewPtr keyBoardTopView() override {
    // The count shows whether a bar already in place is reused or asked for again.
    ++topViewAsked;
    return bar;
  }
  void willShowKeyboard() override { calls.push_back("willShow"); }
  void willHideKeyboard() override { calls.push_back("willHide"); }
  void knWillShowFramKeyboard() override { calls.push_back("knWillShow"); }
  void knWillHideFramKeyboard() override { calls.push_back("knWillHide"); }
  void knWillChangeFramKeyboard() override { calls.push_back("knWillChange"); }
  void knDidChangeFramKeyboard() override { calls.push_back("knDidChange"); }

  bool monitor = true;
  // Only the height of 44 matters for the result: placement gives the bar a new origin and the
  // width of the screen's view.
  UIViewPtr bar = std::make_shared<UIView>(CGRectMake(0, 0, 320, 44));
  int topViewAsked = 0;
  CallLog calls;
};

// A window at keyboard level holding the platform's keyboard view.
class KeyboardWindow : public UIWindow {
 public:
  // Answers the platform's own class name, so that a search by name can match this window.
  std::string className() const override { return "UITextEffectsWindow"; }
};
class KeyboardView : public UIView {
 public:
  using UIView::UIView;
  std::string className() const override { return "UIKeyboard"; }
};

// The two halves of a keyboard are kept apart here: post() sends a notification without putting up
// any view, and showKeyboardView() puts up the view without sending a notification. A test can
// therefore check what the screen does when one is there without the other.
class KWProgressKeyViewControllerTest : public testing::UITest {
 protected:
  void post(const char* name, const CGRect& end, double duration) {
    NotificationCenter::defaultCenter().post(
        name, Value(), Dictionary{{"UIKeyboardFrameEndUserInfoKey", Value(NSValue::valueWithCGRect(end))},
                                  {"UIKeyboardAnimationDurationUserInfoKey", Value(duration)}});
  }
  void postHide() { NotificationCenter::defaultCenter().post("UIKeyboardWillHideNotification"); }
  // The keyboard as the platform shows it: its view in a window of its own.
  void showKeyboardView() {
    // Held by the fixture, because the window must outlive this function for the following hide to
    // find it.
    keyboardWindow = std::make_shared<KeyboardWindow>();
    keyboardWindow->addSubview(std::make_shared<KeyboardView>(CGRectMake(0, 264, 320, 216)));
    keyboardWindow->setWindowLevel(UIWindowLevelStatusBar + 1);
    keyboardWindow->setHidden(false);
  }

  std::shared_ptr<Editor> editor = std::make_shared<Editor>();
  std::shared_ptr<UIWindow> keyboardWindow;
  // 264 + 216 = 480, so the frame ends at the bottom edge of a screen 480 points high.
  const CGRect keyboard = CGRectMake(0, 264, 320, 216);
};

TEST_F(KWProgressKeyViewControllerTest, TheAccessoryBarRisesAboveTheKeyboardAndLeavesWithIt) {
  showWindow(editor);
  // Being shown is enough to switch observation on; the test makes no call for it.
  EXPECT_TRUE(editor->addNot());
  EXPECT_DOUBLE_EQ(editor->mKeyBoardAnimationTimer(), 0.75);

  post("UIKeyboardWillShowNotification", keyboard, 0.25);
  // The frame and the duration are already in place before the run loop turns, while the hooks are
  // still waiting.
  EXPECT_EQ(editor->mKeyboardBounds(), keyboard);
  EXPECT_DOUBLE_EQ(editor->mKeyBoardAnimationTimer(), 0.25);
  EXPECT_TRUE(editor->calls.empty()) << "the hooks come one turn later";
  RunLoop::main().runPending();
  EXPECT_EQ(editor->calls, (CallLog{"willShow", "knWillShow"}));

  ASSERT_EQ(editor->bar->superview(), editor->view().get());
  EXPECT_EQ(editor->bar->tag(), 7879);
  const double height = editor->view()->bounds().size.height;
  const double width = editor->view()->bounds().size.width;
  // The bar's top is the view's height less the keyboard's 216 and the bar's own 44, so its lower
  // edge touches the keyboard.
  EXPECT_EQ(editor->bar->frame(), CGRectMake(0, height - 216 - 44, width, 44));
  const auto animations = UIView::runningAnimations();
  ASSERT_FALSE(animations.empty());
  EXPECT_EQ(animations.back().name, "upview animation");
  EXPECT_DOUBLE_EQ(animations.back().duration, 0.25);

  // A second show finds the placed bar and does not ask for another.
  post("UIKeyboardWillShowNotification", keyboard, 0.25);
  RunLoop::main().runPending();
  EXPECT_EQ(editor->topViewAsked, 1);

  // On hide the bar goes only when the keyboard view and its window are found.
  editor->calls.clear();
  // No keyboard window exists yet, so this first hide leaves the bar where it is.
  postHide();
  EXPECT_EQ(editor->bar->superview(), editor->view().get());
  showKeyboardView();
  postHide();
  EXPECT_FALSE(editor->bar->superview());
  RunLoop::main().runPending();
  // Two hides with no runPending between them log willHide twice but knWillHide once.
  EXPECT_EQ(editor->calls, (CallLog{"willHide", "willHide", "knWillHide"}));
}

TEST_F(KWProgressKeyViewControllerTest, ATextFieldBeginningToEditBringsTheKeyboardsFrame) {
  showWindow(editor);
  auto field = std::make_shared<UITextField>(CGRectMake(10, 100, 200, 30));
  editor->view()->addSubview(field);
  // From here the notifications come from the platform's keyboard, not from post(), so their order
  // is the real one.
  ASSERT_TRUE(field->becomeFirstResponder());
  const CGRect up = KeyboardHost::frame();
  EXPECT_GT(up.size.height, 0);
  EXPECT_EQ(editor->mKeyboardBounds(), up);
  RunLoop::main().runPending();
  // The frame change arrives ahead of the show, which puts knWillChange first.
  EXPECT_EQ(editor->calls, (CallLog{"knWillChange", "willShow", "knWillShow"}));
  EXPECT_EQ(editor->bar->superview(), editor->view().get());

  editor->calls.clear();
  field->resignFirstResponder();
  clock.advance(1);
  RunLoop::main().runPending();
  EXPECT_EQ(editor->calls, (CallLog{"willHide", "knWillChange", "knWillHide", "knDidChange"}))
      << "the frame change is posted before the hide";
}

TEST_F(KWProgressKeyViewControllerTest, AFirstPlacementStartsBelowTheScreenWithTheDefaultTime) {
  showWindow(editor);
  // Setting the bounds by hand and placing the bar directly skips the notifications, so nothing
  // has replaced the default time of 0.75.
  editor->setMKeyboardBounds(keyboard);
  editor->addSubViewKeyBoardTopView(nullptr);
  const auto animations = UIView::runningAnimations();
  ASSERT_FALSE(animations.empty());
  EXPECT_DOUBLE_EQ(animations.back().duration, 0.75) << "before any keyboard notification";
  // At the animation's start the bar is still at its starting place, y = 1024.
  EXPECT_DOUBLE_EQ(editor->bar->layer()->presentationLayer()->frame().origin.y, 1024);
  const double height = editor->view()->bounds().size.height;
  // The view's own frame is already the final one, while the presentation layer above still shows
  // the start of the movement.
  EXPECT_EQ(editor->bar->frame().origin.y, height - 216 - 44);
}

TEST_F(KWProgressKeyViewControllerTest, InLandscapeTheKeyboardHeightIsItsFramesWidth) {
  showWindow(editor);
  UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientation::LandscapeLeft);
  // The frame is 162 wide and 480 high, as a turned keyboard is in upright coordinates. Taking its
  // height would lift the bar by 480 instead of 162.
  editor->setMKeyboardBounds(CGRectMake(0, 0, 162, 480));
  editor->addSubViewKeyBoardTopView(nullptr);
  const double height = editor->view()->bounds().size.height;
  EXPECT_EQ(editor->bar->frame().origin.y, height - 162 - 44);
}

TEST_F(KWProgressKeyViewControllerTest, ABurstOfFrameChangesGivesOneCallOfEachHook) {
  showWindow(editor);
  post("UIKeyboardWillShowNotification", keyboard, 0.25);
  RunLoop::main().runPending();
  editor->calls.clear();

  // Posts fall at 0, 0.05 and 0.10 s with heights 252, 253 and 254, and the loop ends at 0.15 s.
  // Each change starts the 0.1 s wait again: at 0.19 s only 0.09 s have passed since the last one,
  // and at 0.21 s the wait is over and the bar moves once, to the last height, 254.
  for (int i = 0; i < 3; ++i) {
    post("UIKeyboardWillChangeFrameNotification", CGRectMake(0, 228 - i, 320, 252 + i), 0.25);
    post("UIKeyboardDidChangeFrameNotification", CGRectMake(0, 228 - i, 320, 252 + i), 0.25);
    clock.advance(0.05);
  }
  EXPECT_EQ(editor->calls, (CallLog{"knWillChange", "knDidChange", "knWillChange", "knDidChange",
                                    "knWillChange", "knDidChange"}))
      << "one call per turn";
  const double height = editor->view()->bounds().size.height;
  EXPECT_EQ(editor->bar->frame().origin.y, height - 216 - 44) << "not moved yet";
  clock.advance(0.04);
  EXPECT_EQ(editor->bar->frame().origin.y, height - 216 - 44) << "0.1 s after the last only";
  clock.advance(0.02);
  EXPECT_EQ(editor->bar->frame().origin.y, height - 254 - 44);
  // The name tells this later move apart from the first placement, which runs as "upview
  // animation".
  EXPECT_EQ(UIView::runningAnimations().back().name, "reflush upview animation");
}

TEST_F(KWProgressKeyViewControllerTest, ObservationFollowsTheScreenOnAndOffScreen) {
  auto other = std::make_shared<UIViewController>();
  auto nav = std::make_shared<UINavigationController>(editor);
  showWindow(nav);
  // Pushed without animation, so the editor is off screen at once and the clock need not move.
  nav->pushViewController(other, false);
  EXPECT_FALSE(editor->addNot()) << "off at viewDidDisappear:";
  post("UIKeyboardWillShowNotification", keyboard, 0.25);
  RunLoop::main().runPending();
  EXPECT_TRUE(editor->calls.empty());

  nav->popViewControllerAnimated(false);
  EXPECT_TRUE(editor->addNot()) << "on again when the editor comes back";
  post("UIKeyboardWillShowNotification", keyboard, 0.25);
  RunLoop::main().runPending();
  EXPECT_EQ(editor->calls, (CallLog{"willShow", "knWillShow"}));

  auto quiet = std::make_shared<Editor>();
  quiet->monitor = false;
  showWindow(quiet);
  EXPECT_FALSE(quiet->addNot());
}

}  // namespace
}  // namespace qimu
