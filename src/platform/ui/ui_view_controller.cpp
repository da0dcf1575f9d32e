/*
 * Carries a controller from its lazily loaded view through appearance, containment, modal
 * presentation and rotation. Presenting and dismissing have the same shape: check, finish whatever
 * transition is running, link or collect controllers, send the "will" calls, change the window,
 * then hand a closure to runTransition that sends the "did" calls and the completion. The
 * appearance state of each controller filters repeated calls, so those paths can call begin and
 * end freely. Ownership runs downwards through children_ and presented_; parent_ and presenting_
 * are raw pointers back up that must be cleared when a link ends. The living list and the single
 * running transition belong to the current application context.
 */
#include "platform/ui/ui_view_controller.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_split_view_controller.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "platform/ui/ui_window.h"

namespace qimu {

// Every living controller of a context, in creation order (main thread). Shared with the
// controllers in it, so one that outlives its context still has a list to leave.
struct LivingViewControllers {
  // Raw pointers, so the list keeps nobody alive; the constructors add to it and the destructor
  // removes.
  std::vector<UIViewController*> controllers;
};

namespace {

struct LivingViewControllersState {
  std::shared_ptr<LivingViewControllers> living = std::make_shared<LivingViewControllers>();
};

// The result depends on which context is current, so a controller asks once, at construction, and
// keeps the list in living_ for its destructor.
std::shared_ptr<LivingViewControllers> contextLivingList() {
  return AppContext::current().state<LivingViewControllersState>().living;
}

// The transition still running in the application context: what finishes it.
struct RunningTransition {
  // Empty while no transition is running; that emptiness is the test finishRunningTransition
  // makes.
  std::function<void()> finish;
};

// Returns a reference into the context's state. Its address also identifies the delayed call on
// the run loop, so scheduling and cancelling must both go through this function.
std::function<void()>& runningTransition() {
  return AppContext::current().state<RunningTransition>().finish;
}

// Must be the same in performAfter and cancelPerforms, or a transition finished early would leave
// its delayed call behind.
constexpr const char* kFinishTransitionSelector = "finishTransition";

std::string describe(const UIViewController* controller) {
  return controller ? "<" + controller->className() + ">" : "<nil>";
}

}  // namespace

UIViewController::UIViewController() : living_(contextLivingList()) {
  living_->controllers.push_back(this);
}

UIViewController::UIViewController(std::string nibName)
    : nibName_(std::move(nibName)), living_(contextLivingList()) {
  living_->controllers.push_back(this);
}

// A loaded view would no longer match the new name, so the name is fixed once view_ is set. After
// unloadView it can change again.
bool UIViewController::initWithNibName(std::string nibName) {
  if (view_) return false;
  nibName_ = std::move(nibName);
  return true;
}

// Children, the view and a presented controller may be held elsewhere and outlive this object, so
// their raw pointers back to it are cleared here. The comparisons with this leave alone a link
// that already names another controller.
UIViewController::~UIViewController() {
  auto& list = living_->controllers;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (view_) view_->viewController_ = nullptr;
  for (const auto& child : children_) {
    if (child->parent_ == this) child->parent_ = nullptr;
  }
  if (presented_ && presented_->presenting_ == this) presented_->presenting_ = nullptr;
}

// Returns strong pointers, so the caller can run callbacks that release controllers without losing
// the ones it is visiting. A controller that no shared_ptr holds, such as one still in its
// constructor or already being destroyed, fails the lock and is left out.
std::vector<UIViewControllerPtr> UIViewController::livingControllers() {
  std::vector<UIViewControllerPtr> living;
  for (UIViewController* c : contextLivingList()->controllers) {
    if (auto held = c->weak_from_this().lock()) {
      living.push_back(std::static_pointer_cast<UIViewController>(held));
    }
  }
  return living;
}

UIViewControllerPtr UIViewController::sharedController() {
  return std::static_pointer_cast<UIViewController>(shared_from_this());
}

// ---- The view ----

const UIViewPtr& UIViewController::view() {
  // view_ is set before viewDidLoad runs, so that method can call view() freely. An override of
  // loadView must call setView before it reads view(), since reading it while view_ is null starts
  // loadView again.
  if (!view_) {
    loadView();
    // Reached when an override of loadView returns without setting a view; callers of view()
    // dereference the result without a check.
    if (!view_) {
      qlog(describe(this) + " made no view in loadView; it gets a plain one");
      setView(std::make_shared<UIView>(UIScreen::mainScreen()->bounds()));
    }
    viewDidLoad();
  }
  return view_;
}

void UIViewController::setView(UIViewPtr view) {
  // The old view is released from this controller only if it still points here; another controller
  // may have taken it over since.
  if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
  view_ = std::move(view);
  if (view_) view_->viewController_ = this;
}

void UIViewController::loadView() {
  if (!nibName_.empty()) {
    if (auto objects = InterfaceFiles::shared().load(nibName_)) {
      for (const auto& object : *objects) {
        // The first object that is a view wins, in the order the file lists them; the rest are
        // dropped with the list.
        if (auto view = std::dynamic_pointer_cast<UIView>(object)) {
          setView(std::move(view));
          return;
        }
      }
      qlog("The interface file \"" + nibName_ + "\" holds no view");
    } else {
      qlog("No interface file \"" + nibName_ + "\"");
    }
  }
  // Reached with no name, with a name that has no file, and with a file that holds no view, so the
  // base method ends with a view in each case.
  auto view = std::make_shared<UIView>(UIScreen::mainScreen()->bounds());
  view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  setView(std::move(view));
}

void UIViewController::didReceiveMemoryWarning() {
  // Tests view_ rather than calling view(), so a memory warning does not load a view just to drop
  // it.
  if (view_ && !view_->window()) unloadView();
}

void UIViewController::unloadView() {
  viewWillUnload();
  // Read after viewWillUnload, because an override may already have dropped the view. The local
  // copy keeps the view alive until viewDidUnload has returned.
  UIViewPtr view = view_;
  if (!view) return;
  view->removeFromSuperview();
  setView(nullptr);
  viewDidUnload();
}

// ---- Appearance ----

std::vector<UIViewController*> UIViewController::childrenOnScreen() const {
  std::vector<UIViewController*> onScreen;
  if (!view_) return onScreen;
  for (const auto& child : children_) {
    // Looks at the child's view_ directly, so a child that has not loaded its view is skipped
    // instead of being made to load it.
    if (child->view_ && child->view_->isDescendantOfView(view_.get())) onScreen.push_back(child.get());
  }
  return onScreen;
}

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
  // The callbacks below run overrides that may release the last reference to this controller; this
  // holds it until the method returns.
  auto keep = weak_from_this().lock();
  if (isAppearing) {
    // Only a repeat in the same direction is ignored. A controller in Disappearing that is told to
    // appear goes back to Appearing and hears viewWillAppear, without a viewDidDisappear in
    // between.
    if (appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared) {
      return;
    }
    // Loads the view first, so viewDidLoad comes before viewWillAppear.
    view();
    appearance_ = AppearanceState::Appearing;
    appearanceAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == AppearanceState::Disappearing ||
        appearance_ == AppearanceState::Disappeared) {
      return;
    }
    appearance_ = AppearanceState::Disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
  }
  // The children come after their parent's callback and are looked up at that point, so views the
  // callback added or removed are taken into account.
  for (UIViewController* child : childrenOnScreen()) {
    child->beginAppearanceTransition(isAppearing, animated);
  }
}

