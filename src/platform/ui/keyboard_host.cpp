/*
 * Decides from the key window's first responder whether an input view belongs on screen, and
 * slides a host view in or out to match. Requests enter through setNeedsUpdate, which runs update
 * at once or leaves it pending for the end of the outermost ScopedKeyboardUpdate; update then
 * picks show, hide or nothing. Both moves record the new state first, post the Will notifications,
 * animate the host and post the Did ones at the end. They share one KeyboardState per application
 * context, whose generation number lets a later move silence the end of an earlier one.
 */
#include "platform/ui/keyboard_host.h"

#include "platform/foundation/app_context.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/ns_value.h"
#include "platform/ui/system_keyboard_view.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_key_input.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

// The platform's keyboard animation curve (the value it reports in the user info).
constexpr int kKeyboardAnimationCurve = 7;
constexpr UIWindowLevel kKeyboardWindowLevel = UIWindowLevelNormal + 1;

// Holds the input view and the accessory view above it.
class PeripheralHostView : public UIView {
 public:
  using UIView::UIView;
  std::string className() const override { return "UIPeripheralHostView"; }
};

// Lies above the application's windows; touches outside its views pass through it.
class KeyboardWindow : public UIWindow {
 public:
  using UIWindow::UIWindow;
  std::string className() const override { return "UITextEffectsWindow"; }
  // A hit on the window itself means that no view in it was touched, so null is returned and the
  // touch can go to a window below.
  UIView* hitTest(CGPoint point, UIEvent* event) override {
    UIView* hit = UIWindow::hitTest(point, event);
    return hit == this ? nullptr : hit;
  }
};

// The window, host and system keys are made once and kept. The input and accessory are held from
// show until the hiding animation ends, and the responder is weak so that the keyboard does not
// keep it alive.
struct KeyboardState {
  std::shared_ptr<KeyboardWindow> window;
  std::shared_ptr<PeripheralHostView> host;
  std::shared_ptr<SystemKeyboardView> keys;
  std::weak_ptr<Object> responder;
  UIViewPtr input;
  UIViewPtr accessory;
  bool visible = false;
  // Where the latest move ends, not where the host is in mid-animation.
  CGRect frame;
  // Counts the moves, so that a move's end hears whether another one followed.
  unsigned generation = 0;
  // How many ScopedKeyboardUpdate objects are alive; updates wait while it is above zero.
  int deferral = 0;
  bool pending = false;
  bool pendingReload = false;
};

KeyboardState& keyboard() { return AppContext::current().state<KeyboardState>(); }

CGRect screenBounds() { return UIScreen::mainScreen()->bounds(); }

double systemKeyboardHeight() {
  const DeviceProfile profile = UIDevice::current();
  const bool landscape =
      UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation());
  return landscape ? profile.keyboardLandscapeHeight : profile.keyboardHeight;
}

// The top edge sits on the screen's bottom edge, just out of sight: on a screen 480 high, y is 480
// whatever the height.
CGRect restingFrame(double height) {
  const CGRect screen = screenBounds();
  return CGRectMake(0, CGRectGetMaxY(screen), screen.size.width, height);
}

void ensureViews(KeyboardState& s) {
  // The window stands for all three views, which are made together on the first show.
  if (s.window) return;
  s.window = std::make_shared<KeyboardWindow>(screenBounds());
  s.window->setWindowLevel(kKeyboardWindowLevel);
  s.host = std::make_shared<PeripheralHostView>(restingFrame(0));
  s.window->addSubview(s.host);
  s.keys = std::make_shared<SystemKeyboardView>(CGRectZero);
}

