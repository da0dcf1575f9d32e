/*
 * Keeps the page count and the current page consistent, and turns a finished touch into a step of
 * one page. setNumberOfPages clamps through setCurrentPage, so the index stays in range whichever
 * of the two changes. Neither sends value changed; a step made by touch does.
 */
#include "platform/ui/ui_page_control.h"

#include <algorithm>

namespace qimu {

void UIPageControl::setNumberOfPages(long pages) {
  pages_ = std::max(0L, pages);
  setCurrentPage(current_);
  setNeedsDisplay();
}

void UIPageControl::setCurrentPage(long page) {
  // std::clamp needs an upper bound not below the lower, so with no pages the bound is raised from
  // -1 to 0.
  current_ = std::clamp(page, 0L, std::max(0L, pages_ - 1));
  if (!defers_) displayed_ = current_;
  setNeedsDisplay();
}

void UIPageControl::setHidesForSinglePage(bool hides) {
  hidesForSinglePage_ = hides;
  setNeedsDisplay();
}

CGSize UIPageControl::sizeForNumberOfPages(long pages) {
  return {16.0 * static_cast<double>(std::max(0L, pages)), 37};
}

void UIPageControl::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
  UIControl::endTrackingWithTouch(touch, event);
  if (!touch || pages_ < 2) return;
  const CGPoint p = touch->locationInView(this);
  if (!CGRectContainsPoint(bounds(), p)) return;
  // The exact middle counts as right. On page 0 a tap on the left gives -1, which is dropped
  // below: no wrap, no event.
  const long page = p.x >= CGRectGetMidX(bounds()) ? current_ + 1 : current_ - 1;
  if (page < 0 || page >= pages_) return;
  setCurrentPage(page);
  sendActionsForControlEvents(UIControlEventValueChanged, event);
}

void UIPageControl::dumpAttributes(std::vector<std::string>& out) const {
  out.push_back("page=" + std::to_string(current_) + "/" + std::to_string(pages_));
  UIControl::dumpAttributes(out);
}

}  // namespace qimu
