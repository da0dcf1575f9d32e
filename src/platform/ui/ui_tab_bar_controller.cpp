/*
 * Shows one child controller at a time, with a tab bar along the bottom. selectedIndex_ holds the
 * selection, and the bar's items and highlighted item are derived from it and the child list. A
 * tap arrives in the tabBar delegate method, where the controller's own delegate may refuse it,
 * and goes on to setSelectedIndex and show, which swaps the views; selecting from code skips that
 * question. The bar and the container view are created separately and on demand, so either may
 * exist without the other.
 */
#include "platform/ui/ui_tab_bar_controller.h"

#include <algorithm>

#include "platform/ui/container_children.h"
#include "platform/ui/container_view.h"
#include "platform/ui/ui_screen.h"

namespace qimu {

const std::shared_ptr<UITabBar>& UITabBarController::tabBar() {
  if (!tabBar_) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    tabBar_ = std::make_shared<UITabBar>(CGRectMake(0, screen.size.height - UITabBar::kHeight,
                                                    screen.size.width, UITabBar::kHeight));
    if (auto self = weak_from_this().lock()) {
      // This pointer shares ownership with the controller but points at its delegate base. The bar
      // keeps it only weakly, so the two do not hold each other alive.
      tabBar_->setDelegate(std::shared_ptr<UITabBarDelegate>(
          self, static_cast<UITabBarDelegate*>(this)));
    }
    // Must follow the assignment of tabBar_, since syncItems returns at once while there is no
    // bar.
    syncItems();
  }
  return tabBar_;
}

void UITabBarController::syncItems() {
  if (!tabBar_) return;
  std::vector<std::shared_ptr<UITabBarItem>> items;
  for (const auto& c : childViewControllers()) items.push_back(c->tabBarItem());
  // Items go in before the selection, because the bar ignores a selected item it does not contain.
  tabBar_->setItems(std::move(items));
  auto selected = selectedViewController();
  tabBar_->setSelectedItem(selected ? selected->tabBarItem() : nullptr);
}

UIViewControllerPtr UITabBarController::selectedViewController() const {
  const auto& tabs = childViewControllers();
  if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<long>(tabs.size())) return nullptr;
  return tabs[static_cast<size_t>(selectedIndex_)];
}

void UITabBarController::setViewControllers(std::vector<UIViewControllerPtr> controllers,
                                            bool animated) {
  (void)animated;
  controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
  finishRunningTransition();
  // Held as a pointer, since the index may mean a different tab once the list has changed.
  auto selected = selectedViewController();
  const bool onScreen = isViewLoaded() && viewIfLoaded()->window();
  const bool staying =
      selected && std::find(controllers.begin(), controllers.end(), selected) != controllers.end();
  // The departing tab's view goes while the controller is still a child, so its disappearance is
  // complete before it is detached.
  if (selected && !staying) {
    if (onScreen) selected->beginAppearanceTransition(false, false);
    if (selected->isViewLoaded()) selected->viewIfLoaded()->removeFromSuperview();
    if (onScreen) selected->endAppearanceTransition();
  }
  // Walks a copy, as removal changes the child list.
  for (const auto& c : std::vector<UIViewControllerPtr>(childViewControllers())) {
    if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
      c->willMoveToParentViewController(nullptr);
      c->removeFromParentViewController();
    }
  }
  children_ = adoptChildren(*this, controllers, "tabs");
  if (staying) {
    const auto& tabs = childViewControllers();
    // With tabs A, B, C and B selected, a new list of B, C moves the index from 1 to 0. B's view
    // stays in place and gets no appearance calls.
    selectedIndex_ = static_cast<long>(std::find(tabs.begin(), tabs.end(), selected) - tabs.begin());
    syncItems();
  } else {
    // With no valid index, show finds no outgoing controller; the old one was already taken down
    // above.
    selectedIndex_ = -1;
    syncItems();
    if (!childViewControllers().empty()) show(0);
  }
}

void UITabBarController::setSelectedIndex(long index) {
  if (index < 0 || index >= static_cast<long>(childViewControllers().size())) return;
  if (index == selectedIndex_) return;
  show(index);
}

void UITabBarController::setSelectedViewController(const UIViewControllerPtr& controller) {
  const auto& tabs = childViewControllers();
  auto it = std::find(tabs.begin(), tabs.end(), controller);
  if (it == tabs.end()) return;
  setSelectedIndex(static_cast<long>(it - tabs.begin()));
}