void post(const char* name, const CGRect& begin, const CGRect& end, double duration) {
  Dictionary info;
  info.set(UIKeyboardFrameBeginUserInfoKey, Value(NSValue::valueWithCGRect(begin)));
  info.set(UIKeyboardFrameEndUserInfoKey, Value(NSValue::valueWithCGRect(end)));
  info.set(UIKeyboardAnimationDurationUserInfoKey, Value(duration));
  info.set(UIKeyboardAnimationCurveUserInfoKey, Value(kKeyboardAnimationCurve));
  info.set(UIKeyboardCenterBeginUserInfoKey,
           Value(NSValue::valueWithCGPoint({CGRectGetMidX(begin), CGRectGetMidY(begin)})));
  info.set(UIKeyboardCenterEndUserInfoKey,
           Value(NSValue::valueWithCGPoint({CGRectGetMidX(end), CGRectGetMidY(end)})));
  // Only the size carries information here; the origin is zero.
  info.set(UIKeyboardBoundsUserInfoKey,
           Value(NSValue::valueWithCGRect(CGRectMake(0, 0, end.size.width, end.size.height))));
  NotificationCenter::defaultCenter().post(name, Value(), std::move(info));
}

// The superview checks leave alone a view that has meanwhile been moved to another parent. The
// references are dropped in either case.
void detachContent(KeyboardState& s) {
  if (s.input && s.input->superview() == s.host.get()) s.input->removeFromSuperview();
  if (s.accessory && s.accessory->superview() == s.host.get()) s.accessory->removeFromSuperview();
  s.input.reset();
  s.accessory.reset();
}

void show(KeyboardState& s, const std::shared_ptr<UIResponder>& responder, UIViewPtr input,
          UIViewPtr accessory) {
  ensureViews(s);
  const CGRect screen = screenBounds();
  const double width = screen.size.width;
  const bool system = !input;
  if (system) {
    input = s.keys;
    if (auto* typing = dynamic_cast<UIKeyInput*>(responder.get())) {
      s.keys->setKeyboardType(typing->keyboardType());
    }
  }
  const double inputHeight = system ? systemKeyboardHeight() : input->frame().size.height;
  const double accessoryHeight = accessory ? accessory->frame().size.height : 0;
  const double height = inputHeight + accessoryHeight;
  const CGRect end = CGRectMake(0, CGRectGetMaxY(screen) - height, width, height);
  // With an input view 216 high and an accessory of 44 on a screen 480 high, the end frame has y
  // 220 and height 260. A keyboard that is down starts from y 480; one already up starts from its
  // last target frame.
  const CGRect begin = s.visible ? s.frame : restingFrame(height);

  // Must run before the new views are stored, because detachContent works on the old ones still
  // held in the state.
  if (s.input != input || s.accessory != accessory) detachContent(s);
  s.input = input;
  s.accessory = accessory;
  input->setFrame(CGRectMake(0, accessoryHeight, width, inputHeight));
  // The input view comes first: code looking for the keyboard takes the host's first view.
  s.host->insertSubviewAtIndex(input, 0);
  if (accessory) {
    accessory->setFrame(CGRectMake(0, 0, width, accessoryHeight));
    s.host->addSubview(accessory);
  }
  // Only a keyboard that was down is placed at the start; one already up moves on from where it
  // stands.
  if (!s.visible) s.host->setFrame(begin);
  if (s.window->isHidden()) s.window->setHidden(false);

  // The state is complete before anything is posted, so an observer that asks KeyboardHost during
  // a Will notification gets the new frame.
  s.responder = responder;
  s.visible = true;
  s.frame = end;
  const unsigned generation = ++s.generation;
  const double duration = UIDevice::current().keyboardAnimationDuration;
  post(UIKeyboardWillChangeFrameNotification, begin, end, duration);
  post(UIKeyboardWillShowNotification, begin, end, duration);
  auto host = s.host;
  UIView::animateWithDuration(
      duration, [host, end] { host->setFrame(end); },
      [generation, begin, end, duration](bool) {
        KeyboardState& state = keyboard();
        // A later show or hide has raised the number, and that move posts its own Did
        // notifications.
        if (state.generation != generation) return;
        post(UIKeyboardDidChangeFrameNotification, begin, end, duration);
        post(UIKeyboardDidShowNotification, begin, end, duration);
      });
}

