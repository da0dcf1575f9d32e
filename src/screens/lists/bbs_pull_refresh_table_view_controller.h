#pragma once
// BBSPullRefreshTableViewController: the framework's list base of the tab screens that are not
// topic lists (the board index, the favourites and history, the settings): its channel strip
// is the navigation bar's title view, and each appearance clears the bar's buttons and sets
// the title. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "kit/pull_refresh_table_view_controller.h"

namespace qimu {

class UINavigationController;
class UINavigationItem;

class BBSPullRefreshTableViewController : public PullRefreshTableViewController {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  BBSPullRefreshTableViewController() = default;
  explicit BBSPullRefreshTableViewController(std::string nibName)
      : PullRefreshTableViewController(std::move(nibName)) {}
  std::string className() const override { return "BBSPullRefreshTableViewController"; }

  virtual bool needAddImagBackButton() { return false; }
  // The screen's title.
  virtual std::optional<std::string> navTitleViewText() { return title(); }
  // The bar's buttons cleared and the title set, on the tab bar controller's navigation item
  // when the screen sits in a tab, else on its own.
  virtual void did_viewWillAppear();
  void viewWillAppear(bool animated) override;

  // The item the bar shows for this screen.
  std::shared_ptr<UINavigationItem> currentNavigationItem();
  // The tab bar controller's navigation controller, else the screen's own.
  virtual UINavigationController* getNavigationController();
};

// The interface file of the tab lists: a table over the whole view (also registered as
// "ListViewController" and "FavorViewController").
inline constexpr char kBBSListInterfaceFile[] = "BBSPullRefreshTableViewController";

}  // namespace qimu
