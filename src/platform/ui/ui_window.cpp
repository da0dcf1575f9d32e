/*
 * Ties a view tree to the application: showing or hiding a window reports it there and gives the
 * root controller its appearance calls. The root view goes in through installRootView, whether the
 * controller is set before the window is shown or after. Layout and drawing are put off to a
 * zero-delay perform on the main run loop. The first responder is held as a weak owner plus a raw
 * pointer, and the two are set and cleared together.
 */
#include "platform/ui/ui_window.h"

#include "platform/foundation/run_loop.h"
#include "platform/ui/keyboard_host.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {
namespace {

constexpr const char* kUpdateSelector = "layoutAndDisplayIfNeeded";

}  // namespace

UIWindow::UIWindow() : UIWindow(UIScreen::mainScreen()->bounds()) {}

// The base setter is used because the override hands the application a shared pointer to this
// window, and no shared_ptr owns it yet during construction.
UIWindow::UIWindow(const CGRect& frame) : UIView(frame) {
  // Windows start hidden.
  UIView::setHidden(true);
}

UIWindow::~UIWindow() { RunLoop::main().cancelPerforms(this, kUpdateSelector); }

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
  if (controller == root_) return;
  const bool shown = !isHidden();
  if (auto old = root_) {
    if (shown) old->beginAppearanceTransition(false, false);
    // A view that was never loaded is not loaded just to be removed, and one that has moved to
    // another superview is left there.
    if (old->isViewLoaded() && old->viewIfLoaded()->superview() == this) {
      old->viewIfLoaded()->removeFromSuperview();
    }
    if (shown) old->endAppearanceTransition();
  }
  root_ = std::move(controller);
  // With a hidden window the controller is only stored; setHidden(false) installs its view later.
  if (root_ && shown) installRootView();
}

void UIWindow::installRootView() {
  // The local copy keeps the controller alive if one of its appearance calls replaces root_.
  auto controller = root_;
  const UIViewPtr& view = controller->view();
  if (view->superview() == this) return;
  view->setFrame(bounds());
  view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  controller->beginAppearanceTransition(true, false);
  // Index 0 puts the root view behind whatever subviews the window already has.
  insertSubviewAtIndex(view, 0);
  controller->endAppearanceTransition();
}

void UIWindow::setHidden(bool hidden) {
  if (hidden == isHidden()) return;
  auto app = UIApplication::sharedApplication();
  // Holds the window until the call ends, even if the application lets go of it on hiding.
  auto self = std::static_pointer_cast<UIWindow>(sharedView());
  if (!hidden) {
    UIView::setHidden(false);
    app->windowDidShow(self);
    if (root_) {
      // Hiding leaves the root view in the window, so a window shown again needs just the
      // appearance calls.
      if (root_->isViewLoaded() && root_->viewIfLoaded()->superview() == this) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
      } else {
        installRootView();
      }
    }
    scheduleUpdatePass();
  } else {
    if (root_) {
      root_->beginAppearanceTransition(false, false);
      root_->endAppearanceTransition();
    }
    UIView::setHidden(true);
    app->windowDidHide(self);
  }
}

bool UIWindow::isKeyWindow() const {
  return UIApplication::sharedApplication()->keyWindow().get() == this;
}

void UIWindow::makeKeyWindow() {
  UIApplication::sharedApplication()->makeKey(std::static_pointer_cast<UIWindow>(sharedView()));
}

void UIWindow::makeKeyAndVisible() {
  setHidden(false);
  makeKeyWindow();
}

std::shared_ptr<UIScreen> UIWindow::screen() const { return UIScreen::mainScreen(); }

std::shared_ptr<UIResponder> UIWindow::firstResponder() const {
  auto object = firstResponder_.lock();
  if (!object) return nullptr;
  // The aliasing constructor shares ownership with the locked object while pointing at its
  // UIResponder part.
  return std::shared_ptr<UIResponder>(object, firstResponderPtr_);
}

bool UIWindow::makeFirstResponder(UIResponder& responder) {
  auto current = firstResponder();
  if (current.get() == &responder) return true;
  if (current && !current->resignFirstResponder()) return false;
  firstResponder_ = responder.weak_from_this();
  firstResponderPtr_ = &responder;
  KeyboardHost::setNeedsUpdate();
  return true;
}

void UIWindow::clearFirstResponder(const UIResponder& responder) {
  // A late call from a former first responder must not clear its successor.
  if (firstResponderPtr_ != &responder) return;
  firstResponder_.reset();
  firstResponderPtr_ = nullptr;
  KeyboardHost::setNeedsUpdate();
}

void UIWindow::forgetFirstResponderWithin(const UIView& view) {
  auto current = firstResponder();
  auto* currentView = dynamic_cast<UIView*>(current.get());
  if (!currentView || !currentView->isDescendantOfView(&view)) return;
  // The view loses the role even if it refuses to resign; in that case firstResponderTaken tells
  // it so.
  const bool resigned = current->resignFirstResponder();
  clearFirstResponder(*current);
  if (!resigned) current->firstResponderTaken();
}

void UIWindow::scheduleUpdatePass() {
  std::weak_ptr<Object> weak = weak_from_this();
  // There is no shared owner yet while the window is being constructed, so nothing can be queued.
  if (weak.expired()) return;
  // Dropping the pending pass before queueing a new one leaves a single pass, however many views
  // were marked.
  RunLoop::main().cancelPerforms(this, kUpdateSelector);
  RunLoop::main().performAfter(0, this, kUpdateSelector, [weak] {
    if (auto object = weak.lock()) static_cast<UIWindow*>(object.get())->layoutAndDisplayIfNeeded();
  });
}

void UIWindow::layoutAndDisplayIfNeeded() {
  layoutIfNeeded();
  displayIfNeeded();
}

UIResponder* UIWindow::nextResponder() const { return UIApplication::sharedApplication().get(); }

}  // namespace qimu