// Closes whichever direction was begun and passes on the animated flag stored then. The state
// moves on before the callback, so a second end, even from inside the callback, finds nothing to
// do.
void UIViewController::endAppearanceTransition() {
  auto keep = weak_from_this().lock();
  if (appearance_ == AppearanceState::Appearing) {
    appearance_ = AppearanceState::Appeared;
    viewDidAppear(appearanceAnimated_);
  } else if (appearance_ == AppearanceState::Disappearing) {
    appearance_ = AppearanceState::Disappeared;
    viewDidDisappear(appearanceAnimated_);
  } else {
    return;
  }
  // A copy, because callbacks may add or remove children during the loop. Children are picked by
  // their state and not by being on screen, so one whose view has since been taken out still gets
  // its closing call.
  const auto children = children_;
  for (const auto& child : children) {
    if (child->appearance_ == AppearanceState::Appearing ||
        child->appearance_ == AppearanceState::Disappearing) {
      child->endAppearanceTransition();
    }
  }
}

// ---- Title and items ----

void UIViewController::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  // The navigation item is created here if needed, while a missing tab bar item is left alone:
  // tabBarItem() takes title_ when it first makes one.
  navigationItem()->setTitle(title_);
  if (tabBarItem_) tabBarItem_->setTitle(title_);
}

