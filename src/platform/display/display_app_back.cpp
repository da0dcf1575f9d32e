#include "platform/display/display_app_back.h"

#include "platform/ui/ui_application.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "platform/ui/ui_view_controller.h"
#include "platform/ui/ui_window.h"

namespace qimu {

namespace {

// The steps back within a controller on screen: the screens pushed on its navigation
// controllers, those of a screen lower in a stack included (they show again on the way back),
// and in a tab bar those of the tab shown.
int pushedSteps(const UIViewController& controller) {
  if (const auto* navigation = dynamic_cast<const UINavigationController*>(&controller)) {
    const auto& stack = navigation->viewControllers();
    int steps = stack.empty() ? 0 : static_cast<int>(stack.size()) - 1;
    for (const auto& screen : stack) steps += pushedSteps(*screen);
    return steps;
  }
  if (const auto* tabs = dynamic_cast<const UITabBarController*>(&controller)) {
    auto selected = tabs->selectedViewController();
    return selected ? pushedSteps(*selected) : 0;
  }
  return 0;
}

// The innermost navigation controller on screen within `controller` that can pop.
UINavigationController* innermostPopping(UIViewController& controller) {
  if (auto* navigation = dynamic_cast<UINavigationController*>(&controller)) {
    if (auto top = navigation->topViewController()) {
      if (auto* inner = innermostPopping(*top)) return inner;
    }
    return navigation->viewControllers().size() > 1 ? navigation : nullptr;
  }
  if (auto* tabs = dynamic_cast<UITabBarController*>(&controller)) {
    auto selected = tabs->selectedViewController();
    return selected ? innermostPopping(*selected) : nullptr;
  }
  return nullptr;
}

std::shared_ptr<UIViewController> shownRoot() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  return window ? window->rootViewController() : nullptr;
}

}  // namespace

int applicationBackDepth() {
  auto controller = shownRoot();
  if (!controller) return 0;
  int depth = pushedSteps(*controller);
  while (auto presented = controller->presentedViewController()) {
    depth += 1 + pushedSteps(*presented);
    controller = presented;
  }
  return depth;
}

bool takeApplicationBack() {
  auto controller = shownRoot();
  if (!controller) return false;
  while (auto presented = controller->presentedViewController()) controller = presented;
  if (auto* navigation = innermostPopping(*controller)) {
    return navigation->popViewControllerAnimated(true) != nullptr;
  }
  if (controller->presentingViewController()) {
    controller->dismissViewControllerAnimated(true);
    return true;
  }
  return false;
}

}  // namespace qimu
