#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/ui/keyboard_host.h"
#include "platform/ui/ns_value.h"
#include "platform/ui/system_keyboard_view.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_text_view.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::UITest;

// Finds the keyboard the way code written for the platform does: a view whose description
// begins with "<UIKeyboard", directly in a window that is not a plain window or as the first
// view of a "<UIPeripheralHostView"; `window` gets its window.
UIView* findKeyboard(std::shared_ptr<UIWindow>& window) {
  auto starts = [](const UIView& v, const char* prefix) {
    return v.description().rfind(prefix, 0) == 0;
  };
  UIView* found = nullptr;
  for (const auto& w : UIApplication::sharedApplication()->windows()) {
    if (w->className() == "UIWindow") continue;
    for (const auto& s : w->subviews()) {
      UIView* v = s.get();
      if (starts(*v, "<UIPeripheralHostView") && !v->subviews().empty())
        v = v->subviews().front().get();
      if (starts(*v, "<UIKeyboard")) {
        found = v;
        window = w;
        break;
      }
    }
  }
  return found;
}

struct LoggingFieldDelegate : UITextFieldDelegate {
  explicit LoggingFieldDelegate(std::vector<std::string>& log) : log(log) {}
  std::vector<std::string>& log;
  bool allowEnd = true;
  void textFieldDidBeginEditing(UITextField&) override { log.push_back("didBeginEditing"); }
  bool textFieldShouldEndEditing(UITextField&) override { return allowEnd; }
  void textFieldDidEndEditing(UITextField&) override { log.push_back("didEndEditing"); }
};

class KeyboardTest : public UITest {
 protected:
  KeyboardTest() {
    screen = std::make_shared<UIViewController>();
    window = showWindow(screen);
    const char* names[] = {UIKeyboardWillChangeFrameNotification, UIKeyboardWillShowNotification,
                           UIKeyboardDidChangeFrameNotification,  UIKeyboardDidShowNotification,
                           UIKeyboardWillHideNotification,        UIKeyboardDidHideNotification};
    for (const char* name : names) {
      tokens.push_back(NotificationCenter::defaultCenter().addObserver(
          name, nullptr, [this](const Notification& n) {
            const Dictionary& info = n.userInfo;
            const auto end = NSValue::rectIn(info.get(UIKeyboardFrameEndUserInfoKey));
            const auto begin = NSValue::rectIn(info.get(UIKeyboardFrameBeginUserInfoKey));
            std::string shortName = n.name.substr(10);  // after "UIKeyboard"
            shortName = shortName.substr(0, shortName.size() - 12);  // before "Notification"
            log.push_back(shortName + " " + NSStringFromCGRect(begin.value_or(CGRectNull)) +
                          " -> " + NSStringFromCGRect(end.value_or(CGRectNull)) + " " +
                          std::to_string(info.get(UIKeyboardAnimationDurationUserInfoKey).doubleValue()).substr(0, 4));
          }));
    }
  }
  ~KeyboardTest() override {
    for (const auto& t : tokens) NotificationCenter::defaultCenter().removeObserver(t);
  }
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> view) {
    screen->view()->addSubview(view);
    return view;
  }
  UIViewControllerPtr screen;
  std::shared_ptr<UIWindow> window;
  std::vector<ObserverToken> tokens;
  std::vector<std::string> log;
};