const std::shared_ptr<UINavigationItem>& UIViewController::navigationItem() {
  if (!navigationItem_) navigationItem_ = std::make_shared<UINavigationItem>(title_);
  return navigationItem_;
}

const std::shared_ptr<UITabBarItem>& UIViewController::tabBarItem() {
  if (!tabBarItem_) tabBarItem_ = UITabBarItem::initWithTitle(title_, std::nullopt, 0);
  return tabBarItem_;
}

// ---- Containment ----

void UIViewController::addChildViewController(UIViewControllerPtr child) {
  if (!child || child.get() == this || child->parent_ == this) return;
  // Walks up from this controller looking for the child. Accepting an ancestor would close a loop
  // in parent_, and the upward walks, containmentRoot among them, would never end.
  for (UIViewController* c = this; c; c = c->parent_) {
    if (c == child.get()) {
      qlog(describe(child.get()) + " cannot become a child of its own descendant");
      return;
    }
  }
  // The child parameter is a strong reference of its own, so leaving the old parent cannot destroy
  // the child here.
  if (child->parent_) child->removeFromParentViewController();
  child->willMoveToParentViewController(this);
  child->parent_ = this;
  children_.push_back(std::move(child));
}

// May release the last reference to the child, so a caller that goes on using it must hold it.
void UIViewController::detachChild(UIViewController* child) {
  children_.erase(std::remove_if(children_.begin(), children_.end(),
                                 [child](const UIViewControllerPtr& c) { return c.get() == child; }),
                  children_.end());
}

void UIViewController::removeFromParentViewController() {
  UIViewController* parent = parent_;
  if (!parent) return;
  // The parent's list may hold the only reference, and didMoveToParentViewController still has to
  // be called after leaving it.
  auto keep = weak_from_this().lock();
  parent->detachChild(this);
  parent_ = nullptr;
  didMoveToParentViewController(nullptr);
}

// Follows parent_ only and not presenting_, so a controller presented on its own does not find the
// navigation controller it was presented from.
UINavigationController* UIViewController::navigationController() const {
  for (UIViewController* c = parent_; c; c = c->parent_) {
    if (auto* nav = dynamic_cast<UINavigationController*>(c)) return nav;
  }
  return nullptr;
}

UITabBarController* UIViewController::tabBarController() const {
  for (UIViewController* c = parent_; c; c = c->parent_) {
    if (auto* tabs = dynamic_cast<UITabBarController*>(c)) return tabs;
  }
  return nullptr;
}

UISplitViewController* UIViewController::splitViewController() const {
  for (UIViewController* c = parent_; c; c = c->parent_) {
    if (auto* split = dynamic_cast<UISplitViewController*>(c)) return split;
  }
  return nullptr;
}

UIViewController* UIViewController::containmentRoot() {
  UIViewController* c = this;
  while (c->parent_) c = c->parent_;
  return c;
}

// ---- Transitions ----

