/*
 * Keeps a stack of child controllers and shows the last one's view together with a navigation bar
 * and an optional toolbar. Pushes, pops and stack replacements finish a running transition, change
 * the child list, then refresh the bar items and the tab bar. When the top changes to another
 * controller, transition() swaps the views and leaves the closing callbacks and parent links to a
 * completion block, so the stack is already in its new state while the old top is still leaving.
 * Both bars are created on first use, and layoutContent() derives the frames from the view, the
 * status bar and the hidden flags.
 */
#include "platform/ui/ui_navigation_controller.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/ui/container_view.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "platform/ui/ui_window.h"

namespace qimu {

UINavigationController::UINavigationController() = default;

// A null root leaves the stack empty. A root joins without a transition, and its bar item is
// picked up later, when navigationBar() creates the bar.
UINavigationController::UINavigationController(UIViewControllerPtr rootViewController) {
  if (!rootViewController) return;
  auto root = rootViewController;
  addChildViewController(std::move(rootViewController));
  root->didMoveToParentViewController(this);
}

UIViewControllerPtr UINavigationController::topViewController() const {
  const auto& stack = childViewControllers();
  return stack.empty() ? nullptr : stack.back();
}

UIViewControllerPtr UINavigationController::visibleViewController() const {
  auto top = topViewController();
  if (!top) return nullptr;
  if (auto presented = top->presentedViewController()) return presented;
  return top;
}

namespace {

// The bar's back button pops the top controller (which brings the bar's items along).
class BackButtonPopper : public UINavigationBarDelegate {
 public:
  explicit BackButtonPopper(UINavigationController& controller) : controller_(controller) {}
  // Answers false in both cases, leaving the pop to the controller, whose syncBarItems() then
  // hands the bar its new items. A request for an item that is not the top controller's changes
  // nothing.
  bool shouldPopItem(UINavigationBar& bar, UINavigationItem& item) override {
    (void)bar;
    auto top = controller_.topViewController();
    if (top && top->navigationItem().get() == &item) controller_.popViewControllerAnimated(true);
    return false;
  }

 private:
  UINavigationController& controller_;  // owns this
};

}  // namespace

const std::shared_ptr<UINavigationBar>& UINavigationController::navigationBar() {
  if (!bar_) {
    bar_ = std::make_shared<UINavigationBar>(
        CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, UINavigationBar::kHeight));
    // The bar holds its delegate weakly, so barDelegate_ is what keeps the popper alive.
    barDelegate_ = std::make_shared<BackButtonPopper>(*this);
    bar_->setDelegate(barDelegate_);
    // Needs bar_ to be set, as syncBarItems() returns early without it. Controllers stacked before
    // the bar existed get their items here.
    syncBarItems();
  }
  return bar_;
}

const std::shared_ptr<UIToolbar>& UINavigationController::toolbar() {
  if (!toolbar_) {
    toolbar_ = std::make_shared<UIToolbar>(
        CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, UIToolbar::kHeight));
    // setToolbarHidden() may have run before the toolbar existed, so the stored flag is applied
    // now. Without a loaded view, loadView() adds the toolbar later.
    toolbar_->setHidden(toolbarHidden_);
    if (auto view = viewIfLoaded()) {
      view->addSubview(toolbar_);
      layoutContent();
    }
  }
  return toolbar_;
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  (void)animated;  // the bar takes its final place at once
  barHidden_ = hidden;
  layoutContent();
}

void UINavigationController::setToolbarHidden(bool hidden, bool animated) {
  (void)animated;
  toolbarHidden_ = hidden;
  // layoutContent() returns early while no view is loaded, so an existing toolbar is told here as
  // well.
  if (toolbar_) toolbar_->setHidden(hidden);
  layoutContent();
}

void UINavigationController::loadView() {
  std::weak_ptr<Object> weak = weak_from_this();
  // The controller owns the container as its view; a strong pointer captured here would form a
  // cycle that keeps both alive.
  auto container = std::make_shared<ContainerView>(UIScreen::mainScreen()->bounds(), [weak] {
    if (auto self = weak.lock()) static_cast<UINavigationController*>(self.get())->layoutContent();
  });
  container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  setView(container);
  container->addSubview(navigationBar());
  if (toolbar_) container->addSubview(toolbar_);
  if (auto top = topViewController()) {
    const UIViewPtr& topView = top->view();
    topView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                 UIViewAutoresizingFlexibleHeight);
    // Index 0 puts the content beneath the bar and the toolbar added above.
    container->insertSubviewAtIndex(topView, 0);
  }
  layoutContent();
}

