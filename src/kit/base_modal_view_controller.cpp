/*
 * Drives subclasses through virtual hooks, with flags deciding which hook runs: isAddNotes_ pairs
 * addObservers with removeObservers, handledCustomTopView_ keeps the top adjustment from
 * repeating, and notCallDidLoaded_ tells the first appearance from later ones. Loading the view
 * registers observers and sets up the top strip and back swipe where they apply; appearing
 * refreshes the layout and status bar. Callbacks that reach back to the screen hold it weakly,
 * while pops and delegate-driven dismissals hold it strongly until the delegate has been told.
 */
#include "kit/base_modal_view_controller.h"

#include "common/app/utility.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_tab_bar_controller.h"

namespace qimu {

BaseModalViewController::~BaseModalViewController() {
  autoRemoveObservers();
  // Registrations a subclass made under this screen's address; its own removeObservers can
  // no longer run from here.
  NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
  // The parent view holds its own reference to this strip, so dropping the field alone would leave
  // it on a view that outlives the screen.
  if (statusBarBackgroundView_) statusBarBackgroundView_->removeFromSuperview();
  statusBarBackgroundView_.reset();
  if (swipGesuter_) {
    // The recogniser is detached from its view first, so a view that outlives the screen no longer
    // carries a swipe belonging to it.
    if (UIView* view = swipGesuter_->view()) view->removeGestureRecognizer(swipGesuter_.get());
    swipGesuter_.reset();
  }
}

// ---- Life cycle ----

void BaseModalViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  autoAddObservers();
  if (Utility::IOSVersion70Late()) {
    customExtendedLayout();
    // The flag keeps handleCustomTopViewAtViewDidLoad from running again on a later load; an
    // override that shifts views by an offset would otherwise add the offset twice.
    if (isHandleCustomTopView() && !handledCustomTopView_) {
      handleStatusBackgroundViewAtViewDidLoad();
      handleCustomTopViewAtViewDidLoad();
      handledCustomTopView_ = true;
    }
  }
  if (navigationController()) {
    auto swipe = std::make_shared<UISwipeGestureRecognizer>();
    // The screen holds the recogniser, so its action must not hold the screen, or the two would
    // keep each other alive.
    std::weak_ptr<Object> weak = weak_from_this();
    swipe->addTarget(TargetAction(weak, "swipBack:", [weak](const ObjectPtr& sender) {
      if (auto self = std::static_pointer_cast<BaseModalViewController>(weak.lock())) {
        self->swipBack(sender);
      }
    }));
    swipe->setDirection(UISwipeGestureRecognizerDirectionRight);
    if (auto self = std::static_pointer_cast<BaseModalViewController>(weak.lock())) {
      // This pointer shares ownership with the screen but points at its
      // UIGestureRecognizerDelegate base, the type the recogniser asks for.
      swipe->setDelegate(std::shared_ptr<UIGestureRecognizerDelegate>(
          self, static_cast<UIGestureRecognizerDelegate*>(this)));
    }
    swipGesuter_ = swipe;
    view()->addGestureRecognizer(swipe);
  }
}

void BaseModalViewController::viewWillAppear(bool animated) {
  // The flag starts false, so the first appearance takes the other branch, sets it and calls
  // kw_viewDidLoad instead of kw_viewWillAppear. Calling setNotCallDidLoaded(false) makes the next
  // appearance count as the first again.
  if (notCallDidLoaded_) {
    kw_viewWillAppear(animated);
  } else {
    // Set before the hook runs, so an appearance triggered from inside kw_viewDidLoad would not
    // start it a second time.
    notCallDidLoaded_ = true;
    kw_viewDidLoad();
  }
  UIViewController::viewWillAppear(animated);
  if (Utility::IOSVersion70Late()) {
    customExtendedLayout();
    updateStatuesBar(animated);
  }
}

