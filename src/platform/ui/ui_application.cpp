/*
 * Holds the application's shared state and tells the delegate, observers, windows and controllers
 * when it changes. Life-cycle steps call the delegate first and then post the notification. The
 * key window is the starting point for status-bar appearance, rotation and actions without a
 * target: its root controller, or its first responder, leads to whoever answers. Changes of
 * orientation or status-bar visibility are stored before the controllers' views are laid out
 * again, so that layout sees the new values.
 */
#include "platform/ui/ui_application.h"

#include "platform/ui/keyboard_host.h"

#include <algorithm>

#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/ca_transaction.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_view_controller.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

// The one place the application lives: the application context.
struct SharedApplication {
  // Must be owned by a shared_ptr: post() calls shared_from_this() to name the application as the
  // sender.
  std::shared_ptr<UIApplication> application = std::make_shared<UIApplication>();
};

// Marks every controller's view in the tree for layout (bars follow the status bar).
void markControllerViews(UIView& view) {
  // Only marks; relayoutControllerViews() does the layout. The walk covers the whole subtree, so
  // views of nested controllers are reached through plain views between them.
  if (view.viewController()) view.setNeedsLayout();
  for (const auto& subview : view.subviews()) markControllerViews(*subview);
}

// The controller whose status-bar answers stand: the root, then what is presented over it
// in full screen (or what captures the status bar), then down the children it names.
UIViewController* statusBarController(UIViewController* root, bool forHidden) {
  // A non-null root always gives a non-null result. If the root presents A in full screen and A
  // names its child B, the answer is B; once A is being dismissed, the root and its named children
  // decide instead.
  UIViewController* c = root;
  while (c) {
    auto presented = c->presentedViewController();
    if (presented && !presented->isBeingDismissed() &&
        (presented->effectivePresentationStyle() == UIModalPresentationStyle::FullScreen ||
         presented->modalPresentationCapturesStatusBarAppearance())) {
      c = presented.get();
      continue;
    }
    // Style and visibility name their children separately, so the two walks can end at different
    // controllers.
    UIViewController* child = forHidden ? c->childViewControllerForStatusBarHidden()
                                        : c->childViewControllerForStatusBarStyle();
    // A controller that names itself ends the walk; without this check the loop would never
    // finish.
    if (!child || child == c) break;
    c = child;
  }
  return c;
}

}  // namespace

std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
  return AppContext::current().state<SharedApplication>().application;
}

// ---- Windows ----

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
  // Sorts a copy, so windows_ keeps the order of showing. The sort is stable: windows A, B, C at
  // levels 0, 1, 0 come out as A, C, B, with the frontmost last.
  auto sorted = windows_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a->windowLevel() < b->windowLevel();
  });
  return sorted;
}

void UIApplication::windowDidShow(const std::shared_ptr<UIWindow>& window) {
  // Showing a window that is already listed neither duplicates it nor moves it forward.
  if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) {
    windows_.push_back(window);
  }
}

void UIApplication::windowDidHide(const std::shared_ptr<UIWindow>& window) {
  // Removed before the search below, so the window being hidden cannot be picked as its own
  // successor.
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  if (keyWindow_.lock() == window) {
    // The key role goes to the topmost window still shown at the normal level, if any.
    std::shared_ptr<UIWindow> next;
    // The list runs from back to front, so the last match is the topmost. Windows at other levels
    // are passed over, and with no match there is no key window.
    for (const auto& w : windows()) {
      if (w->windowLevel() == UIWindowLevelNormal) next = w;
    }
    // keyWindow_ still names the old window while it resigns and its notification goes out; it
    // changes before the successor is told.
    window->resignKeyWindow();
    NotificationCenter::defaultCenter().post(UIWindowDidResignKeyNotification, Value(window));
    keyWindow_ = next;
    if (next) {
      next->becomeKeyWindow();
      NotificationCenter::defaultCenter().post(UIWindowDidBecomeKeyNotification, Value(next));
    }
    KeyboardHost::setNeedsUpdate();
  }
}

