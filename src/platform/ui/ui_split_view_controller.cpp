/*
 * Shows one or two child controllers side by side, or only one of them, in a container view.
 * Changes of children, of delegate and of the container all end in layoutContent, which asks
 * shownViewControllers for the wanted set, compares it with the views now in the container, and
 * adds, removes and frames views to match. The visible set is not stored: a view's superview is
 * the record. Children get appearance calls only while isOnScreen holds.
 */
#include "platform/ui/ui_split_view_controller.h"

#include <algorithm>

#include "platform/ui/container_children.h"
#include "platform/ui/container_view.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_screen.h"

namespace qimu {

void UISplitViewController::setViewControllers(std::vector<UIViewControllerPtr> controllers) {
  // Nulls go before the cut to two, so {null, a, b} keeps a and b.
  controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
  if (controllers.size() > 2) controllers.resize(2);
  finishRunningTransition();
  const bool onScreen = isOnScreen();
  // The loop walks a copy, so removing a child from its parent cannot upset the iteration.
  for (const auto& c : std::vector<UIViewControllerPtr>(childViewControllers())) {
    if (std::find(controllers.begin(), controllers.end(), c) != controllers.end()) continue;
    const bool shown = c->isViewLoaded() && viewIfLoaded() &&
                       c->viewIfLoaded()->superview() == viewIfLoaded().get();
    // Begin comes before the view leaves the container and end after it, so the child sees its
    // removal bracketed by the pair.
    if (shown && onScreen) c->beginAppearanceTransition(false, false);
    if (shown) c->viewIfLoaded()->removeFromSuperview();
    if (shown && onScreen) c->endAppearanceTransition();
    c->willMoveToParentViewController(nullptr);
    c->removeFromParentViewController();
  }
  children_ = adoptChildren(*this, controllers, "split view");
  layoutContent();
}

void UISplitViewController::setDelegate(std::weak_ptr<UISplitViewControllerDelegate> delegate) {
  delegate_ = std::move(delegate);
  layoutContent();
}

bool UISplitViewController::isCollapsed() const {
  return UIDevice::userInterfaceIdiom() != UserInterfaceIdiom::Pad;
}

std::vector<UIViewControllerPtr> UISplitViewController::shownViewControllers() {
  const std::vector<UIViewControllerPtr> children = childViewControllers();
  if (children.empty()) return {};
  // The delegate is consulted only for two children on a tablet; a lone child shows in every
  // orientation.
  if (isCollapsed() || children.size() < 2) return {children.front()};
  // A plain base object answers when no delegate is set or it has gone, which hides the master in
  // portrait.
  UISplitViewControllerDelegate platformDefault;
  auto delegate = delegate_.lock();
  UISplitViewControllerDelegate& asked = delegate ? *delegate : platformDefault;
  if (asked.shouldHideViewController(*this, *children[0], interfaceOrientation())) {
    return {children[1]};
  }
  return {children[0], children[1]};
}

bool UISplitViewController::isOnScreen() const {
  const UIViewPtr view = viewIfLoaded();
  // Appearing counts too, so children swapped while the split view is still coming on get their
  // calls.
  return view && view->window() &&
         (appearanceState() == AppearanceState::Appeared ||
          appearanceState() == AppearanceState::Appearing);
}

void UISplitViewController::loadView() {
  // The callback holds the controller weakly: the controller owns the container, and a strong
  // capture would keep both alive.
  std::weak_ptr<Object> weak = weak_from_this();
  auto container = std::make_shared<ContainerView>(UIScreen::mainScreen()->bounds(), [weak] {
    if (auto self = weak.lock()) static_cast<UISplitViewController*>(self.get())->layoutContent();
  });
  container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  container->setBackgroundColor(UIColor::blackColor());
  setView(container);
  layoutContent();
}

void UISplitViewController::layoutContent() {
  const UIViewPtr container = viewIfLoaded();
  if (!container) return;
  const std::vector<UIViewControllerPtr> shown = shownViewControllers();
  // Read once, so that begin and end calls stay paired whatever happens to the state between them.
  const bool onScreen = isOnScreen();
  auto isShown = [&](const UIViewControllerPtr& c) {
    return std::find(shown.begin(), shown.end(), c) != shown.end();
  };
  auto inContainer = [&](const UIViewControllerPtr& c) {
    return c->isViewLoaded() && c->viewIfLoaded()->superview() == container.get();
  };
  std::vector<UIViewControllerPtr> leaving, arriving;
  for (const auto& c : childViewControllers()) {
    if (inContainer(c) && !isShown(c)) leaving.push_back(c);
    if (!inContainer(c) && isShown(c)) arriving.push_back(c);
  }
  if (onScreen) {
    for (const auto& c : leaving) c->beginAppearanceTransition(false, false);
    for (const auto& c : arriving) c->beginAppearanceTransition(true, false);
  }
  for (const auto& c : leaving) c->viewIfLoaded()->removeFromSuperview();
  const CGRect b = container->bounds();
  for (size_t i = 0; i < shown.size(); ++i) {
    const UIViewPtr& view = shown[i]->view();
    CGRect frame = CGRectMake(0, 0, b.size.width, b.size.height);
    if (shown.size() == 2) {
      // In a container 1024 wide the master takes 0 to 320 and the detail starts at 321 with width
      // 703. In one 300 wide the detail's width is held at 0 instead of -21.
      frame = i == 0 ? CGRectMake(0, 0, kMasterWidth, b.size.height)
                     : CGRectMake(kMasterWidth + kDividerWidth, 0,
                                  std::max(0.0, b.size.width - kMasterWidth - kDividerWidth),
                                  b.size.height);
    }
    if (view->superview() != container.get()) container->addSubview(view);
    view->setFrame(frame);
  }
  if (onScreen) {
    for (const auto& c : leaving) c->endAppearanceTransition();
    for (const auto& c : arriving) c->endAppearanceTransition();
  }
}

std::vector<UIViewController*> UISplitViewController::childrenOnScreen() const {
  std::vector<UIViewController*> out;
  const UIViewPtr view = viewIfLoaded();
  if (!view) return out;
  for (const auto& c : childViewControllers()) {
    if (c->isViewLoaded() && c->viewIfLoaded()->isDescendantOfView(view.get())) out.push_back(c.get());
  }
  return out;
}

}  // namespace qimu
