#pragma once
// A navigation controller: a stack of controllers, the top one shown under a navigation bar
// (and above a toolbar when that is shown). Pushing shows a new top; popping goes back.
//
// Appearance order of a push (a pop is the same with the roles swapped): the delegate's
// willShowViewController, the old top's viewWillDisappear:, the new top's viewWillAppear:;
// then, after the animation (at once when not animated), the old top's viewDidDisappear:,
// the new top's viewDidAppear:, and the delegate's didShowViewController. A controller
// pushed while the navigation controller is not on screen just joins the stack.
//
// Layout: the bar sits at the top, below the status bar when the navigation controller's
// view starts at the top of the screen; the top controller's view fills the navigation
// controller's view, or starts below the bar when the bar is shown and the controller does
// not extend its layout under it (edgesForExtendedLayout without the top edge, or an opaque
// bar without extendedLayoutIncludesOpaqueBars); likewise at the bottom for the toolbar.
#include <memory>
#include <vector>

#include "platform/ui/ui_navigation_bar.h"
#include "platform/ui/ui_toolbar.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {

class UINavigationController;

// The navigation controller's delegate. Both operations of the platform share one selector
// head (`navigationController:...ShowViewController:animated:`), so they take the names of
// their second parts.
class UINavigationControllerDelegate {
 public:
  virtual ~UINavigationControllerDelegate() = default;
  virtual void willShowViewController(UINavigationController& navigationController,
                                      UIViewController& viewController, bool animated) {
    (void)navigationController;
    (void)viewController;
    (void)animated;
  }
  virtual void didShowViewController(UINavigationController& navigationController,
                                     UIViewController& viewController, bool animated) {
    (void)navigationController;
    (void)viewController;
    (void)animated;
  }
};

class UINavigationController : public UIViewController {
 public:
  static constexpr double kTransitionDuration = 0.35;
  // The duration of the bar's hiding or showing when animated.
  static constexpr double kHideShowBarDuration = 0.2;

  UINavigationController();
  // `initWithRootViewController:`.
  explicit UINavigationController(UIViewControllerPtr rootViewController);
  std::string className() const override { return "UINavigationController"; }

  // The stack, root first.
  const std::vector<UIViewControllerPtr>& viewControllers() const { return childViewControllers(); }
  // Replaces the stack; the new top is shown as by a push (or a pop, when it was in the old
  // stack below the top).
  void setViewControllers(std::vector<UIViewControllerPtr> controllers, bool animated = false);
  UIViewControllerPtr topViewController() const;
  // What the user sees: the controller presented over the top one, else the top one.
  UIViewControllerPtr visibleViewController() const;

  // Nothing happens, with a log line, for a controller already in a stack or contained.
  void pushViewController(UIViewControllerPtr controller, bool animated);
  // The popped controller; null when the stack holds only its root.
  UIViewControllerPtr popViewControllerAnimated(bool animated);
  // The popped controllers, lowest first; empty when `controller` is not in the stack or is
  // already on top.
  std::vector<UIViewControllerPtr> popToViewController(const UIViewController* controller,
                                                       bool animated);
  std::vector<UIViewControllerPtr> popToRootViewControllerAnimated(bool animated);

  const std::shared_ptr<UINavigationBar>& navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden) { setNavigationBarHidden(hidden, false); }
  void setNavigationBarHidden(bool hidden, bool animated);
  const std::shared_ptr<UIToolbar>& toolbar();
  // The toolbar starts hidden.
  bool isToolbarHidden() const { return toolbarHidden_; }
  void setToolbarHidden(bool hidden) { setToolbarHidden(hidden, false); }
  void setToolbarHidden(bool hidden, bool animated);
  bool disablesAutomaticKeyboardDismissal() const { return disablesKeyboardDismissal_; }
  void setDisablesAutomaticKeyboardDismissal(bool disables) { disablesKeyboardDismissal_ = disables; }

  std::shared_ptr<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UINavigationControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  void loadView() override;
  // The bar's style decides: light text over a black bar. With the bar hidden the top
  // controller answers.
  UIStatusBarStyle preferredStatusBarStyle() const override;
  UIViewController* childViewControllerForStatusBarStyle() const override;
  UIViewController* childViewControllerForStatusBarHidden() const override;

  // Places the bar, the toolbar and the top controller's view.
  void layoutContent();

 protected:
  std::vector<UIViewController*> childrenOnScreen() const override;

 private:
  bool isOnScreen() const;
  // Shows `incoming` in place of `outgoing` with the appearance calls; `popped` leave the
  // stack's parent links when the transition is done.
  void transition(const UIViewControllerPtr& outgoing, const UIViewControllerPtr& incoming,
                  std::vector<UIViewControllerPtr> popped, bool animated);
  void syncBarItems();
  // Hides the tab bar of the tab bar controller above while a controller of the stack asks
  // for it.
  void updateBottomBar();
  CGRect contentFrameFor(const UIViewController& controller) const;

  std::shared_ptr<UINavigationBar> bar_;
  std::shared_ptr<UINavigationBarDelegate> barDelegate_;
  std::shared_ptr<UIToolbar> toolbar_;
  bool barHidden_ = false;
  bool toolbarHidden_ = true;
  bool disablesKeyboardDismissal_ = false;
  std::weak_ptr<UINavigationControllerDelegate> delegate_;
};

}  // namespace qimu
