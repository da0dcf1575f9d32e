#pragma once
// A view controller: owns a screen's view, made on first use (loadView, then viewDidLoad),
// and hears the view's appearance in the platform's order: viewWillAppear: before the view
// goes on screen, viewDidAppear: once it is there (after the transition's animation when
// animated), and the same pair for disappearing. Containers (navigation and tab
// controllers) hold child controllers and pass appearance and rotation on to the children
// on screen. A controller presents another modally over itself (or over the root of its
// containers) and dismisses it again.
//
// An animated transition finishes after its duration on the clock (push and pop 0.35 s,
// present and dismiss 0.4 s); a new transition first finishes the one still running.
// Controllers live in std::shared_ptr. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_orientation.h"
#include "platform/ui/ui_responder.h"
#include "platform/ui/ui_status_bar.h"
#include "platform/ui/ui_tab_bar_item.h"
#include "platform/ui/ui_view.h"
#include "platform/ui/ui_view_controller_transition_coordinator.h"

namespace qimu {

class UINavigationController;
class UITabBarController;
class UISplitViewController;

enum class UIModalPresentationStyle : int {
  FullScreen = 0,
  PageSheet = 1,
  FormSheet = 2,
  CurrentContext = 3,
  Custom = 4,
  OverFullScreen = 5,
  OverCurrentContext = 6,
  Popover = 7,
};

enum class UIModalTransitionStyle : int {
  CoverVertical = 0,
  FlipHorizontal = 1,
  CrossDissolve = 2,
  PartialCurl = 3,
};

using UIRectEdge = unsigned;
inline constexpr UIRectEdge UIRectEdgeNone = 0;
inline constexpr UIRectEdge UIRectEdgeTop = 1u << 0;
inline constexpr UIRectEdge UIRectEdgeLeft = 1u << 1;
inline constexpr UIRectEdge UIRectEdgeBottom = 1u << 2;
inline constexpr UIRectEdge UIRectEdgeRight = 1u << 3;
inline constexpr UIRectEdge UIRectEdgeAll = 15;

using UIViewControllerPtr = std::shared_ptr<UIViewController>;

// The living controllers of one application context (ui_view_controller.cpp).
struct LivingViewControllers;

class UIViewController : public UIResponder {
 public:
  using Completion = std::function<void()>;

  UIViewController();
  // `initWithNibName:bundle:`: the view comes from the interface file of that name.
  explicit UIViewController(std::string nibName);
  // `initWithNibName:bundle:` on a controller made bare by its class name (the class registry's
  // factories): it takes its view from the interface file `nibName` from now on. Answers false,
  // and changes nothing, once the view is loaded.
  bool initWithNibName(std::string nibName);
  ~UIViewController() override;
  UIViewController(const UIViewController&) = delete;
  UIViewController& operator=(const UIViewController&) = delete;

  std::string className() const override { return "UIViewController"; }

  // ---- The view ----
  // The view, loaded on first use (loadView, then viewDidLoad).
  const UIViewPtr& view();
  UIViewPtr viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(UIViewPtr view);
  const std::string& nibName() const { return nibName_; }
  // Makes the view: the first view of the interface file when the controller has one
  // registered, else a plain view the size of the screen.
  virtual void loadView();
  virtual void viewDidLoad() {}
  // The memory warning: by default a view that is not in a window is let go
  // (viewWillUnload, then viewDidUnload); the next use of `view` loads it again.
  virtual void didReceiveMemoryWarning();
  virtual void viewWillUnload() {}
  virtual void viewDidUnload() {}

