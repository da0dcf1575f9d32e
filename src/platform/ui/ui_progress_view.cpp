/*
 * Stores progress as a clamped fraction and works out the filled rectangle from the bounds at each
 * call, so a resize needs no update here.
 */
#include "platform/ui/ui_progress_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qimu {

UIProgressView::UIProgressView(UIProgressViewStyle style)
    : UIView(CGRectMake(0, 0, 150, 2)), style_(style) {}

void UIProgressView::setProgress(double progress, bool animated) {
  (void)animated;
  // std::clamp lets NaN through, since both its comparisons are false.
  if (std::isnan(progress)) return;
  progress_ = std::clamp(progress, 0.0, 1.0);
  setNeedsDisplay();
}

CGRect UIProgressView::filledRect() const {
  CGRect b = bounds();
  b.size.width *= progress_;
  return b;
}

void UIProgressView::dumpAttributes(std::vector<std::string>& out) const {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "progress=%g", progress_);
  out.push_back(buffer);
}

}  // namespace qimu