TEST_F(KeyboardTest, FirstResponderChangesMoveTheKeyboardWithItsAccessoryAndInputViews) {
  auto delegate = std::make_shared<LoggingFieldDelegate>(log);
  auto withBar = add(std::make_shared<UITextField>(CGRectMake(10, 80, 200, 30)));
  withBar->setDelegate(delegate);
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 100, 44));
  withBar->setInputAccessoryView(bar);
  auto plain = add(std::make_shared<UITextField>(CGRectMake(10, 120, 200, 30)));
  auto smilies = add(std::make_shared<UITextView>(CGRectMake(10, 160, 200, 100)));
  auto panel = std::make_shared<UIView>(CGRectMake(0, 0, 320, 180));
  smilies->setInputView(panel);

  struct Row {
    const char* step;
    std::function<void()> act;
    std::vector<std::string> now;    // posted at once
    std::vector<std::string> after;  // posted when the keyboard's animation is over
    CGRect frame;
  };
  // Screen 375 x 667; keyboard 216, its bar 44, the smiley panel 180; 0.25 s moves.
  const std::vector<Row> rows = {
      {"the field with a bar", [&] { withBar->becomeFirstResponder(); },
       {"didBeginEditing", "WillChangeFrame {{0, 667}, {375, 260}} -> {{0, 407}, {375, 260}} 0.25",
        "WillShow {{0, 667}, {375, 260}} -> {{0, 407}, {375, 260}} 0.25"},
       {"DidChangeFrame {{0, 667}, {375, 260}} -> {{0, 407}, {375, 260}} 0.25",
        "DidShow {{0, 667}, {375, 260}} -> {{0, 407}, {375, 260}} 0.25"},
       CGRectMake(0, 407, 375, 260)},
      {"the same field again", [&] { withBar->becomeFirstResponder(); }, {}, {},
       CGRectMake(0, 407, 375, 260)},
      {"a field without one", [&] { plain->becomeFirstResponder(); },
       {"didEndEditing", "WillChangeFrame {{0, 407}, {375, 260}} -> {{0, 451}, {375, 216}} 0.25",
        "WillShow {{0, 407}, {375, 260}} -> {{0, 451}, {375, 216}} 0.25"},
       {"DidChangeFrame {{0, 407}, {375, 260}} -> {{0, 451}, {375, 216}} 0.25",
        "DidShow {{0, 407}, {375, 260}} -> {{0, 451}, {375, 216}} 0.25"},
       CGRectMake(0, 451, 375, 216)},
      {"a text view with its own input view", [&] { smilies->becomeFirstResponder(); },
       {"WillChangeFrame {{0, 451}, {375, 216}} -> {{0, 487}, {375, 180}} 0.25",
        "WillShow {{0, 451}, {375, 216}} -> {{0, 487}, {375, 180}} 0.25"},
       {"DidChangeFrame {{0, 451}, {375, 216}} -> {{0, 487}, {375, 180}} 0.25",
        "DidShow {{0, 451}, {375, 216}} -> {{0, 487}, {375, 180}} 0.25"},
       CGRectMake(0, 487, 375, 180)},
      {"back to the keys", [&] {
         smilies->setInputView(nullptr);
         smilies->reloadInputViews();
       },
       {"WillChangeFrame {{0, 487}, {375, 180}} -> {{0, 451}, {375, 216}} 0.25",
        "WillShow {{0, 487}, {375, 180}} -> {{0, 451}, {375, 216}} 0.25"},
       {"DidChangeFrame {{0, 487}, {375, 180}} -> {{0, 451}, {375, 216}} 0.25",
        "DidShow {{0, 487}, {375, 180}} -> {{0, 451}, {375, 216}} 0.25"},
       CGRectMake(0, 451, 375, 216)},
      {"resigning", [&] { smilies->resignFirstResponder(); },
       {"WillChangeFrame {{0, 451}, {375, 216}} -> {{0, 667}, {375, 216}} 0.25",
        "WillHide {{0, 451}, {375, 216}} -> {{0, 667}, {375, 216}} 0.25"},
       {"DidChangeFrame {{0, 451}, {375, 216}} -> {{0, 667}, {375, 216}} 0.25",
        "DidHide {{0, 451}, {375, 216}} -> {{0, 667}, {375, 216}} 0.25"},
       CGRectMake(0, 667, 375, 216)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    log.clear();
    row.act();
    EXPECT_EQ(log, row.now);
    log.clear();
    clock.advance(0.24);
    EXPECT_TRUE(log.empty());
    clock.advance(0.02);
    EXPECT_EQ(log, row.after);
    EXPECT_EQ(KeyboardHost::frame(), row.frame);
  }
}

