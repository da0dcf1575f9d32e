#pragma once
// BaseModalViewController: the root of every screen. It gives each screen, in one place:
//
//   - a fixed order of life-cycle hooks: addObservers once per loaded view (from viewDidLoad),
//     kw_viewDidLoad on the first viewWillAppear: and kw_viewWillAppear: on every later one,
//     both before the platform's own viewWillAppear:; removeObservers when the view is
//     unloaded and when the screen goes away;
//   - the status bar of system 7 and later: a coloured view behind it, light or dark text,
//     hiding;
//   - a right swipe starting near the left edge that goes back inside a navigation controller;
//   - a back action that asks a dismiss delegate to close a modally shown screen, pops through
//     a pop delegate, pops the navigation stack or dismisses, by rule (backAction);
//   - wrappers for presenting and dismissing modally shown controllers;
//   - rotation rules (phone: portrait only; tablet: every orientation);
//   - showStatusBarMessage, the one-call way to show a short text in the message strip.
//
// A screen that registers observers in addObservers with itself as their owner has them
// removed when it goes away even if its removeObservers is not reached from this class's
// destructor (C++ calls no override from there): the destructor drops every registration of
// the default notification centre made under the screen's address. A screen whose
// removeObservers does more calls autoRemoveObservers() from its own destructor.
//
// Main thread only. Hold screens in std::shared_ptr.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_gesture_recognizer.h"
#include "platform/ui/ui_swipe_gesture_recognizer.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {

// The notification the message strip shows; its object is the text.
inline constexpr char APP_STATUES_BAR_MESSAGENOTIFICATION[] = "APP_STATUES_BAR_MESSAGENOTIFICATION";

// The object that closes a modally shown screen. Sent first willDissModalViewController:,
// then DidDissModalViewController:, where the delegate performs the dismissal.
class BaseModalViewControllerDelegate {
 public:
  virtual ~BaseModalViewControllerDelegate() = default;
  virtual void willDissModalViewController(UIViewController& controller) { (void)controller; }
  virtual void DidDissModalViewController(UIViewController& controller) { (void)controller; }
};

// The object told before and after a screen is popped. A delegate that does not override an
// operation does not hear it.
class NavigationPopedViewControllerDelegate {
 public:
  virtual ~NavigationPopedViewControllerDelegate() = default;
  virtual void willPopNavViewController(UIViewController& controller) { (void)controller; }
  virtual void DidPopNavViewController(UIViewController& controller) { (void)controller; }
  // `willPopNavViewController:popStatus:` / `DidPopNavViewController:popStatus:`.
  virtual void willPopNavViewController(UIViewController& controller, bool popStatus) {
    (void)controller;
    (void)popStatus;
  }
  virtual void DidPopNavViewController(UIViewController& controller, bool popStatus) {
    (void)controller;
    (void)popStatus;
  }
};