// Called only while the keyboard is visible, so the views exist. The input and accessory stay in
// the host during the animation and slide out with it.
void hide(KeyboardState& s) {
  const CGRect begin = s.frame;
  const CGRect end = restingFrame(begin.size.height);
  s.visible = false;
  s.frame = end;
  s.responder.reset();
  const unsigned generation = ++s.generation;
  const double duration = UIDevice::current().keyboardAnimationDuration;
  post(UIKeyboardWillChangeFrameNotification, begin, end, duration);
  post(UIKeyboardWillHideNotification, begin, end, duration);
  auto host = s.host;
  UIView::animateWithDuration(
      duration, [host, end] { host->setFrame(end); },
      [generation, begin, end, duration](bool) {
        KeyboardState& state = keyboard();
        // A show that began during this hide has raised the number; without the check, its views
        // would be detached and its window hidden here.
        if (state.generation != generation) return;
        // Gone from the screen: the views leave the keyboard and its window goes.
        detachContent(state);
        state.window->setHidden(true);
        post(UIKeyboardDidChangeFrameNotification, begin, end, duration);
        post(UIKeyboardDidHideNotification, begin, end, duration);
      });
}

void update(bool reload) {
  KeyboardState& s = keyboard();
  auto key = UIApplication::sharedApplication()->keyWindow();
  auto responder = key ? key->firstResponder() : nullptr;
  const bool typing = dynamic_cast<UIKeyInput*>(responder.get()) != nullptr;
  UIViewPtr input = responder ? responder->inputView() : nullptr;
  // A responder that neither takes typing nor brings an input view needs no keyboard, just as if
  // there were no responder.
  if (!responder || (!typing && !input)) {
    if (s.visible) hide(s);
    return;
  }
  UIViewPtr accessory = responder->inputAccessoryView();
  // A responder without an input view of its own is matched against the system keys, which show
  // put in its place.
  const bool sameContent =
      s.responder.lock() == responder && s.accessory == accessory &&
      (input ? s.input == input : s.input == s.keys);
  // Repeated requests for the same content post nothing. A reload goes through even then, since
  // the views' heights may have changed.
  if (s.visible && sameContent && !reload) return;
  show(s, responder, std::move(input), std::move(accessory));
}

}  // namespace

bool KeyboardHost::isVisible() { return keyboard().visible; }

CGRect KeyboardHost::frame() { return keyboard().frame; }

std::shared_ptr<UIView> KeyboardHost::hostView() {
  KeyboardState& s = keyboard();
  if (!s.window || s.window->isHidden()) return nullptr;
  return s.host;
}

std::shared_ptr<UIWindow> KeyboardHost::window() {
  KeyboardState& s = keyboard();
  if (!s.window || s.window->isHidden()) return nullptr;
  return s.window;
}

std::shared_ptr<UIView> KeyboardHost::inputView() { return keyboard().input; }

void KeyboardHost::setNeedsUpdate(bool reloadInputViews) {
  KeyboardState& s = keyboard();
  if (s.deferral > 0) {
    s.pending = true;
    // One reload request among several deferred ones is enough to make the final update a reload.
    s.pendingReload = s.pendingReload || reloadInputViews;
    return;
  }
  update(reloadInputViews);
}

ScopedKeyboardUpdate::ScopedKeyboardUpdate() { ++keyboard().deferral; }

ScopedKeyboardUpdate::~ScopedKeyboardUpdate() {
  KeyboardState& s = keyboard();
  // Scopes nest by counting: with two alive, the inner one brings the count to 1 and returns, and
  // the outer one brings it to 0 and updates.
  if (--s.deferral > 0 || !s.pending) return;
  const bool reload = s.pendingReload;
  // Cleared before update, whose notifications may lead an observer to open a new scope; that
  // scope must find only its own requests pending.
  s.pending = false;
  s.pendingReload = false;
  update(reload);
}

}  // namespace qimu