void UIViewController::runTransition(bool animated, double duration, std::function<void()> finish) {
  // The earlier transition's closing calls and completion run before the new one is stored, as
  // there is room for just one.
  finishRunningTransition();
  if (!animated) {
    // Runs before runTransition returns, so a caller must have its state ready beforehand.
    finish();
    return;
  }
  auto& running = runningTransition();
  running = std::move(finish);
  RunLoop::main().performAfter(duration, &running, kFinishTransitionSelector,
                               [] { finishRunningTransition(); });
}

void UIViewController::finishRunningTransition() {
  auto& running = runningTransition();
  if (!running) return;
  // The slot is emptied before the call, so a completion that starts another transition finds it
  // free. It is set to null explicitly because a moved-from std::function may hold anything.
  auto finish = std::move(running);
  running = nullptr;
  // Without this, the old delayed call would later fire and cut short whichever transition is
  // running by then.
  RunLoop::main().cancelPerforms(&running, kFinishTransitionSelector);
  finish();
}

// ---- Modal presentation ----

UIModalPresentationStyle UIViewController::effectivePresentationStyle() const {
  const auto style = modalPresentationStyle_;
  const bool phone = UIDevice::userInterfaceIdiom() == UserInterfaceIdiom::Phone;
  switch (style) {
    case UIModalPresentationStyle::PageSheet:
    case UIModalPresentationStyle::FormSheet:
    case UIModalPresentationStyle::Popover:
      return phone ? UIModalPresentationStyle::FullScreen : style;
    // Treated as covering the whole window, so coversPresenter also counts it and the presenter's
    // view leaves.
    case UIModalPresentationStyle::CurrentContext:
      return UIModalPresentationStyle::FullScreen;
    case UIModalPresentationStyle::OverCurrentContext:
      return UIModalPresentationStyle::OverFullScreen;
    default:
      return style;
  }
}

CGRect UIViewController::presentationFrame(const UIWindow& window) const {
  const CGRect b = window.bounds();
  switch (effectivePresentationStyle()) {
    case UIModalPresentationStyle::PageSheet: {
      // Full height, at most 768 wide and centred: a window 1024 wide gives x = (1024 - 768) / 2 =
      // 128, and one 600 wide gives x = 0 and width 600.
      const double width = std::min(768.0, b.size.width);
      return CGRectMake((b.size.width - width) / 2, 0, width, b.size.height);
    }
    case UIModalPresentationStyle::FormSheet:
    case UIModalPresentationStyle::Popover: {
      CGSize size{540, 620};
      // A preferred size counts only for a popover and only when both sides are positive;
      // otherwise 540 by 620 is used. In a 1024 by 768 window that puts the origin at (242, 74).
      if (effectivePresentationStyle() == UIModalPresentationStyle::Popover &&
          preferredContentSize_.width > 0 && preferredContentSize_.height > 0) {
        size = preferredContentSize_;
      }
      return CGRectMake((b.size.width - size.width) / 2, (b.size.height - size.height) / 2,
                        size.width, size.height);
    }
    default:
      return b;
  }
}

namespace {

// Whether the presented controller's view covers its presenter's, which then leaves the
// window for the time of the presentation.
bool coversPresenter(UIModalPresentationStyle style) {
  // Expects the effective style, not the requested one: a page sheet on a phone has become
  // FullScreen by then and covers, while sheets on a tablet and OverFullScreen leave the presenter
  // in place.
  return style == UIModalPresentationStyle::FullScreen;
}

}  // namespace