  // ---- Appearance ----
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  // Starts or ends the controller's (and its shown children's) appearance or
  // disappearance; repeated or contradicting calls are ignored as on the platform (a shown
  // controller does not appear twice).
  void beginAppearanceTransition(bool isAppearing, bool animated);
  void endAppearanceTransition();
  enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };
  AppearanceState appearanceState() const { return appearance_; }
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }
  bool isMovingToParentViewController() const { return movingToParent_; }
  bool isMovingFromParentViewController() const { return movingFromParent_; }

  // ---- Title and items ----
  const std::optional<std::string>& title() const { return title_; }
  // Also the navigation item's title and the tab bar item's.
  virtual void setTitle(std::optional<std::string> title);
  const std::shared_ptr<UINavigationItem>& navigationItem();
  // Made on first use with the controller's title.
  const std::shared_ptr<UITabBarItem>& tabBarItem();
  void setTabBarItem(std::shared_ptr<UITabBarItem> item) { tabBarItem_ = std::move(item); }
  bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
  void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }

  // ---- Containment ----
  UIViewController* parentViewController() const { return parent_; }
  const std::vector<UIViewControllerPtr>& childViewControllers() const { return children_; }
  // Adds a child (willMoveToParentViewController is called; the container calls
  // didMoveToParentViewController when its transition is done).
  void addChildViewController(UIViewControllerPtr child);
  // didMoveToParentViewController(nullptr) is called; the container calls
  // willMoveToParentViewController(nullptr) first.
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(UIViewController* parent) { (void)parent; }
  virtual void didMoveToParentViewController(UIViewController* parent) { (void)parent; }
  // The nearest navigation, tab bar or split view controller above this one (not itself).
  UINavigationController* navigationController() const;
  UITabBarController* tabBarController() const;
  UISplitViewController* splitViewController() const;

  // ---- Modal presentation ----
  // Presents `controller` over this one (over the root of this controller's containers).
  // Nothing happens, with a log line, when that root already presents one, when the
  // controller is already presented or contained, or when this controller's view is not in
  // a window. The completion runs after the presentation (at once when not animated).
  // Screens may override it to note that they are being covered; every older or kit-level
  // way of presenting comes through here.
  virtual void presentViewController(UIViewControllerPtr controller, bool animated,
                                     Completion completion = {});
  // Dismisses what this controller (or the root of its containers) presents, with
  // everything presented above it; or, when it presents nothing, this controller itself
  // when it was presented. The completion runs afterwards.
  void dismissViewControllerAnimated(bool animated, Completion completion = {});
  // The older names of the same.
  void presentModalViewController(UIViewControllerPtr controller, bool animated) {
    presentViewController(std::move(controller), animated);
  }
  void dismissModalViewControllerAnimated(bool animated) { dismissViewControllerAnimated(animated); }
  // The controller that presented this one (or one of its containers); null when none.
  UIViewController* presentingViewController() const;
  // The controller this one (or the root of its containers) presents; null when none.
  UIViewControllerPtr presentedViewController() const;
  UIViewControllerPtr modalViewController() const { return presentedViewController(); }
  UIModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
  void setModalPresentationStyle(UIModalPresentationStyle style) { modalPresentationStyle_ = style; }
  UIModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
  void setModalTransitionStyle(UIModalTransitionStyle style) { modalTransitionStyle_ = style; }
  // The style in effect: sheets and popovers are full screen on a phone.
  UIModalPresentationStyle effectivePresentationStyle() const;
  bool modalPresentationCapturesStatusBarAppearance() const { return capturesStatusBar_; }
  void setModalPresentationCapturesStatusBarAppearance(bool captures) {
    capturesStatusBar_ = captures;
  }
  static constexpr double kPresentationDuration = 0.4;

  // ---- Sizes and layout ----
  CGSize preferredContentSize() const { return preferredContentSize_; }
  void setPreferredContentSize(CGSize size) { preferredContentSize_ = size; }
  // The older name of the preferred content size (the size inside a popover).
  CGSize contentSizeForViewInPopover() const { return preferredContentSize_; }
  void setContentSizeForViewInPopover(CGSize size) { preferredContentSize_ = size; }
  UIRectEdge edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
  void setEdgesForExtendedLayout(UIRectEdge edges) { edgesForExtendedLayout_ = edges; }
  bool extendedLayoutIncludesOpaqueBars() const { return extendedIncludesOpaque_; }
  void setExtendedLayoutIncludesOpaqueBars(bool includes) { extendedIncludesOpaque_ = includes; }
  bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { adjustsScrollViewInsets_ = adjusts; }
  bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
  void setWantsFullScreenLayout(bool wants) { wantsFullScreenLayout_ = wants; }

  // ---- Status bar ----
  virtual UIStatusBarStyle preferredStatusBarStyle() const { return UIStatusBarStyle::Default; }
  virtual bool prefersStatusBarHidden() const { return false; }
  virtual UIStatusBarAnimation preferredStatusBarUpdateAnimation() const {
    return UIStatusBarAnimation::Fade;
  }
  // The child whose answers stand for this controller's; null: its own.
  virtual UIViewController* childViewControllerForStatusBarStyle() const { return nullptr; }
  virtual UIViewController* childViewControllerForStatusBarHidden() const { return nullptr; }
  // The application applies the governing controller's status-bar answers now.
  void setNeedsStatusBarAppearanceUpdate();

  // ---- Rotation ----
  virtual bool shouldAutorotate() const { return true; }
  // All on a tablet, all but upside down on a phone.
  virtual UIInterfaceOrientationMask supportedInterfaceOrientations() const;
  virtual UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const;
  // The application's interface orientation.
  UIInterfaceOrientation interfaceOrientation() const;
  virtual void willRotateToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                double duration) {
    (void)orientation;
    (void)duration;
  }
  virtual void willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                         double duration) {
    (void)orientation;
    (void)duration;
  }
  virtual void didRotateFromInterfaceOrientation(UIInterfaceOrientation fromOrientation) {
    (void)fromOrientation;
  }
  // The view is about to take `size`. The base tells the rotation calls (willRotate now,
  // willAnimateRotation with the transition's animations, didRotate on its completion) and
  // passes the transition on to the children on screen; overrides call it.
  virtual void viewWillTransitionToSize(CGSize size,
                                        UIViewControllerTransitionCoordinator& coordinator);

  // ---- Responder chain ----
  // The view's superview; else the parent; else the presenting controller.
  UIResponder* nextResponder() const override;
  UIWindow* responderWindow() const override;

  // Every living controller, oldest first (the memory warning reaches them all).
  static std::vector<UIViewControllerPtr> livingControllers();

 protected:
  // The children on screen with this controller, which share its appearance and rotation:
  // by default the children whose views are in this controller's view.
  virtual std::vector<UIViewController*> childrenOnScreen() const;
  // Runs `finish` after `duration` on the clock when animated (at once otherwise), as the
  // one running transition; a new transition first finishes this one.
  static void runTransition(bool animated, double duration, std::function<void()> finish);
  // Finishes at once the transition still running, if any.
  static void finishRunningTransition();
  // This controller as a shared_ptr (it must be held by one).
  UIViewControllerPtr sharedController();
  // Unlinks a child without calls (containers manage the calls themselves).
  void detachChild(UIViewController* child);

 private:
  friend class UIApplication;
  friend class UINavigationController;
  friend class UITabBarController;
  friend class UISplitViewController;

  UIViewController* containmentRoot();
  void unloadView();
  // The frame a presented controller's view takes in `window`.
  CGRect presentationFrame(const UIWindow& window) const;

  std::string nibName_;
  UIViewPtr view_;
  std::optional<std::string> title_;
  std::shared_ptr<UINavigationItem> navigationItem_;
  std::shared_ptr<UITabBarItem> tabBarItem_;
  bool hidesBottomBarWhenPushed_ = false;
  UIViewController* parent_ = nullptr;
  std::vector<UIViewControllerPtr> children_;
  UIViewController* presenting_ = nullptr;
  UIViewControllerPtr presented_;
  UIModalPresentationStyle modalPresentationStyle_ = UIModalPresentationStyle::FullScreen;
  UIModalTransitionStyle modalTransitionStyle_ = UIModalTransitionStyle::CoverVertical;
  bool capturesStatusBar_ = false;
  CGSize preferredContentSize_;
  UIRectEdge edgesForExtendedLayout_ = UIRectEdgeAll;
  bool extendedIncludesOpaque_ = false;
  bool adjustsScrollViewInsets_ = true;
  bool wantsFullScreenLayout_ = false;
  AppearanceState appearance_ = AppearanceState::Disappeared;
  bool appearanceAnimated_ = false;
  bool beingPresented_ = false;
  bool beingDismissed_ = false;
  bool movingToParent_ = false;
  bool movingFromParent_ = false;
  // The list of the context this controller was made in: it leaves that list, whichever
  // context is current when it goes.
  std::shared_ptr<LivingViewControllers> living_;
};

}  // namespace qimu
