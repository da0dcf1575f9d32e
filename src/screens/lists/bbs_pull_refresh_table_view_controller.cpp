/*
 * Supplies a bare table interface and sets up the navigation bar when a screen built on it
 * appears. A screen inside a tab bar controller works on that controller's navigation item and
 * navigation controller where they exist, and otherwise falls back to its own. Appearing runs in a
 * fixed order: the base class, the overridable clearing and titling step, the optional back
 * button, the channel strip, and last a table reload that picks up data changed while the screen
 * was away.
 */
#include "screens/lists/bbs_pull_refresh_table_view_controller.h"

#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "platform/ui/ui_table_view.h"

namespace qimu {

namespace {

std::vector<ObjectPtr> buildBBSListInterface() {
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  auto table = std::make_shared<UITableView>(bounds);
  table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
  root->addSubview(table);
  return {root};
}

}  // namespace

std::vector<ObjectPtr> BBSPullRefreshTableViewController::interfaceFileObjects() {
  return buildBBSListInterface();
}

std::shared_ptr<UINavigationItem> BBSPullRefreshTableViewController::currentNavigationItem() {
  if (UITabBarController* tabs = tabBarController()) {
    if (const auto& item = tabs->navigationItem()) return item;
  }
  return navigationItem();
}

UINavigationController* BBSPullRefreshTableViewController::getNavigationController() {
  if (UITabBarController* tabs = tabBarController()) {
    if (UINavigationController* navigation = tabs->navigationController()) return navigation;
  }
  return navigationController();
}

void BBSPullRefreshTableViewController::did_viewWillAppear() {
  std::shared_ptr<UINavigationItem> item = currentNavigationItem();
  item->setLeftBarButtonItem(nullptr);
  item->setRightBarButtonItem(nullptr);
  item->setTitle(navTitleViewText());
}

void BBSPullRefreshTableViewController::viewWillAppear(bool animated) {
  PullRefreshTableViewController::viewWillAppear(animated);
  did_viewWillAppear();
  // Must follow did_viewWillAppear, which empties both button slots of the item and would remove a
  // button put there earlier.
  if (needAddImagBackButton()) setUpImageBackButton(*this);
  std::shared_ptr<UINavigationItem> item = currentNavigationItem();
  std::shared_ptr<ChannelScrollView> strip = topSectionScrollView();
  // Set even when the strip is null: the item may be shared by the tabs, and a null title view
  // removes the strip another screen left there.
  item->setTitleView(strip);
  if (strip) strip->update();
  if (tableView()) tableView()->reloadData();
}

}  // namespace qimu