TEST_F(KeyboardTest, TheKeyboardIsFoundWhereCodeLooksForIt) {
  auto field = add(std::make_shared<UITextField>(CGRectMake(10, 80, 200, 30)));
  auto bar = std::make_shared<UIView>(CGRectMake(0, 0, 100, 44));
  field->setInputAccessoryView(bar);
  std::shared_ptr<UIWindow> found;
  EXPECT_EQ(findKeyboard(found), nullptr);

  // A tap brings the keyboard; the bar sits on top of the keys.
  TouchInjector::tap({50, 95});
  TouchInjector::runUntilIdle();
  ASSERT_TRUE(field->isFirstResponder());
  UIView* keys = findKeyboard(found);
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(found, KeyboardHost::window());
  EXPECT_EQ(keys, KeyboardHost::inputView().get());
  EXPECT_EQ(bar->superview(), keys->superview());
  EXPECT_EQ(bar->convertRectToView(bar->bounds(), nullptr), CGRectMake(0, 407, 375, 44));
  EXPECT_EQ(keys->convertRectToView(keys->bounds(), nullptr), CGRectMake(0, 451, 375, 216));
  EXPECT_TRUE(window->isKeyWindow());
  // A tap on the bar reaches it through the keyboard's window; one beside the keyboard
  // reaches the screen below.
  EXPECT_EQ(found->hitTest({20, 420}, nullptr), bar.get());
  EXPECT_EQ(found->hitTest({20, 100}, nullptr), nullptr);

  // While it hides it is still there; then it is gone with its window.
  window->endEditing(true);
  EXPECT_FALSE(KeyboardHost::isVisible());
  EXPECT_NE(findKeyboard(found), nullptr);
  clock.advance(1);
  EXPECT_EQ(findKeyboard(found), nullptr);
  EXPECT_EQ(KeyboardHost::window(), nullptr);
  EXPECT_EQ(bar->superview(), nullptr);

  // A custom input view is no "UIKeyboard".
  auto panel = std::make_shared<UIView>(CGRectMake(0, 0, 320, 180));
  field->setInputView(panel);
  field->becomeFirstResponder();
  EXPECT_EQ(findKeyboard(found), nullptr);
  EXPECT_EQ(KeyboardHost::inputView(), panel);
}