void UIViewController::presentViewController(UIViewControllerPtr controller, bool animated,
                                             Completion completion) {
  if (!controller) return;
  UIViewController* presenter = containmentRoot();
  // presented_ stays set until a dismissal finishes, so presenting during an animated dismissal is
  // refused here too.
  if (presenter->presented_) {
    qlog("Attempt to present " + describe(controller.get()) + " on " + describe(presenter) +
         " which is already presenting " + describe(presenter->presented_.get()));
    return;
  }
  if (controller->presenting_ || controller->parent_ || controller.get() == presenter) {
    qlog("Attempt to present " + describe(controller.get()) +
         ", which is already presented or contained");
    return;
  }
  UIWindow* window = presenter->view_ ? presenter->view_->window() : nullptr;
  if (!window) {
    qlog("Attempt to present " + describe(controller.get()) + " on " + describe(presenter) +
         " whose view is not in the window hierarchy");
    return;
  }
  finishRunningTransition();
  // The finish closure may run after the duration, so it holds the presenter and the window
  // strongly instead of using the raw pointers.
  auto presenterShared = presenter->sharedController();
  auto windowShared = std::static_pointer_cast<UIWindow>(window->sharedView());
  presenter->presented_ = controller;
  controller->presenting_ = presenter;

  const auto style = controller->effectivePresentationStyle();
  const bool covers = coversPresenter(style);
  const UIViewPtr& view = controller->view();
  view->setFrame(controller->presentationFrame(*window));
  // Sheets and popovers keep their size and let the margins flex, which keeps them centred when
  // the window changes size; the other styles stretch with it.
  view->setAutoresizingMask(
      style == UIModalPresentationStyle::PageSheet || style == UIModalPresentationStyle::FormSheet ||
              style == UIModalPresentationStyle::Popover
          ? UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin
          : UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

  controller->beingPresented_ = true;
  // The presenter hears viewWillDisappear first, then the controller viewWillAppear, and only then
  // does the new view enter the window.
  if (covers) presenter->beginAppearanceTransition(false, animated);
  controller->beginAppearanceTransition(true, animated);
  window->addSubview(view);

  runTransition(animated, kPresentationDuration,
                [presenterShared, controller, windowShared, covers, completion] {
                  // Read again at the end, since the presenter's view may have been replaced or
                  // unloaded meanwhile. It is removed only while it sits directly in this window
                  // and the controller is still presented by this presenter.
                  UIViewPtr covered = presenterShared->view_;
                  if (covers && covered && covered->superview() == windowShared.get() &&
                      controller->presenting_ == presenterShared.get()) {
                    covered->removeFromSuperview();
                  }
                  if (covers) presenterShared->endAppearanceTransition();
                  // Cleared before the closing call, so isBeingPresented() is true in
                  // viewWillAppear and false in viewDidAppear.
                  controller->beingPresented_ = false;
                  controller->endAppearanceTransition();
                  if (completion) completion();
                });
}

void UIViewController::dismissViewControllerAnimated(bool animated, Completion completion) {
  UIViewController* root = containmentRoot();
  // What the root presents comes first, its own presenter second. If A presents B and B presents
  // C, dismissing on B removes C, dismissing on A removes both, and dismissing on C makes B the
  // target and removes C.
  UIViewController* target = root->presented_ ? root : root->presenting_;
  if (!target) {
    qlog(describe(this) + " neither presents nor was presented: nothing to dismiss");
    return;
  }
  finishRunningTransition();
  if (!target->presented_) return;  // the finished transition took it away
  auto targetShared = target->sharedController();
  // Ordered from the lowest presented controller to the topmost; the strong pointers keep them
  // alive after the links are cut.
  std::vector<UIViewControllerPtr> chain;
  for (auto c = target->presented_; c; c = c->presented_) chain.push_back(c);

  // A covered controller's view is out of the window, so the search goes on up the chain: with B
  // covered by C, the window is found through C.
  UIWindow* window = nullptr;
  for (const auto& c : chain) {
    if (c->view_ && c->view_->window()) {
      window = c->view_->window();
      break;
    }
  }
  const bool uncovers = coversPresenter(chain.front()->effectivePresentationStyle());
  // Topmost first. A controller that was itself covered is already Disappeared, so its begin, and
  // later its end, does nothing and it hears no second disappearance.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->beingDismissed_ = true;
    (*it)->beginAppearanceTransition(false, animated);
  }
  bool reappears = false;
  if (uncovers && window) {
    target->beginAppearanceTransition(true, animated);
    const UIViewPtr& targetView = target->view();
    if (targetView->superview() != window) {
      // A target that is itself presented returns to the frame of its own style; otherwise it
      // fills the window, whose size may have changed while its view was out.
      targetView->setFrame(target->presenting_ ? target->presentationFrame(*window)
                                               : window->bounds());
      window->insertSubviewBelow(targetView, chain.front()->view_.get());
    }
    reappears = true;
  }

  runTransition(animated, kPresentationDuration, [targetShared, chain, reappears, completion] {
    // The links stay in place through this loop, so viewDidDisappear can still ask for the
    // presenting controller.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const auto& c = *it;
      if (c->view_) c->view_->removeFromSuperview();
      c->beingDismissed_ = false;
      c->endAppearanceTransition();
    }
    for (const auto& c : chain) {
      // The comparison avoids dropping a different controller that the presenter has come to
      // present.
      if (c->presenting_ && c->presenting_->presented_ == c) c->presenting_->presented_ = nullptr;
      c->presenting_ = nullptr;
    }
    // Comes after the links are cut, so in viewDidAppear and in the completion the target no
    // longer presents the dismissed chain and can present anew.
    if (reappears) targetShared->endAppearanceTransition();
    if (completion) completion();
  });
}