void UIApplication::makeKey(const std::shared_ptr<UIWindow>& window) {
  auto old = keyWindow_.lock();
  // Making the key window key again sends no callbacks or notifications.
  if (old == window) return;
  if (old) {
    old->resignKeyWindow();
    NotificationCenter::defaultCenter().post(UIWindowDidResignKeyNotification, Value(old));
  }
  // Set between the two halves, so the old window resigns while still key and the new one is
  // already key when told.
  keyWindow_ = window;
  window->becomeKeyWindow();
  NotificationCenter::defaultCenter().post(UIWindowDidBecomeKeyNotification, Value(window));
  KeyboardHost::setNeedsUpdate();
}

// ---- Status bar ----

void UIApplication::setStatusBarStyle(UIStatusBarStyle style, bool animated) {
  // The style does not affect statusBarFrame(), so no layout follows.
  statusBarStyle_ = style;
  lastStatusBarAnimation_ = animated ? UIStatusBarAnimation::Fade : UIStatusBarAnimation::None;
}

void UIApplication::setStatusBarHidden(bool hidden, UIStatusBarAnimation animation) {
  // Remembered even when the visibility does not change and the call ends at the next line.
  lastStatusBarAnimation_ = animation;
  if (hidden == statusBarHidden_) return;
  // Set before the layout, during which views may ask for statusBarFrame().
  statusBarHidden_ = hidden;
  relayoutControllerViews();
}

CGRect UIApplication::statusBarFrame() const {
  // An empty rectangle, so code that reserves the bar's height gets 0 while it is hidden.
  if (statusBarHidden_) return CGRectZero;
  return CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, kStatusBarHeight);
}

void UIApplication::setStatusBarOrientation(UIInterfaceOrientation orientation, bool animated) {
  (void)animated;  // the new orientation holds at once
  if (orientation == statusBarOrientation_ || orientation == UIInterfaceOrientation::Unknown) {
    return;
  }
  const auto old = statusBarOrientation_;
  Dictionary will;
  // The "will" notification carries the new orientation and the "did" one the old: going from
  // portrait to landscape, observers get landscape first and portrait afterwards.
  will.set(UIApplicationStatusBarOrientationUserInfoKey, static_cast<int32_t>(orientation));
  post(UIApplicationWillChangeStatusBarOrientationNotification, std::move(will));
  statusBarOrientation_ = orientation;
  const CGRect screen = UIScreen::mainScreen()->bounds();
  // windows() returns a copy, so a window shown or hidden during setFrame() does not disturb the
  // loop.
  for (const auto& window : windows()) window->setFrame(screen);
  relayoutControllerViews();
  Dictionary did;
  did.set(UIApplicationStatusBarOrientationUserInfoKey, static_cast<int32_t>(old));
  post(UIApplicationDidChangeStatusBarOrientationNotification, std::move(did));
}

void UIApplication::updateStatusBarAppearance() {
  auto window = keyWindow();
  UIViewController* root = window ? window->rootViewController().get() : nullptr;
  // Without a key window or a root controller the bar keeps its present style and visibility.
  if (!root) return;
  UIViewController* styleController = statusBarController(root, false);
  UIViewController* hiddenController = statusBarController(root, true);
  statusBarStyle_ = styleController->preferredStatusBarStyle();
  const bool hidden = hiddenController->prefersStatusBarHidden();
  const auto animation = hiddenController->preferredStatusBarUpdateAnimation();
  // Goes through the setter so that views are laid out again only if the visibility really
  // changes.
  setStatusBarHidden(hidden, animation);
}

void UIApplication::relayoutControllerViews() {
  // A copy, because layout can run code that shows or hides windows. Each window is marked before
  // the first is laid out.
  const auto shown = windows_;
  for (const auto& window : shown) markControllerViews(*window);
  for (const auto& window : shown) window->layoutIfNeeded();
}

// ---- Network-activity indicator ----

bool UIApplication::isNetworkActivityIndicatorVisible() const {
  // Counted anonymous requests and named holders are separate; either kind alone keeps the
  // indicator on.
  return anonymousActivity_ > 0 || !activityHolders_.empty();
}

void UIApplication::setNetworkActivityIndicatorVisible(bool visible, const void* holder) {
  if (!holder) {
    // Anonymous calls nest: on, on, off leaves a count of 1 and the indicator visible. An extra
    // off stops at 0, so the next on still shows it.
    anonymousActivity_ = visible ? anonymousActivity_ + 1 : std::max(0L, anonymousActivity_ - 1);
    return;
  }
  // A named holder counts once however often it asks: on, on, off releases it. The pointer is only
  // compared, so it serves as an identity and must be the same in both calls.
  auto it = std::find(activityHolders_.begin(), activityHolders_.end(), holder);
  if (visible && it == activityHolders_.end()) activityHolders_.push_back(holder);
  if (!visible && it != activityHolders_.end()) activityHolders_.erase(it);
}