// The index must name an existing child, because the incoming controller is used without a null
// check; both callers make sure of it.
void UITabBarController::show(long index) {
  finishRunningTransition();
  auto outgoing = selectedViewController();
  selectedIndex_ = index;
  auto incoming = selectedViewController();
  if (tabBar_) tabBar_->setSelectedItem(incoming->tabBarItem());
  const UIViewPtr container = viewIfLoaded();
  // Before the view is loaded only the selection is recorded; loadView inserts the selected
  // child's view later.
  if (!container) return;
  const bool onScreen = container->window() != nullptr &&
                        (appearanceState() == AppearanceState::Appeared ||
                         appearanceState() == AppearanceState::Appearing);
  const UIViewPtr& view = incoming->view();
  if (onScreen) {
    if (outgoing) outgoing->beginAppearanceTransition(false, false);
    incoming->beginAppearanceTransition(true, false);
  }
  if (outgoing && outgoing->isViewLoaded() && outgoing->viewIfLoaded()->superview() == container.get()) {
    outgoing->viewIfLoaded()->removeFromSuperview();
  }
  view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  // Placed below the bar so that content reaching under it does not cover it.
  container->insertSubviewBelow(view, tabBar().get());
  layoutContent();
  if (onScreen) {
    if (outgoing) outgoing->endAppearanceTransition();
    incoming->endAppearanceTransition();
  }
}

void UITabBarController::loadView() {
  std::weak_ptr<Object> weak = weak_from_this();
  auto container = std::make_shared<ContainerView>(UIScreen::mainScreen()->bounds(), [weak] {
    if (auto self = weak.lock()) static_cast<UITabBarController*>(self.get())->layoutContent();
  });
  container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  // Set before layoutContent runs, which finds the container through viewIfLoaded and does nothing
  // without it.
  setView(container);
  container->addSubview(tabBar());
  if (auto selected = selectedViewController()) {
    const UIViewPtr& view = selected->view();
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    container->insertSubviewAtIndex(view, 0);
  }
  layoutContent();
}

CGRect UITabBarController::contentFrameFor(const UIViewController& controller) const {
  const CGRect b = viewIfLoaded() ? viewIfLoaded()->bounds() : CGRectZero;
  double bottom = b.size.height;
  if (tabBar_ && !tabBar_->isHidden()) {
    // In a view 568 high the bar starts at 519. A child that extends under a translucent bar gets
    // all 568 points; one that does not extend its bottom edge gets 519. A hidden bar takes no
    // space.
    const bool under = (controller.edgesForExtendedLayout() & UIRectEdgeBottom) &&
                       (tabBar_->isTranslucent() || controller.extendedLayoutIncludesOpaqueBars());
    if (!under) bottom = tabBar_->frame().origin.y;
  }
  return CGRectMake(0, 0, b.size.width, std::max(0.0, bottom));
}

void UITabBarController::layoutContent() {
  const UIViewPtr view = viewIfLoaded();
  if (!view) return;
  const CGRect b = view->bounds();
  const auto& bar = tabBar();
  // The bar is placed first, because contentFrameFor reads its top edge.
  bar->setFrame(CGRectMake(0, b.size.height - UITabBar::kHeight, b.size.width, UITabBar::kHeight));
  if (auto selected = selectedViewController()) {
    if (selected->isViewLoaded() && selected->viewIfLoaded()->superview() == view.get()) {
      selected->viewIfLoaded()->setFrame(contentFrameFor(*selected));
    }
  }
}

void UITabBarController::hideTabBarForStack(bool hidden) {
  if (hidden == hiddenForStack_) return;
  hiddenForStack_ = hidden;
  // Goes through tabBar(), which creates the bar if needed, so the hidden state has somewhere to
  // be kept.
  tabBar()->setHidden(hidden);
  layoutContent();
}

void UITabBarController::tabBar(UITabBar& bar, UITabBarItem& item) {
  (void)bar;
  // A copy, so the tapped child stays valid even if a delegate call replaces the tabs.
  const auto tabs = childViewControllers();
  for (size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i]->tabBarItem().get() != &item) continue;
    auto delegate = delegate_.lock();
    // The bar has already selected the tapped item by now, so a refusal has to put the previous
    // one back.
    if (delegate && !delegate->shouldSelectViewController(*this, *tabs[i])) {
      // The bar shows the selection that stands.
      auto selected = selectedViewController();
      if (tabBar_) tabBar_->setSelectedItem(selected ? selected->tabBarItem() : nullptr);
      return;
    }
    setSelectedIndex(static_cast<long>(i));
    // Also sent when the tapped tab was already selected, although setSelectedIndex then does
    // nothing.
    if (delegate) delegate->didSelectViewController(*this, *tabs[i]);
    return;
  }
}

std::vector<UIViewController*> UITabBarController::childrenOnScreen() const {
  auto selected = selectedViewController();
  const UIViewPtr view = viewIfLoaded();
  if (selected && view && selected->isViewLoaded() &&
      selected->viewIfLoaded()->isDescendantOfView(view.get())) {
    return {selected.get()};
  }
  return {};
}

UIViewController* UITabBarController::childViewControllerForStatusBarStyle() const {
  return selectedViewController().get();
}

UIViewController* UITabBarController::childViewControllerForStatusBarHidden() const {
  return selectedViewController().get();
}

}  // namespace qimu