void BaseModalViewController::viewDidUnload() {
  autoRemoveObservers();
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Dropping the field makes statusBarBackgroundView build a new strip when it is next asked,
    // instead of returning one that belonged to the unloaded view.
    statusBarBackgroundView_.reset();
  }
  UIViewController::viewDidUnload();
}

void BaseModalViewController::autoAddObservers() {
  // The flag makes repeated calls harmless: observers are added once until autoRemoveObservers
  // clears it.
  if (isAddNotes_) return;
  isAddNotes_ = true;
  addObservers();
}

void BaseModalViewController::autoRemoveObservers() {
  if (!isAddNotes_) return;
  // Cleared before the hook, so a nested call from removeObservers returns at once.
  isAddNotes_ = false;
  removeObservers();
}

bool BaseModalViewController::isHandleCustomTopView() {
  if (!Utility::IOSVersion70Late()) return false;
  if (navigationController()) return false;
  // From system 8 on, a screen counts as modal when something presents it. On system 7 a screen
  // that is itself presenting another one counts too.
  const bool modal = Utility::IOSVersion80Late() ? presentingViewController() != nullptr
                                                 : presentingViewController() != nullptr ||
                                                       presentedViewController() != nullptr;
  if (!modal) return false;
  const UIModalPresentationStyle style = modalPresentationStyle();
  // Page and form sheets do not count as modal screens whose top has to be adjusted.
  return style != UIModalPresentationStyle::PageSheet &&
         style != UIModalPresentationStyle::FormSheet;
}

// ---- Status bar ----

UIStatusBarStyle BaseModalViewController::preferredStatusBarStyle() const {
  return lightStatusBar() ? UIStatusBarStyle::LightContent : UIStatusBarStyle::Default;
}

void BaseModalViewController::setStatusBarHidden(bool hidden, bool animated) {
  UIApplication::sharedApplication()->setStatusBarHidden(hidden, UIStatusBarAnimation::Fade);
  // Stored before updateStatuesBar, because prefersStatusBarHidden answers from this field when
  // the platform asks again.
  isHideStatusBar_ = hidden;
  updateStatuesBar(animated);
}

void BaseModalViewController::updateStatuesBar(bool animated) {
  if (!Utility::IOSVersion70Late()) return;
  if (!animated) {
    setNeedsStatusBarAppearanceUpdate();
    updateStatusBarFinished();
    return;
  }
  std::weak_ptr<Object> weak = weak_from_this();
  // The duration is 0, so what this path adds is order: the appearance update is requested in the
  // animation block and updateStatusBarFinished is called from the completion. Both skip a screen
  // that has gone meanwhile.
  UIView::animateWithDuration(
      0,
      [weak] {
        if (auto self = std::static_pointer_cast<BaseModalViewController>(weak.lock())) {
          self->setNeedsStatusBarAppearanceUpdate();
        }
      },
      [weak](bool) {
        if (auto self = std::static_pointer_cast<BaseModalViewController>(weak.lock())) {
          self->updateStatusBarFinished();
        }
      });
}

UIViewPtr BaseModalViewController::statusBarBackgroundView() {
  // The lock is recursive because statusBarBackgroundColor, a virtual hook, is called while it is
  // held; an override that comes back to this method on the same thread does not deadlock.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!Utility::IOSVersion70Late()) return statusBarBackgroundView_;
  // Asking with viewIfLoaded avoids loading the view merely to measure it; without one the width
  // is 0.
  UIViewPtr view = viewIfLoaded();
  const double w = view ? view->frame().size.width : 0;
  const double h = UIApplication::sharedApplication()->statusBarFrame().size.height;
  if (!statusBarBackgroundView_) {
    statusBarBackgroundView_ = std::make_shared<UIView>(CGRectMake(0, 0, w, h));
    // A new strip starts hidden, so reading it does not make it visible;
    // showStatusBarBackgroundView does.
    statusBarBackgroundView_->setHidden(true);
    if (view) view->addSubview(statusBarBackgroundView_);
  }
  std::optional<UIColor> color = statusBarBackgroundColor();
  statusBarBackgroundView_->setBackgroundColor(color ? *color : UIColor::clearColor());
  // Width and height are taken afresh on each call, so the strip follows rotation and changes of
  // the status bar's height once someone asks for it.
  statusBarBackgroundView_->setFrame(CGRectMake(0, 0, w, h));
  return statusBarBackgroundView_;
}