// ---- Opening addresses ----

bool UIApplication::canOpenURL(const URL& url) const {
  return opener_ && opener_->canOpenURL(url);
}

bool UIApplication::openURL(const URL& url) {
  if (!opener_) {
    qlog("No URL opener is installed: \"" + url.absoluteString() + "\" is not opened");
    return false;
  }
  return opener_->openURL(url);
}

bool UIApplication::handleOpenURL(const URL& url, const std::string& sourceApplication,
                                  const Value& annotation) {
  auto delegate = delegate_;
  // Without a delegate the address is reported as not handled.
  return delegate && delegate->application(*this, url, sourceApplication, annotation);
}

// ---- Life cycle ----

void UIApplication::post(const char* name, Dictionary userInfo) {
  NotificationCenter::defaultCenter().post(name, Value(shared_from_this()), std::move(userInfo));
}

bool UIApplication::launch(const Dictionary& launchOptions) {
  auto delegate = delegate_;
  // A delegate that answers false stops the launch before the notification and before activation.
  // With no delegate the launch goes ahead.
  if (delegate && !delegate->application(*this, launchOptions)) return false;
  post(UIApplicationDidFinishLaunchingNotification);
  becomeActive();
  return true;
}

void UIApplication::becomeActive() {
  if (terminated_ || state_ == UIApplicationState::Active) return;
  // Set before the callbacks, so the delegate and observers see Active, and a nested
  // becomeActive() returns at once.
  state_ = UIApplicationState::Active;
  if (auto delegate = delegate_) delegate->applicationDidBecomeActive(*this);
  post(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::resignActive() {
  if (state_ != UIApplicationState::Active) return;
  if (auto delegate = delegate_) delegate->applicationWillResignActive(*this);
  post(UIApplicationWillResignActiveNotification);
  // Changed last: unlike in becomeActive(), the delegate and observers still see the old state,
  // Active, while they are told.
  state_ = UIApplicationState::Inactive;
}

void UIApplication::enterBackground() {
  if (terminated_ || state_ == UIApplicationState::Background) return;
  // An active application resigns first, so the delegate hears of resigning and then of the
  // background. An inactive one skips that step.
  resignActive();
  state_ = UIApplicationState::Background;
  if (auto delegate = delegate_) delegate->applicationDidEnterBackground(*this);
  post(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::enterForeground() {
  if (terminated_ || state_ != UIApplicationState::Background) return;
  if (auto delegate = delegate_) delegate->applicationWillEnterForeground(*this);
  post(UIApplicationWillEnterForegroundNotification);
  // The "will enter" callbacks above still see Background. The application then passes through
  // Inactive to Active, and becomeActive() sends its own callbacks.
  state_ = UIApplicationState::Inactive;
  becomeActive();
}

void UIApplication::terminate() {
  if (terminated_) return;
  resignActive();
  if (auto delegate = delegate_) delegate->applicationWillTerminate(*this);
  post(UIApplicationWillTerminateNotification);
  // Set after the last callbacks. From here on becomeActive(), enterBackground() and
  // enterForeground() do nothing, so the application cannot come back.
  terminated_ = true;
}

// The delegate hears first, then the observers, then the controllers one by one.
void UIApplication::receiveMemoryWarning() {
  if (auto delegate = delegate_) delegate->applicationDidReceiveMemoryWarning(*this);
  post(UIApplicationDidReceiveMemoryWarningNotification);
  for (const auto& controller : UIViewController::livingControllers()) {
    controller->didReceiveMemoryWarning();
  }
}

// ---- Orientation ----

UIInterfaceOrientationMask UIApplication::supportedInterfaceOrientationsForWindow(UIWindow* window) {
  if (auto delegate = delegate_) {
    // A mask from the delegate replaces the device default entirely; an empty answer falls through
    // to it.
    if (auto mask = delegate->application(*this, window)) return *mask;
  }
  return UIDevice::userInterfaceIdiom() == UserInterfaceIdiom::Pad
             ? UIInterfaceOrientationMaskAll
             : UIInterfaceOrientationMaskAllButUpsideDown;
}

UIViewController* UIApplication::governingController() const {
  auto window = keyWindow();
  UIViewController* c = window ? window->rootViewController().get() : nullptr;
  while (c) {
    auto presented = c->presentedViewController();
    // Follows full-screen presentations only. If the root presents A in full screen and A presents
    // B in another style, A governs. Unlike statusBarController(), this walk does not go down into
    // children.
    if (!presented || presented->effectivePresentationStyle() != UIModalPresentationStyle::FullScreen) {
      break;
    }
    c = presented.get();
  }
  return c;
}

bool UIApplication::rotateToDeviceOrientation(UIDeviceOrientation orientation) {
  // The device's orientation is recorded and announced even when the interface then refuses to
  // follow and the result is false.
  UIDevice::setOrientation(orientation);
  NotificationCenter::defaultCenter().post(UIDeviceOrientationDidChangeNotification);

  const auto to = interfaceOrientationForDevice(orientation);
  const auto from = statusBarOrientation_;
  if (to == UIInterfaceOrientation::Unknown || to == from) return false;
  auto window = keyWindow();
  // The application and the governing controller must both allow the target orientation. Without a
  // governing controller the application's mask decides alone.
  if (!(supportedInterfaceOrientationsForWindow(window.get()) & maskForOrientation(to))) {
    return false;
  }
  UIViewController* governing = governingController();
  if (governing && (!governing->shouldAutorotate() ||
                    !(governing->supportedInterfaceOrientations() & maskForOrientation(to)))) {
    return false;
  }

  // The controllers on screen: every shown window's root and what it presents.
  std::vector<UIViewControllerPtr> controllers;
  // The list is fixed before the first callback, so controllers presented or dismissed during the
  // rotation do not change who is told.
  for (const auto& w : windows()) {
    for (auto c = w->rootViewController(); c; c = c->presented_) controllers.push_back(c);
  }
  Dictionary will;
  will.set(UIApplicationStatusBarOrientationUserInfoKey, static_cast<int32_t>(to));
  post(UIApplicationWillChangeStatusBarOrientationNotification, std::move(will));

  CGSize newSize = UIScreen::mainScreen()->bounds().size;
  // Width and height swap only between portrait and landscape: 320 by 480 becomes 480 by 320,
  // while a turn from portrait to upside down keeps the size.
  if (UIInterfaceOrientationIsLandscape(to) != UIInterfaceOrientationIsLandscape(from)) {
    std::swap(newSize.width, newSize.height);
  }
  UIViewControllerTransitionCoordinator coordinator(kRotationDuration, from, to);
  // Controllers hear the coming size while statusBarOrientation_ and the window frames are still
  // the old ones. Work they hand to the coordinator waits for the run calls below.
  for (const auto& c : controllers) c->viewWillTransitionToSize(newSize, coordinator);

  statusBarOrientation_ = to;
  const CGRect screen = UIScreen::mainScreen()->bounds();
  for (const auto& w : windows()) w->setFrame(screen);
  relayoutControllerViews();

  // Runs once the windows and views have their new layout. Animations come before completions, and
  // both finish inside this call, before the "did" notification.
  coordinator.runAnimations();
  coordinator.runCompletions();

  Dictionary did;
  did.set(UIApplicationStatusBarOrientationUserInfoKey, static_cast<int32_t>(from));
  post(UIApplicationDidChangeStatusBarOrientationNotification, std::move(did));
  return true;
}

// ---- Actions ----

bool UIApplication::sendAction(std::string_view action, UIResponder* target,
                               const ObjectPtr& sender, UIEvent* event) {
  (void)event;
  // An explicit target gets the action directly, with no search along the responder chain, and its
  // result is returned.
  if (target) return target->performAction(action, sender);
  auto window = keyWindow();
  if (!window) return false;
  std::shared_ptr<UIResponder> start = window->firstResponder();
  // The search starts at the first responder, or at the key window itself when there is none. If
  // it finds no performer, the action is reported as not sent.
  UIResponder* from = start ? start.get() : window.get();
  UIResponder* performer = from->targetForAction(action, sender);
  return performer && performer->performAction(action, sender);
}

}  // namespace qimu
