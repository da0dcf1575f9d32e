/*
 * Builds the main window's objects in code and registers the builder under the interface file's
 * name. The builder creates the site's delegate by class name, turns the tab table into screens,
 * puts them in the tab bar controller and connects window, navigation and tab bar to the delegate.
 * The delegate comes first because without it nothing else is made.
 */
#include "application/main_interface_file.h"

#include "application/bbs_delegate.h"
#include "kit/kw_bbs_tab_bar_controller.h"
#include "kit/kw_navigation_controller.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_tab_bar_item.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/view_controller_by_name.h"

namespace qimu {
namespace {

// A screen of the tab's class, the site's subclass first, from the tab's interface file.
UIViewControllerPtr createScreen(const MainTab& tab) {
  auto& registry = ClassRegistry::shared();
  const std::string site = tab.screenClass + "_iPhone";
  // Both choices are named strings that outlive this reference, so no copy is made.
  // "ListViewController" is tried as "ListViewController_iPhone" first.
  const std::string& name = registry.isRegistered(site) ? site : tab.screenClass;
  if (!registry.isRegistered(name)) return nullptr;
  return viewControllerNamed(name, tab.interfaceFile);
}

std::vector<ObjectPtr> buildMainWindow() {
  auto delegate = ClassRegistry::shared().createAs<BBSDelegate>("AppDelegate");
  // An unregistered "AppDelegate" gives an empty list, not a window without an owner.
  if (!delegate) return {};
  auto window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
  auto navigation = std::make_shared<KWNavigationController>();
  auto tabs = std::make_shared<KWBBSTabBarController>();
  std::vector<UIViewControllerPtr> screens;
  for (const MainTab& tab : mainTabs()) {
    auto screen = createScreen(tab);
    // Skipped tabs close up, so a tab's index in the bar may differ from its row in mainTabs.
    if (!screen) continue;
    screen->setTitle(tab.title);
    screen->tabBarItem()->setTitle(tab.title);
    screens.push_back(std::move(screen));
  }
  tabs->setViewControllers(std::move(screens));
  delegate->setWindow(window);
  delegate->setNavigationController(navigation);
  delegate->setTabBarController(tabs);
  return {delegate, window, navigation, tabs};
}

}  // namespace

// The table is built on the first call and shared afterwards, so callers may keep the reference.
const std::vector<MainTab>& mainTabs() {
  static const std::vector<MainTab> tabs = {
      {"热帖", "RootViewController", "TopicViewController"},
      {"版块", "ListViewController", "ListViewController"},
      {"联盟", "UnionAreaTopicViewController", "TopicViewController"},
      {"书签", "FavorViewController", "FavorViewController"},
      {"设置", "SettingViewController", "BBSPullRefreshTableViewController"},
  };
  return tabs;
}

void registerMainInterfaceFile() {
  InterfaceFiles::shared().registerFile(kMainInterfaceFile, buildMainWindow);
}

}  // namespace qimu
