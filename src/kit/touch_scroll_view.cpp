#include "kit/touch_scroll_view.h"

namespace qimu {

// The platform's responder passes every touch up the chain; a scroll view keeps its touches
// (its pan recogniser scrolls), so only a tap that is not a drag goes on.
void TouchScrollView::touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  if (isDragging()) return;
  if (UIResponder* next = nextResponder()) next->touchesBegan(touches, event);
}

void TouchScrollView::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  if (isDragging()) return;
  if (UIResponder* next = nextResponder()) next->touchesEnded(touches, event);
}

void TouchScrollView::touchesMoved(const std::vector<UITouchPtr>& /*touches*/,
                                   UIEvent* /*event*/) {}

// A view that heard the touch begin hears it end.
void TouchScrollView::touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  if (UIResponder* next = nextResponder()) next->touchesCancelled(touches, event);
}

}  // namespace qimu
