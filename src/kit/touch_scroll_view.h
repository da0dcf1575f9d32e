#pragma once
// TouchScrollView: a scroll view whose taps also reach the view that contains it (the picture
// rows of the topic lists pass a tap on to their cell), while a drag only scrolls. Main
// thread.
#include <string>
#include <vector>

#include "platform/ui/ui_scroll_view.h"

namespace qimu {

class TouchScrollView : public UIScrollView {
 public:
  TouchScrollView() : TouchScrollView(CGRectZero) {}
  explicit TouchScrollView(const CGRect& frame) : UIScrollView(frame) {}
  std::string className() const override { return "TouchScrollView"; }

  // Passed to the next responder while the view is not being dragged.
  void touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  // Kept: a moving finger only scrolls.
  void touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  // Passed on, so that a view that heard the touch begin hears it end.
  void touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
};

}  // namespace qimu
