#pragma once
// A tab bar controller: a row of controllers, one selected and shown above the tab bar.
// Switching tabs gives the old controller viewWillDisappear:, the new one viewWillAppear:,
// then the old one viewDidDisappear: and the new one viewDidAppear: (no animation). A tap on
// the tab bar asks the delegate's shouldSelectViewController first and tells its
// didSelectViewController afterwards; selecting in code tells the delegate nothing.
//
// The tab bar lies along the bottom; the selected controller's view fills the tab bar
// controller's view (above the bar when the bar is opaque and the controller does not extend
// its layout under opaque bars). The bar hides while a navigation controller of a tab shows
// a controller that hidesBottomBarWhenPushed.
#include <memory>
#include <vector>

#include "platform/ui/ui_tab_bar.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {

class UITabBarController;

// The tab bar controller's delegate. The platform's operations share one selector head
// (`tabBarController:...`), so they take the names of their second parts.
class UITabBarControllerDelegate {
 public:
  virtual ~UITabBarControllerDelegate() = default;
  virtual bool shouldSelectViewController(UITabBarController& tabBarController,
                                          UIViewController& viewController) {
    (void)tabBarController;
    (void)viewController;
    return true;
  }
  virtual void didSelectViewController(UITabBarController& tabBarController,
                                       UIViewController& viewController) {
    (void)tabBarController;
    (void)viewController;
  }
};

class UITabBarController : public UIViewController, public UITabBarDelegate {
 public:
  UITabBarController() = default;
  std::string className() const override { return "UITabBarController"; }

  const std::vector<UIViewControllerPtr>& viewControllers() const { return childViewControllers(); }
  // Replaces the tabs; the selection stays on the same controller when it is still there,
  // else moves to the first tab.
  void setViewControllers(std::vector<UIViewControllerPtr> controllers, bool animated = false);
  // NSNotFound-like -1 when there are no tabs.
  long selectedIndex() const { return selectedIndex_; }
  // Out-of-range indexes are ignored.
  void setSelectedIndex(long index);
  UIViewControllerPtr selectedViewController() const;
  void setSelectedViewController(const UIViewControllerPtr& controller);

  const std::shared_ptr<UITabBar>& tabBar();

  std::shared_ptr<UITabBarControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UITabBarControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  void loadView() override;
  // The tab bar's tap: the delegate may refuse; else the tab is selected and the delegate told.
  void tabBar(UITabBar& tabBar, UITabBarItem& item) override;
  UIViewController* childViewControllerForStatusBarStyle() const override;
  UIViewController* childViewControllerForStatusBarHidden() const override;

  // Places the tab bar and the selected controller's view.
  void layoutContent();

 protected:
  std::vector<UIViewController*> childrenOnScreen() const override;

 private:
  friend class UINavigationController;
  void hideTabBarForStack(bool hidden);
  void show(long index);
  void syncItems();
  CGRect contentFrameFor(const UIViewController& controller) const;

  std::shared_ptr<UITabBar> tabBar_;
  long selectedIndex_ = -1;
  bool hiddenForStack_ = false;
  std::weak_ptr<UITabBarControllerDelegate> delegate_;
};

}  // namespace qimu
