/*
 * Shows the union ranking in the shared area screen by giving it the ranking's address and the
 * union area. Both are set before the base's viewDidLoad(), so they are in place for whatever it
 * loads. Boards opened from here get the site's union screen.
 */
#include "site_screens/lists/union_area_topic_view_controller.h"

#include "engine/app/settings.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "screens/lists/list_view_controller.h"
#include "site/hosts/site_union_host.h"
#include "site_screens/lists/union_category_view_controller_iphone.h"

namespace qimu {

std::string UnionAreaTopicViewController::rankingURL() {
  return "http://" + site::unionHost() + "/rank";
}

void UnionAreaTopicViewController::viewDidLoad() {
  setTopicURL(rankingURL());
  setBbsArea(unionArea());
  AreaTopicViewController::viewDidLoad();
}

void UnionAreaTopicViewController::viewWillAppear(bool animated) {
  AreaTopicViewController::viewWillAppear(animated);
  // The title belongs to the tab bar controller's item, so it is set on each appearance; a title
  // view left there would hide it.
  if (UITabBarController* tabs = tabBarController()) {
    tabs->navigationItem()->setTitle(std::string(kRankingTitle));
    tabs->navigationItem()->setTitleView(nullptr);
  }
}

bool UnionAreaTopicViewController::hasWeather() { return Settings::defaultSetting()->hasWeather(); }

std::shared_ptr<CategoryViewController> UnionAreaTopicViewController::getCategoryController() {
  return std::make_shared<UnionCategoryViewController_iPhone>(kInterfaceFile);
}

}  // namespace qimu
