/*
 * Stores a touch's position in window coordinates and converts it on each read, so the answer
 * follows the view's current place and transform.
 */
#include "platform/ui/ui_touch.h"

#include "platform/ui/ui_view.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

CGPoint fromWindow(CGPoint point, const std::shared_ptr<UIWindow>& window, const UIView* view) {
  // With no view, or once the window is gone, the stored window point is returned unconverted.
  if (!view || !window) return point;
  return view->convertPointFromView(point, window.get());
}

}  // namespace

CGPoint UITouch::locationInView(const UIView* view) const {
  return fromWindow(location_, window_.lock(), view);
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
  return fromWindow(previousLocation_, window_.lock(), view);
}

void UITouch::moveToWindowLocation(CGPoint point) {
  previousLocation_ = located_ ? location_ : point;
  location_ = point;
  located_ = true;
}

}  // namespace qimu