void BaseModalViewController::showStatusBarBackgroundView() {
  UIViewPtr background = statusBarBackgroundView();
  if (!background) return;
  background->setHidden(false);
  // Views added later would cover the strip, so showing it also raises it. Hiding does the
  // reverse.
  if (UIViewPtr view = viewIfLoaded()) view->bringSubviewToFront(background.get());
}

void BaseModalViewController::hideStatusBarBackgroundView() {
  UIViewPtr background = statusBarBackgroundView();
  if (!background) return;
  background->setHidden(true);
  if (UIViewPtr view = viewIfLoaded()) view->sendSubviewToBack(background.get());
}

void BaseModalViewController::bringStatusBarBackgroundViewToFront() {
  UIViewPtr background = statusBarBackgroundView();
  if (!background) return;
  if (UIViewPtr view = viewIfLoaded()) view->bringSubviewToFront(background.get());
}

void BaseModalViewController::customExtendedLayout() {
  setEdgesForExtendedLayout(UIRectEdgeNone);
  setExtendedLayoutIncludesOpaqueBars(layoutIncludesOpaqueBars());
  setModalPresentationCapturesStatusBarAppearance(modalPresentationCapturesStatusBar());
}

// ---- Navigation and modal presentation ----

void BaseModalViewController::backAction(const ObjectPtr& /*sender*/) {
  // The first rule that matches ends the call: a live dismiss delegate, a live pop delegate, the
  // screen's own navigation stack, the navigation controller around the tab bar, and last a plain
  // dismissal. Both delegates are weak, so one that has been destroyed counts as not set.
  if (dissDelegate()) {
    ZCDismissModalViewControllerAnimated(true);
    return;
  }
  if (navDelegate()) {
    popViewControllerAnimated(true);
    return;
  }
  UINavigationController* navigation = navigationController();
  // A stack of one holds just its root, which cannot be popped; the later rules then get their
  // turn.
  if (navigation && navigation->viewControllers().size() >= 2) {
    navigation->popViewControllerAnimated(true);
    return;
  }
  // Here the whole tab bar controller was pushed onto an outer stack, so going back removes it
  // with all its tabs.
  UITabBarController* tabs = tabBarController();
  if (tabs && tabs->navigationController()) {
    tabs->navigationController()->popViewControllerAnimated(true);
    return;
  }
  kwDismissModalViewControllerAnimated(true);
}

void BaseModalViewController::swipBack(const ObjectPtr& /*recognizer*/) {
  // Directly: a pop delegate hears of the back button's pops, not of the swipe's.
  if (UINavigationController* navigation = navigationController()) {
    navigation->popViewControllerAnimated(true);
  }
}

void BaseModalViewController::popViewControllerAnimated(bool animated) {
  UINavigationController* navigation = navigationController();
  if (!navigation) return;
  // Popping may drop the stack's reference, possibly the last one; this copy keeps the screen
  // valid for the delegate call that follows.
  std::shared_ptr<Object> keep = shared_from_this();
  // The delegate is locked once, so the object told before the pop also lives to be told after it,
  // even if navDelegate is changed in between.
  std::shared_ptr<NavigationPopedViewControllerDelegate> delegate = navDelegate();
  if (delegate) delegate->willPopNavViewController(*this);
  navigation->popViewControllerAnimated(animated);
  if (delegate) delegate->DidPopNavViewController(*this);
}