// Reads the bars' current frames, so they must be placed first. In a 320 by 568 view with an
// opaque bar at y 20, 44 high, and no toolbar, a controller that does not extend under opaque bars
// gets y 64 and height 504; one that does gets y 0 and height 568. The height stops at 0 when the
// bars leave no room.
CGRect UINavigationController::contentFrameFor(const UIViewController& controller) const {
  const CGRect b = viewIfLoaded() ? viewIfLoaded()->bounds() : CGRectZero;
  double top = 0;
  double bottom = b.size.height;
  if (!barHidden_ && bar_) {
    const bool under = (controller.edgesForExtendedLayout() & UIRectEdgeTop) &&
                       (bar_->isTranslucent() || controller.extendedLayoutIncludesOpaqueBars());
    if (!under) top = CGRectGetMaxY(bar_->frame());
  }
  if (!toolbarHidden_ && toolbar_) {
    const bool under = (controller.edgesForExtendedLayout() & UIRectEdgeBottom) &&
                       (toolbar_->isTranslucent() || controller.extendedLayoutIncludesOpaqueBars());
    if (!under) bottom = toolbar_->frame().origin.y;
  }
  return CGRectMake(0, top, b.size.width, std::max(0.0, bottom - top));
}

void UINavigationController::layoutContent() {
  const UIViewPtr view = viewIfLoaded();
  if (!view) return;
  const CGRect b = view->bounds();
  // The bar stays clear of the status bar when the navigation controller's view starts at
  // the top of the screen.
  const double statusBar = UIApplication::sharedApplication()->statusBarFrame().size.height;
  double offset = statusBar;
  if (view->window()) {
    // The view's top edge in window coordinates. With a status bar of 20, a view at y 0 moves the
    // bar down by 20, and one at y 20 or lower by 0. Without a window the full status bar height
    // is assumed.
    const double top = view->convertPointToView(CGPointZero, nullptr).y;
    offset = std::max(0.0, statusBar - top);
  }
  const auto& bar = navigationBar();
  bar->setHidden(barHidden_);
  bar->setFrame(CGRectMake(0, offset, b.size.width, UINavigationBar::kHeight));
  if (toolbar_) {
    toolbar_->setHidden(toolbarHidden_);
    toolbar_->setFrame(
        CGRectMake(0, b.size.height - UIToolbar::kHeight, b.size.width, UIToolbar::kHeight));
  }
  if (auto top = topViewController()) {
    // A top view that is not a direct subview of the container keeps its frame; transition()
    // inserts the view before it asks for a layout.
    if (top->isViewLoaded() && top->viewIfLoaded()->superview() == view.get()) {
      top->viewIfLoaded()->setFrame(contentFrameFor(*top));
    }
  }
}

std::vector<UIViewController*> UINavigationController::childrenOnScreen() const {
  auto top = topViewController();
  const UIViewPtr view = viewIfLoaded();
  if (top && view && top->isViewLoaded() && top->viewIfLoaded()->isDescendantOfView(view.get())) {
    return {top.get()};
  }
  return {};
}

// A window alone is not enough: the controller must also be appearing or have appeared.
// transition() uses the answer to decide on appearance calls and animation.
bool UINavigationController::isOnScreen() const {
  const UIViewPtr view = viewIfLoaded();
  const auto state = appearanceState();
  return view && view->window() &&
         (state == AppearanceState::Appeared || state == AppearanceState::Appearing);
}

void UINavigationController::syncBarItems() {
  if (!bar_) return;
  std::vector<std::shared_ptr<UINavigationItem>> items;
  for (const auto& c : childViewControllers()) items.push_back(c->navigationItem());
  bar_->setItems(std::move(items));
}

// One controller anywhere in the stack is enough. With root, A and B where A asks for hiding, the
// tab bar stays hidden under B and returns after a pop to root.
void UINavigationController::updateBottomBar() {
  UITabBarController* tabs = tabBarController();
  if (!tabs) return;
  const auto& stack = childViewControllers();
  const bool hide = std::any_of(stack.begin(), stack.end(), [](const UIViewControllerPtr& c) {
    return c->hidesBottomBarWhenPushed();
  });
  tabs->hideTabBarForStack(hide);
}