UIViewController* UIViewController::presentingViewController() const {
  // Starts with this controller and goes up its containers, so a screen inside a presented
  // navigation controller finds that container's presenter.
  for (const UIViewController* c = this; c; c = c->parent_) {
    if (c->presenting_) return c->presenting_;
  }
  return nullptr;
}

UIViewControllerPtr UIViewController::presentedViewController() const {
  for (const UIViewController* c = this; c; c = c->parent_) {
    if (c->presented_) return c->presented_;
  }
  return nullptr;
}

// ---- Status bar ----

void UIViewController::setNeedsStatusBarAppearanceUpdate() {
  UIApplication::sharedApplication()->updateStatusBarAppearance();
}

// ---- Rotation ----

UIInterfaceOrientationMask UIViewController::supportedInterfaceOrientations() const {
  return UIDevice::userInterfaceIdiom() == UserInterfaceIdiom::Pad
             ? UIInterfaceOrientationMaskAll
             : UIInterfaceOrientationMaskAllButUpsideDown;
}

UIInterfaceOrientation UIViewController::preferredInterfaceOrientationForPresentation() const {
  return UIApplication::sharedApplication()->statusBarOrientation();
}

UIInterfaceOrientation UIViewController::interfaceOrientation() const {
  return UIApplication::sharedApplication()->statusBarOrientation();
}

void UIViewController::viewWillTransitionToSize(
    CGSize size, UIViewControllerTransitionCoordinator& coordinator) {
  const auto from = coordinator.fromOrientation();
  const auto to = coordinator.toOrientation();
  const double duration = coordinator.transitionDuration();
  // A change of size alone sends no rotation calls but still reaches the children below.
  if (from != to) {
    willRotateToInterfaceOrientation(to, duration);
    // The coordinator's blocks may run later, so they hold the controller weakly and use this only
    // while the lock succeeds; a controller gone by then hears nothing.
    std::weak_ptr<Object> weak = weak_from_this();
    coordinator.animateAlongsideTransition(
        [weak, this, to, duration] {
          if (auto keep = weak.lock()) willAnimateRotationToInterfaceOrientation(to, duration);
        },
        [weak, this, from] {
          if (auto keep = weak.lock()) didRotateFromInterfaceOrientation(from);
        });
  }
  for (UIViewController* child : childrenOnScreen()) {
    child->viewWillTransitionToSize(size, coordinator);
  }
}

// ---- Responder chain ----

UIResponder* UIViewController::nextResponder() const {
  // Uses view_ so that passing an event along does not load a view.
  if (view_ && view_->superview()) return view_->superview();
  if (parent_) return parent_;
  return presenting_;
}

UIWindow* UIViewController::responderWindow() const { return view_ ? view_->window() : nullptr; }

}  // namespace qimu