// Same order as the one-flag version, but it calls the delegate's two-argument operations. The
// status is passed through untouched; a delegate overriding just the one-argument forms hears
// nothing from here.
void BaseModalViewController::popViewControllerAnimated(bool animated, bool status) {
  UINavigationController* navigation = navigationController();
  if (!navigation) return;
  std::shared_ptr<Object> keep = shared_from_this();
  std::shared_ptr<NavigationPopedViewControllerDelegate> delegate = navDelegate();
  if (delegate) delegate->willPopNavViewController(*this, status);
  navigation->popViewControllerAnimated(animated);
  if (delegate) delegate->DidPopNavViewController(*this, status);
}

// The animated flag is ignored, as the delegate performs the dismissal and decides how. Without a
// live delegate nothing happens.
void BaseModalViewController::ZCDismissModalViewControllerAnimated(bool /*animated*/) {
  std::shared_ptr<BaseModalViewControllerDelegate> delegate = dissDelegate();
  if (!delegate) return;
  // The delegate may release the screen while closing it, yet the screen is still passed to the
  // second call.
  std::shared_ptr<Object> keep = shared_from_this();
  delegate->willDissModalViewController(*this);
  delegate->DidDissModalViewController(*this);
}

void BaseModalViewController::kwDismissModalViewControllerAnimated(bool animated) {
  dismissViewControllerAnimated(animated, [] {});
}

void BaseModalViewController::kwPresentModalViewController(UIViewControllerPtr controller,
                                                           bool animated) {
  // Before system 5 the request is dropped silently and the controller is not presented.
  if (!Utility::IOSVersion50Late()) return;
  presentViewController(std::move(controller), animated);
}

void BaseModalViewController::viewControllerPresentViewController(UIViewController& presenter,
                                                                  UIViewControllerPtr presented) {
  presenter.presentViewController(std::move(presented), true, [] {});
}

void BaseModalViewController::viewControllerDismissViewController(
    UIViewController& presenter, const UIViewControllerPtr& /*presented*/) {
  presenter.dismissViewControllerAnimated(true, [] {});
}

// ---- Messages ----

void BaseModalViewController::showStatusBarMessage(const Value& message) {
  // A value that is not a string gives null here and is ignored just like an empty text.
  const std::string* text = message.string();
  if (!text || text->empty()) return;
  NotificationCenter::defaultCenter().post(APP_STATUES_BAR_MESSAGENOTIFICATION, Value(*text));
}

// ---- Geometry and layout ----

bool BaseModalViewController::isLandscapeMode() const {
  // Follows the status bar's orientation, that is, how the interface is turned.
  // isDeviceLandscapeMode asks the device instead, and the two can differ, for instance when the
  // interface does not rotate with a phone.
  return UIInterfaceOrientationIsLandscape(
      UIApplication::sharedApplication()->statusBarOrientation());
}

bool BaseModalViewController::isDeviceLandscapeMode() const {
  return UIDeviceOrientationIsLandscape(UIDevice::orientation());
}

CGSize BaseModalViewController::preferredContentSize() const {
  if (Utility::isiPad() && Utility::IOSVersion70Late()) return popPreferredContentSize();
  // Asking for the size does not load the view; before loading, the answer is 0 by 0.
  UIViewPtr view = viewIfLoaded();
  return view ? view->bounds().size : CGSize{};
}

CGRect BaseModalViewController::popiPadContentViewFrame() const {
  // This height remains for portrait before system 5.1. Landscape gives 660, and portrait from 5.1
  // on gives 916; the width is 320 in each case.
  double height = 616;
  if (isLandscapeMode()) {
    height = 660;
  } else if (Utility::IOSVersion51Late()) {
    height = 916;
  }
  return CGRectMake(0, 0, 320, height);
}