void UINavigationController::pushViewController(UIViewControllerPtr controller, bool animated) {
  if (!controller) return;
  if (controller->parentViewController() || controller->presentingViewController() ||
      controller.get() == this) {
    qlog("Pushing <" + controller->className() +
         ">, which is already in a stack or contained, is not supported");
    return;
  }
  // The previous transition's completion must run first, as it clears the moving flags and parent
  // links that this push relies on.
  finishRunningTransition();
  // Read before the child is added; afterwards the top is the new controller itself.
  auto outgoing = topViewController();
  addChildViewController(controller);
  // transition() reads this flag to tell that the controller is new; its completion clears the
  // flag and sends didMoveToParentViewController.
  controller->movingToParent_ = true;
  syncBarItems();
  updateBottomBar();
  transition(outgoing, controller, {}, animated);
}

UIViewControllerPtr UINavigationController::popViewControllerAnimated(bool animated) {
  const auto& stack = childViewControllers();
  if (stack.size() < 2) return nullptr;
  // With at least two controllers the one below the top is found and is not last, so the result is
  // not empty and back() is the old top.
  return popToViewController(stack[stack.size() - 2].get(), animated).back();
}

std::vector<UIViewControllerPtr> UINavigationController::popToRootViewControllerAnimated(
    bool animated) {
  const auto& stack = childViewControllers();
  if (stack.empty()) return {};
  return popToViewController(stack.front().get(), animated);
}

std::vector<UIViewControllerPtr> UINavigationController::popToViewController(
    const UIViewController* controller, bool animated) {
  // A copy, because detachChild() changes the child list while the iterator and the popped range
  // still refer to this one.
  const auto stack = childViewControllers();
  auto it = std::find_if(stack.begin(), stack.end(),
                         [controller](const UIViewControllerPtr& c) { return c.get() == controller; });
  if (it == stack.end() || it + 1 == stack.end()) return {};
  finishRunningTransition();
  // With root, A, B and C, popping to A gives B and C; C is the outgoing controller and A the
  // incoming one.
  std::vector<UIViewControllerPtr> popped(it + 1, stack.end());
  for (const auto& c : popped) {
    c->willMoveToParentViewController(nullptr);
    c->movingFromParent_ = true;
    detachChild(c.get());
  }
  syncBarItems();
  updateBottomBar();
  transition(popped.back(), *it, popped, animated);
  return popped;
}

// Given A, D, B over the stack A, B, C: C is removed, D is added, and the list is reordered to A,
// D, B. B is then shown in place of C as a pop, because C is among the removed.
void UINavigationController::setViewControllers(std::vector<UIViewControllerPtr> controllers,
                                                bool animated) {
  controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
  finishRunningTransition();
  auto outgoing = topViewController();
  const auto old = childViewControllers();
  std::vector<UIViewControllerPtr> removed;
  for (const auto& c : old) {
    if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
      c->willMoveToParentViewController(nullptr);
      c->movingFromParent_ = true;
      detachChild(c.get());
      removed.push_back(c);
    }
  }
  std::vector<UIViewControllerPtr> added;
  for (const auto& c : controllers) {
    // Kept controllers are skipped, and so is the second mention of one just added.
    if (c->parentViewController() == this) continue;
    if (c->parentViewController() || c->presentingViewController()) {
      qlog("<" + c->className() + "> is already contained elsewhere and is left out of the stack");
      continue;
    }
    addChildViewController(c);
    added.push_back(c);
  }
  // The stack takes the given order.
  std::vector<UIViewControllerPtr> ordered;
  // Additions do not follow the requested order, so the list is rebuilt from the argument. A
  // repeated controller keeps its first place, and one refused above is left out.
  for (const auto& c : controllers) {
    if (c->parentViewController() == this &&
        std::find(ordered.begin(), ordered.end(), c) == ordered.end()) {
      ordered.push_back(c);
    }
  }
  children_ = std::move(ordered);
  syncBarItems();
  updateBottomBar();
  auto incoming = topViewController();
  // Controllers that join below the top are in place at once.
  for (const auto& c : added) {
    if (c != incoming) c->didMoveToParentViewController(this);
  }
  // With an unchanged top or an empty new stack no transition runs, so the removed controllers are
  // released here with the steps its completion would take.
  if (incoming == outgoing || !incoming) {
    for (const auto& c : removed) {
      if (c->isViewLoaded() && c->viewIfLoaded()->superview() == viewIfLoaded().get()) {
        c->viewIfLoaded()->removeFromSuperview();
      }
      c->parent_ = nullptr;
      c->movingFromParent_ = false;
      c->didMoveToParentViewController(nullptr);
    }
    if (incoming == outgoing) return;
  }
  if (incoming) {
    // A top that was already in the old stack is merely uncovered and gets no
    // didMoveToParentViewController call.
    if (std::find(added.begin(), added.end(), incoming) != added.end()) {
      incoming->movingToParent_ = true;
    }
    transition(outgoing, incoming, removed, animated);
  }
}

