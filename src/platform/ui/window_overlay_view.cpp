/*
 * Lays a view over the key window and takes it away again after a delay. fadeOutAndRemove queues
 * one perform on the main run loop, which removes the overlay and runs the completion, and
 * cancelFadeOut withdraws it. Both use the same selector name, and fading_ stays true from the
 * request until the perform runs or is cancelled.
 */
#include "platform/ui/window_overlay_view.h"

#include <utility>

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

constexpr const char* kOverlayFadeSelector = "fadeOut";
constexpr UIViewAutoresizing kFollowSize =
    UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;

}  // namespace

std::shared_ptr<WindowOverlayView> WindowOverlayView::overlayOnKeyWindow() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window) {
    qlog("No key window to lay an overlay over");
    return nullptr;
  }
  auto overlay = std::make_shared<WindowOverlayView>(window->bounds());
  window->addSubview(overlay);
  return overlay;
}

WindowOverlayView::WindowOverlayView(const CGRect& frame) : UIView(frame) {
  setAutoresizingMask(kFollowSize);
}

bool WindowOverlayView::isFrontMost() const {
  const UIView* parent = superview();
  // Later subviews lie in front of earlier ones, so the last is the front-most.
  return parent && !parent->subviews().empty() && parent->subviews().back().get() == this;
}

void WindowOverlayView::bringToFront() {
  if (UIView* parent = superview()) parent->bringSubviewToFront(this);
}

void WindowOverlayView::addContentView(const std::shared_ptr<UIView>& view) {
  view->setFrame(bounds());
  view->setAutoresizingMask(kFollowSize);
  addSubview(view);
}

void WindowOverlayView::fadeOutAndRemove(std::function<void()> completion) {
  // A second request replaces the first: the wait starts again and the earlier completion is never
  // run.
  RunLoop::main().cancelPerforms(this, kOverlayFadeSelector);
  fading_ = true;
  // The queued block owns the overlay, which keeps it alive until the perform has run or been
  // cancelled.
  auto self = std::static_pointer_cast<WindowOverlayView>(shared_from_this());
  RunLoop::main().performAfter(kFadeDuration, this, kOverlayFadeSelector,
                               [self, completion = std::move(completion)] {
                                 // Cleared before the completion runs, so the completion sees an
                                 // overlay that is no longer fading.
                                 self->fading_ = false;
                                 self->setAlpha(0);
                                 self->removeFromSuperview();
                                 if (completion) completion();
                               });
}

void WindowOverlayView::cancelFadeOut() {
  RunLoop::main().cancelPerforms(this, kOverlayFadeSelector);
  fading_ = false;
  setAlpha(1);
}

UIView* WindowOverlayView::hitTest(CGPoint point, UIEvent* event) {
  UIView* hit = UIView::hitTest(point, event);
  // The base returns the overlay itself when no content view takes the touch; null lets the search
  // go on to the views behind.
  return hit == this ? nullptr : hit;
}

}  // namespace qimu