void BaseModalViewController::setTabBarHidden(bool hidden) {
  UITabBarController* tabs = tabBarController();
  if (!tabs) return;
  const UIViewPtr& tabsView = tabs->view();
  const auto& subviews = tabsView->subviews();
  // Fewer than two subviews means there is no content view beside the tab bar to resize.
  if (subviews.size() < 2) return;
  UIViewPtr content = subviews[0];
  // The order of the subviews is not relied on: if the bar comes first, the second one is taken as
  // the content.
  if (std::dynamic_pointer_cast<UITabBar>(content)) content = subviews[1];
  const std::shared_ptr<UITabBar>& tabBar = tabs->tabBar();
  const CGRect bounds = tabsView->bounds();
  if (hidden) {
    content->setFrame(bounds);
  } else {
    // With bounds of 320 by 480 and a bar 49 high, the content gets a height of 431 and ends where
    // the bar begins. When the bar is hidden, it takes the full 480.
    content->setFrame(CGRectMake(bounds.origin.x, bounds.origin.y, bounds.size.width,
                                 bounds.size.height - tabBar->frame().size.height));
  }
  tabBar->setHidden(hidden);
}

void BaseModalViewController::resetView(const UIViewPtr& view, double yoffset, double heightOffSet,
                                        bool animation) {
  if (!view) return;
  const CGRect frame = view->frame();
  // Both offsets are added to the current frame, so repeated calls accumulate. For example, y 0
  // and height 460 with offsets 20 and -20 become y 20 and height 440, which moves the top down
  // and leaves the bottom edge at 460.
  const CGRect moved = CGRectMake(frame.origin.x, frame.origin.y + yoffset, frame.size.width,
                                  frame.size.height + heightOffSet);
  if (!animation) {
    view->setFrame(moved);
    return;
  }
  UIView::animateWithDuration(kResetViewAnimationDuration, [&] { view->setFrame(moved); });
}

// ---- Rotation ----

bool BaseModalViewController::shouldAutorotate() const {
  return Utility::isiPad();
}

UIInterfaceOrientationMask BaseModalViewController::supportedInterfaceOrientations() const {
  return Utility::isiPad() ? UIInterfaceOrientationMaskAll : UIInterfaceOrientationMaskPortrait;
}

UIInterfaceOrientation BaseModalViewController::preferredInterfaceOrientationForPresentation()
    const {
  // Portrait is the one orientation supportedInterfaceOrientations allows on a phone, and a
  // preferred orientation has to be among the supported ones.
  if (!Utility::isiPad()) return UIInterfaceOrientation::Portrait;
  return UIViewController::preferredInterfaceOrientationForPresentation();
}

void BaseModalViewController::viewWillTransitionToSize(
    CGSize /*size*/, UIViewControllerTransitionCoordinator& coordinator) {
  std::weak_ptr<Object> weak = weak_from_this();
  // The size and coordinator are not passed on: subclasses override the hooks without arguments,
  // the first called alongside the transition and the second at its completion. The weak pointer
  // covers a screen released while the transition runs.
  coordinator.animateAlongsideTransition(
      [weak] {
        if (auto self = std::static_pointer_cast<BaseModalViewController>(weak.lock())) {
          self->viewWillTransitionToSize();
        }
      },
      [weak] {
        if (auto self = std::static_pointer_cast<BaseModalViewController>(weak.lock())) {
          self->viewDidTransitionToSize();
        }
      });
}

// ---- Back swipe ----

bool BaseModalViewController::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
  if (&recognizer != swipGesuter_.get()) return false;
  // A touch at x 100 still starts the swipe, one at 101 does not. The position is measured in the
  // screen's own view, not in the window.
  return recognizer.locationInView(viewIfLoaded().get()).x <= kSwipeEdgeWidth;
}

bool BaseModalViewController::shouldRecognizeSimultaneouslyWithGestureRecognizer(
    UIGestureRecognizer& recognizer, UIGestureRecognizer& other) {
  (void)other;
  // Address comparison singles out the back swipe, so other recognisers that use this screen as
  // their delegate get true.
  return &recognizer != swipGesuter_.get();
}

}  // namespace qimu