TEST_F(KeyboardTest, EndEditingResignsTheTextInputBelowTheView) {
  std::vector<std::string> calls;
  auto delegate = std::make_shared<LoggingFieldDelegate>(calls);
  delegate->allowEnd = false;
  auto box = add(std::make_shared<UIView>(CGRectMake(0, 0, 300, 300)));
  auto field = std::make_shared<UITextField>(CGRectMake(10, 10, 200, 30));
  field->setDelegate(delegate);
  box->addSubview(field);
  auto other = add(std::make_shared<UIView>(CGRectMake(0, 300, 300, 300)));

  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_FALSE(other->endEditing(true)) << "not below that view";
  EXPECT_FALSE(box->endEditing(false)) << "the delegate refuses";
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(KeyboardHost::isVisible());
  EXPECT_TRUE(box->endEditing(true)) << "forced";
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_FALSE(field->isEditing());
  EXPECT_FALSE(KeyboardHost::isVisible());
  EXPECT_EQ(calls, (std::vector<std::string>{"didBeginEditing", "didEndEditing"}));
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

struct ReturnCountingDelegate : UITextFieldDelegate {
  int returns = 0;
  bool textFieldShouldReturn(UITextField&) override {
    ++returns;
    return true;
  }
};

// The system keyboard's key showing `title` on its layer on show; null when there is none.
std::shared_ptr<UIButton> keyboardKey(const std::string& title) {
  auto keyboardView = std::dynamic_pointer_cast<SystemKeyboardView>(KeyboardHost::inputView());
  if (!keyboardView) return nullptr;
  for (const auto& key : keyboardView->keys()) {
    if (key.button->titleForState(UIControlStateNormal) == title) return key.button;
  }
  return nullptr;
}

CGPoint keyCentre(const std::shared_ptr<UIButton>& button) {
  const CGRect r = button->convertRectToView(button->bounds(), nullptr);
  return {CGRectGetMidX(r), CGRectGetMidY(r)};
}

// Taps the keys showing the titles, in order.
void tapKeys(const std::vector<std::string>& titles) {
  for (const std::string& title : titles) {
    KeyboardHost::window()->layoutAndDisplayIfNeeded();
    std::shared_ptr<UIButton> button = keyboardKey(title);
    if (!button) {
      ADD_FAILURE() << "no key " << title;
      return;
    }
    TouchInjector::tap(keyCentre(button));
    TouchInjector::runUntilIdle();
  }
}

// Every key of the layer on show lies inside the keyboard's room, none over another, each big
// enough for a finger; the keys of the other layers do not show.
void expectKeysFillTheRoom(const CGRect& room) {
  auto keyboardView = std::dynamic_pointer_cast<SystemKeyboardView>(KeyboardHost::inputView());
  ASSERT_NE(keyboardView, nullptr);
  KeyboardHost::window()->layoutAndDisplayIfNeeded();
  EXPECT_EQ(keyboardView->convertRectToView(keyboardView->bounds(), nullptr), room);
  const auto& keys = keyboardView->keys();
  size_t shown = 0;
  for (const UIViewPtr& view : keyboardView->subviews()) shown += view->isHidden() ? 0 : 1;
  EXPECT_EQ(shown, keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_FALSE(keys[i].button->isHidden()) << keys[i].title;
    const CGRect a = keys[i].button->convertRectToView(keys[i].button->bounds(), nullptr);
    EXPECT_TRUE(CGRectContainsRect(room, a)) << keys[i].title;
    EXPECT_GE(a.size.width, 25) << keys[i].title;
    EXPECT_GE(a.size.height, 38) << keys[i].title;
    for (size_t j = i + 1; j < keys.size(); ++j) {
      const CGRect b = keys[j].button->convertRectToView(keys[j].button->bounds(), nullptr);
      EXPECT_FALSE(CGRectIntersectsRect(a, b)) << keys[i].title << " and " << keys[j].title;
    }
  }
}

TEST_F(KeyboardTest, TheSystemKeyboardShowsItsKeysInTheRoomItTakesAndTheyType) {
  auto field = add(std::make_shared<UITextField>(CGRectMake(10, 80, 200, 30)));
  auto delegate = std::make_shared<ReturnCountingDelegate>();
  field->setDelegate(delegate);
  // A button of the screen lies under the keyboard's room.
  auto below = add(std::make_shared<UIButton>(CGRectMake(0, 440, 375, 227)));
  int belowTaps = 0;
  below->addTarget(TargetAction([&belowTaps](const ObjectPtr&) { ++belowTaps; }),
                   UIControlEventTouchUpInside);

  TouchInjector::tap({50, 95});
  TouchInjector::runUntilIdle();
  clock.advance(1);
  ASSERT_TRUE(KeyboardHost::isVisible());
  auto keyboardView = std::dynamic_pointer_cast<SystemKeyboardView>(KeyboardHost::inputView());
  ASSERT_NE(keyboardView, nullptr);

  // The keyboard fills the frame the application is told, with a colour of its own, and so
  // does every layer of its keys.
  const CGRect room = KeyboardHost::frame();
  EXPECT_EQ(room, CGRectMake(0, 451, 375, 216));
  ASSERT_TRUE(keyboardView->backgroundColor());
  EXPECT_GT(keyboardView->backgroundColor()->alpha(), 0.9);
  EXPECT_EQ(keyboardView->layer(), SystemKeyboardView::Layer::Letters);
  expectKeysFillTheRoom(room);
  tapKeys({"123"});
  EXPECT_EQ(keyboardView->layer(), SystemKeyboardView::Layer::Digits);
  expectKeysFillTheRoom(room);
  tapKeys({"#+="});
  EXPECT_EQ(keyboardView->layer(), SystemKeyboardView::Layer::Symbols);
  expectKeysFillTheRoom(room);
  tapKeys({"ABC"});
  EXPECT_EQ(keyboardView->layer(), SystemKeyboardView::Layer::Letters);
  EXPECT_EQ(field->text(), "");

  // Taps on the keys type into the field, as the person's own typing does: a capital after
  // shift (then small letters again), digits and symbols from their layers.
  tapKeys({"h", "i", ",", "空格", "x", "⌫", "."});
  EXPECT_EQ(field->text(), "hi, .");
  field->setText("");
  tapKeys({"⇧", "S", "e", "c", "r", "e", "t", "123", "1", "#+=", "#", "_", "123", "@", "ABC",
           "⇧", "⇧", "q"});
  EXPECT_EQ(field->text(), "Secret1#_@q");
  EXPECT_FALSE(keyboardView->isShifted());
  tapKeys({"换行"});
  EXPECT_EQ(delegate->returns, 1);
  // A tap between the keys is the keyboard's too: the screen's button beneath hears nothing.
  TouchInjector::tap({1, 453});
  TouchInjector::runUntilIdle();
  EXPECT_EQ(belowTaps, 0);
  EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(KeyboardTest, ANumberFieldGetsTheNumberPadAndEveryFieldTheKeysOfItsType) {
  auto text = add(std::make_shared<UITextField>(CGRectMake(10, 80, 200, 30)));
  auto page = add(std::make_shared<UITextField>(CGRectMake(10, 120, 200, 30)));
  page->setKeyboardType(UIKeyboardType::NumberPad);
  auto price = add(std::make_shared<UITextField>(CGRectMake(10, 160, 200, 30)));
  price->setKeyboardType(UIKeyboardType::DecimalPad);
  auto code = add(std::make_shared<UITextField>(CGRectMake(10, 200, 200, 30)));
  code->setKeyboardType(UIKeyboardType::NumbersAndPunctuation);

  const auto tapInto = [&](const std::shared_ptr<UITextField>& field) {
    const CGRect r = field->frame();
    TouchInjector::tap({CGRectGetMidX(r), CGRectGetMidY(r)});
    TouchInjector::runUntilIdle();
    clock.advance(1);
    ASSERT_TRUE(field->isFirstResponder());
  };
  const auto keyboardView = [] {
    return std::dynamic_pointer_cast<SystemKeyboardView>(KeyboardHost::inputView());
  };
  tapInto(text);
  tapKeys({"123"});
  ASSERT_EQ(keyboardView()->layer(), SystemKeyboardView::Layer::Digits);

  // The page field asks for the number pad: ten digits and delete, no letters, filling the
  // same room.
  tapInto(page);
  const CGRect room = KeyboardHost::frame();
  ASSERT_EQ(keyboardView()->layer(), SystemKeyboardView::Layer::NumberPad);
  expectKeysFillTheRoom(room);
  EXPECT_EQ(keyboardView()->keys().size(), 11u);
  EXPECT_EQ(keyboardKey("q"), nullptr);
  tapKeys({"1", "2", "⌫", "7", "0"});
  EXPECT_EQ(page->text(), "170");

  // A decimal field's pad has the point; digits first for numbers and punctuation; a plain
  // field starts again at the letters.
  tapInto(price);
  EXPECT_EQ(KeyboardHost::frame(), room);
  tapKeys({"3", ".", "5"});
  EXPECT_EQ(price->text(), "3.5");
  tapInto(code);
  EXPECT_EQ(keyboardView()->layer(), SystemKeyboardView::Layer::Digits);
  tapInto(text);
  EXPECT_EQ(keyboardView()->layer(), SystemKeyboardView::Layer::Letters);
  EXPECT_EQ(KeyboardHost::frame(), room);
}

TEST_F(KeyboardTest, NothingUnderTheFingerMovesBetweenThePressAndTheRelease) {
  auto field = add(std::make_shared<UITextField>(CGRectMake(10, 80, 200, 30)));
  // A press on the field does not raise the keyboard; its release does.
  const uint64_t onField = TouchInjector::fingerDown({50, 95});
  TouchInjector::runUntilIdle();
  EXPECT_FALSE(KeyboardHost::isVisible());
  TouchInjector::fingerUp(onField, {50, 95});
  TouchInjector::runUntilIdle();
  clock.advance(1);
  ASSERT_TRUE(KeyboardHost::isVisible());
  KeyboardHost::window()->layoutAndDisplayIfNeeded();

  // A press on a key that changes the keys (the layer key, shift) changes nothing until it
  // is released there: the key pressed is still the key under the finger.
  for (const char* title : {"123", "⇧"}) {
    std::shared_ptr<UIButton> pressed = keyboardKey(title);
    ASSERT_NE(pressed, nullptr) << title;
    const CGPoint at = keyCentre(pressed);
    const auto layerBefore =
        std::dynamic_pointer_cast<SystemKeyboardView>(KeyboardHost::inputView())->layer();
    const uint64_t finger = TouchInjector::fingerDown(at);
    TouchInjector::runUntilIdle();
    KeyboardHost::window()->layoutAndDisplayIfNeeded();
    EXPECT_EQ(std::dynamic_pointer_cast<SystemKeyboardView>(KeyboardHost::inputView())->layer(),
              layerBefore);
    EXPECT_FALSE(pressed->isHidden()) << title;
    EXPECT_EQ(keyboardKey(title), pressed) << title;
    TouchInjector::fingerUp(finger, at);
    TouchInjector::runUntilIdle();
    if (std::string(title) == "123") tapKeys({"ABC"});
  }
  EXPECT_TRUE(std::dynamic_pointer_cast<SystemKeyboardView>(KeyboardHost::inputView())->isShifted());
  EXPECT_EQ(field->text(), "");
}

}  // namespace
}  // namespace qimu