class BaseModalViewController : public UIViewController,
                                public BaseModalViewControllerDelegate,
                                public UIGestureRecognizerDelegate {
 public:
  BaseModalViewController() = default;
  // `initWithNibName:bundle:`.
  explicit BaseModalViewController(std::string nibName) : UIViewController(std::move(nibName)) {}
  ~BaseModalViewController() override;

  std::string className() const override { return "BaseModalViewController"; }

  // ---- Delegates (not retained) ----
  std::shared_ptr<BaseModalViewControllerDelegate> dissDelegate() const {
    return dissDelegate_.lock();
  }
  void setDissDelegate(std::weak_ptr<BaseModalViewControllerDelegate> delegate) {
    dissDelegate_ = std::move(delegate);
  }
  std::shared_ptr<NavigationPopedViewControllerDelegate> navDelegate() const {
    return navDelegate_.lock();
  }
  void setNavDelegate(std::weak_ptr<NavigationPopedViewControllerDelegate> delegate) {
    navDelegate_ = std::move(delegate);
  }

  // ---- Fields ----
  bool isAddNotes() const { return isAddNotes_; }
  bool isHideStatusBar() const { return isHideStatusBar_; }
  bool notCallDidLoaded() const { return notCallDidLoaded_; }
  void setNotCallDidLoaded(bool value) { notCallDidLoaded_ = value; }
  bool handledCustomTopView() const { return handledCustomTopView_; }
  void setHandledCustomTopView(bool value) { handledCustomTopView_ = value; }
  // The back swipe; made when the view loads inside a navigation controller, else none.
  const std::shared_ptr<UISwipeGestureRecognizer>& swipGesuter() const { return swipGesuter_; }
  void setSwipGesuter(std::shared_ptr<UISwipeGestureRecognizer> recognizer) {
    swipGesuter_ = std::move(recognizer);
  }

  // ---- Hooks ----
  virtual void addObservers() {}
  virtual void removeObservers() {}
  virtual void kw_viewDidLoad() {}
  virtual void kw_viewWillAppear(bool animated) { (void)animated; }
  // YES gives light status-bar text.
  virtual bool lightStatusBar() const { return false; }
  // The colour behind the status bar (none: clear).
  virtual std::optional<UIColor> statusBarBackgroundColor() const { return UIColor::clearColor(); }
  // Whether viewDidLoad adjusts the top of the screen: system 7 or later, not inside a
  // navigation controller, shown modally, neither as a page sheet nor as a form sheet.
  virtual bool isHandleCustomTopView();
  virtual void handleStatusBackgroundViewAtViewDidLoad() { showStatusBarBackgroundView(); }
  // Subclasses move their top views down (resetView).
  virtual void handleCustomTopViewAtViewDidLoad() {}
  virtual bool layoutIncludesOpaqueBars() const { return true; }
  virtual bool modalPresentationCapturesStatusBar() const { return true; }
  virtual void updateStatusBarFinished() {}
  virtual CGSize popPreferredContentSize() const { return {320, 660}; }
  // Told around a size transition of the platform (version 8 and later).
  virtual void viewWillTransitionToSize() {}
  virtual void viewDidTransitionToSize() {}
  virtual bool shouldHideNavigationBar() const { return false; }
  virtual void trackView(const UIViewPtr& view) { (void)view; }

  // ---- Life cycle ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override;
  void autoAddObservers();
  void autoRemoveObservers();

  // ---- Status bar ----
  UIStatusBarStyle preferredStatusBarStyle() const override;
  bool prefersStatusBarHidden() const override { return isHideStatusBar_; }
  void setStatusBarHidden(bool hidden, bool animated);
  void updateStatuesBar(bool animated);
  // The view behind the status bar, made on first use on system 7 and later (before 7: the
  // field as it is, nothing is made). Its colour and frame are brought up to date on every
  // call.
  UIViewPtr statusBarBackgroundView();
  void showStatusBarBackgroundView();
  void hideStatusBarBackgroundView();
  void bringStatusBarBackgroundViewToFront();
  void customExtendedLayout();

  // ---- Navigation and modal presentation ----
  // The back button's action (sender ignored).
  virtual void backAction(const ObjectPtr& sender);
  // The back swipe's action: pops the navigation controller, animated, directly (navDelegate
  // is not told).
  void swipBack(const ObjectPtr& recognizer);
  // Only inside a navigation controller: tells navDelegate before and after popping.
  void popViewControllerAnimated(bool animated);
  void popViewControllerAnimated(bool animated, bool status);
  // Asks dissDelegate to close the screen; dismisses nothing itself.
  void ZCDismissModalViewControllerAnimated(bool animated);
  void kwDismissModalViewControllerAnimated(bool animated);
  void kwPresentModalViewController(UIViewControllerPtr controller, bool animated);
  // The platform's older calls, routed to the two above.
  void presentModalViewController(UIViewControllerPtr controller, bool animated) {
    kwPresentModalViewController(std::move(controller), animated);
  }
  void dismissModalViewControllerAnimated(bool animated) {
    kwDismissModalViewControllerAnimated(animated);
  }
  // `viewController:presentViewController:`: the presenter presents the other, animated.
  void viewControllerPresentViewController(UIViewController& presenter,
                                           UIViewControllerPtr presented);
  // `viewController:dismissViewController:`: the presenter dismisses what it presents,
  // animated (the second argument is not used).
  void viewControllerDismissViewController(UIViewController& presenter,
                                           const UIViewControllerPtr& presented);
  void willDissModalViewController(UIViewController& controller) override { (void)controller; }
  void DidDissModalViewController(UIViewController& controller) override { (void)controller; }

  // ---- Messages to the user ----
  // Posts APP_STATUES_BAR_MESSAGENOTIFICATION with the text for a non-empty text; anything
  // else does nothing.
  void showStatusBarMessage(const Value& message);
  void ShowTipMessage(const Value& message) { showStatusBarMessage(message); }
  void ShowAlertMessage(const Value& message) { showStatusBarMessage(message); }

  // ---- Geometry and layout ----
  bool isLandscapeMode() const;
  bool isDeviceLandscapeMode() const;
  // On a tablet under system 7 or later popPreferredContentSize; else the view's size.
  CGSize preferredContentSize() const;
  CGRect popiPadContentViewFrame() const;
  void setTabBarHidden(bool hidden);
  void resetView(const UIViewPtr& view, double yoffset, double heightOffSet, bool animation);
  void resetView(const UIViewPtr& view, double yoffset, double heightOffSet) {
    resetView(view, yoffset, heightOffSet, false);
  }

  // ---- Rotation ----
  bool shouldAutorotate() const override;
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
  UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
  void viewWillTransitionToSize(CGSize size,
                                UIViewControllerTransitionCoordinator& coordinator) override;

  // ---- Back swipe ----
  // Only the back swipe, and only when it begins within kSwipeEdgeWidth of the view's left
  // edge.
  bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;
  // Other recognisers may go on with the screen's own, but the back swipe goes alone.
  bool shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& recognizer,
                                                          UIGestureRecognizer& other) override;

  static constexpr double kSwipeEdgeWidth = 100;
  static constexpr double kResetViewAnimationDuration = 0.35;

 private:
  std::weak_ptr<BaseModalViewControllerDelegate> dissDelegate_;
  std::weak_ptr<NavigationPopedViewControllerDelegate> navDelegate_;
  bool isAddNotes_ = false;
  bool isHideStatusBar_ = false;
  UIViewPtr statusBarBackgroundView_;
  std::shared_ptr<UISwipeGestureRecognizer> swipGesuter_;
  bool notCallDidLoaded_ = false;
  bool handledCustomTopView_ = false;
  std::recursive_mutex lock_;
};

}  // namespace qimu
