#pragma once
// A split view controller: two controllers side by side, the master (primary) in a column of
// `kMasterWidth` points on the left and the detail (secondary) filling the rest. On a tablet
// both show, except that the delegate may hide the master in an orientation (by default it
// is hidden while the interface is upright, as the platform does). On a phone the split view
// is collapsed: only the master shows, filling the view.
//
// Controllers inside one answer it as their splitViewController(); a controller outside any
// answers null, which is how screens tell whether a split view is present. Children shown or
// hidden while the split view is on screen get their appearance calls (no animation).
#include <memory>
#include <vector>

#include "platform/ui/ui_orientation.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {

class UISplitViewController;

class UISplitViewControllerDelegate {
 public:
  virtual ~UISplitViewControllerDelegate() = default;
  // `splitViewController:shouldHideViewController:inOrientation:`: whether the master hides
  // in the orientation.
  virtual bool shouldHideViewController(UISplitViewController& splitViewController,
                                        UIViewController& viewController,
                                        UIInterfaceOrientation orientation) {
    (void)splitViewController;
    (void)viewController;
    return UIInterfaceOrientationIsPortrait(orientation);
  }
};

class UISplitViewController : public UIViewController {
 public:
  static constexpr double kMasterWidth = 320;
  static constexpr double kDividerWidth = 1;

  UISplitViewController() = default;
  std::string className() const override { return "UISplitViewController"; }

  // The master first, then the detail. More than two: the first two are kept.
  const std::vector<UIViewControllerPtr>& viewControllers() const { return childViewControllers(); }
  void setViewControllers(std::vector<UIViewControllerPtr> controllers);

  std::shared_ptr<UISplitViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UISplitViewControllerDelegate> delegate);

  // Whether only one column shows (a phone).
  bool isCollapsed() const;
  // The children whose views show now, master first.
  std::vector<UIViewControllerPtr> shownViewControllers();

  void loadView() override;
  // Places the shown children's views, adding and removing them as the orientation and the
  // delegate decide.
  void layoutContent();

 protected:
  std::vector<UIViewController*> childrenOnScreen() const override;

 private:
  bool isOnScreen() const;
  std::weak_ptr<UISplitViewControllerDelegate> delegate_;
};

}  // namespace qimu