void UINavigationController::transition(const UIViewControllerPtr& outgoing,
                                        const UIViewControllerPtr& incoming,
                                        std::vector<UIViewControllerPtr> popped, bool animated) {
  // The completion holds this strong pointer, so the controller outlives a running animation.
  auto self = std::static_pointer_cast<UINavigationController>(sharedController());
  const bool loaded = isViewLoaded();
  const bool onScreen = isOnScreen();
  // The old top must be among those leaving. If a new stack keeps it at a lower place, the change
  // is shown as a push.
  const bool isPop = !popped.empty() && std::find(popped.begin(), popped.end(), outgoing) != popped.end();
  if (loaded) {
    const UIViewPtr& container = viewIfLoaded();
    const UIViewPtr& view = incoming->view();
    if (auto delegate = delegate_.lock()) delegate->willShowViewController(*this, *incoming, animated);
    if (onScreen) {
      if (outgoing && outgoing != incoming) outgoing->beginAppearanceTransition(false, animated);
      incoming->beginAppearanceTransition(true, animated);
    }
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setFrame(contentFrameFor(*incoming));
    const UIView* outgoingView =
        outgoing && outgoing->isViewLoaded() && outgoing->viewIfLoaded()->superview() == container.get()
            ? outgoing->viewIfLoaded().get()
            : nullptr;
    // On a pop the uncovered view goes beneath the leaving one. Otherwise the new view goes above
    // the old content but below the bar, and so also below the toolbar, which is added after the
    // bar.
    if (isPop && outgoingView) {
      container->insertSubviewBelow(view, outgoingView);
    } else {
      container->insertSubviewBelow(view, navigationBar().get());
    }
    layoutContent();
  }
  const bool pushed = incoming->movingToParent_;
  // Off screen the change is not animated, whatever the caller asked. The captured onScreen keeps
  // the end calls paired with the begin calls above, even if the state changes meanwhile.
  runTransition(onScreen && animated, kTransitionDuration,
                [self, outgoing, incoming, popped, loaded, onScreen, animated, pushed] {
                  if (outgoing && outgoing != incoming && outgoing->isViewLoaded() &&
                      outgoing->viewIfLoaded()->superview() == self->viewIfLoaded().get()) {
                    outgoing->viewIfLoaded()->removeFromSuperview();
                  }
                  if (onScreen) {
                    if (outgoing && outgoing != incoming) outgoing->endAppearanceTransition();
                    incoming->endAppearanceTransition();
                  }
                  for (const auto& c : popped) {
                    if (c->isViewLoaded() &&
                        c->viewIfLoaded()->superview() == self->viewIfLoaded().get()) {
                      c->viewIfLoaded()->removeFromSuperview();
                    }
                    // Cleared before the callback, so a controller asking for its parent there no
                    // longer finds this one. A parent gained in the meantime is kept.
                    if (c->parent_ == self.get()) c->parent_ = nullptr;
                    c->movingFromParent_ = false;
                    c->didMoveToParentViewController(nullptr);
                  }
                  if (pushed) {
                    incoming->movingToParent_ = false;
                    incoming->didMoveToParentViewController(self.get());
                  }
                  if (loaded) {
                    if (auto delegate = self->delegate_.lock()) {
                      delegate->didShowViewController(*self, *incoming, animated);
                    }
                  }
                });
}

// A bar that does not exist yet counts as the default style, and asking does not create it.
UIStatusBarStyle UINavigationController::preferredStatusBarStyle() const {
  if (bar_ && bar_->barStyle() != UIBarStyle::Default) return UIStatusBarStyle::LightContent;
  return UIStatusBarStyle::Default;
}

// Null means this controller answers itself, which is the case while the bar shows or the stack is
// empty.
UIViewController* UINavigationController::childViewControllerForStatusBarStyle() const {
  return barHidden_ ? topViewController().get() : nullptr;
}

UIViewController* UINavigationController::childViewControllerForStatusBarHidden() const {
  return topViewController().get();
}

}  // namespace qimu
