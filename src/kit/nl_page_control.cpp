/*
 * Draws a row of page dots and turns taps into page changes. The setters store a value and ask for
 * a redraw, drawRect paints the dots where rectForNumberOfPages puts them, and
 * endTrackingWithTouch compares a tap with the current dot's rectangle from that same method, so
 * drawing and hit testing can't drift apart.
 */
#include "kit/nl_page_control.h"

#include "platform/graphics/ui_graphics.h"
#include "platform/ui/ui_touch.h"

namespace qimu {

NLPageControl::NLPageControl(const CGRect& frame)
    : UIControl(frame),
      mCurrentRoundColor_(UIColor(1 / 255.0, 190 / 255.0, 78 / 255.0, 1)),
      roundColor_(UIColor(1 / 255.0, 190 / 255.0, 78 / 255.0, 0.2)) {}

void NLPageControl::setNumberOfPages(long pages) {
  if (pages == numberOfPages_) return;
  numberOfPages_ = pages;
  setNeedsDisplay();
}

// The page isn't clamped to the count; with a page outside the range no dot gets the current
// colour.
void NLPageControl::setCurrentPage(long page) {
  if (page == currentPage_) return;
  currentPage_ = page;
  setNeedsDisplay();
}

CGRect NLPageControl::rectForNumberOfPages(long index) const {
  if (index < 0 || index >= numberOfPages_) return CGRectZero;
  const CGSize size = bounds().size;
  const double row = static_cast<double>(numberOfPages_) * kDotPitch;
  // In a 100 x 20 control with 3 pages the row is 24 wide and starts at 38, so the dots start at x
  // 38, 46 and 54, with y at 6.
  return CGRectMake((size.width - row) / 2 + static_cast<double>(index) * kDotPitch,
                    (size.height - kDotPitch) / 2, kDotSize, kDotSize);
}

CGRect NLPageControl::RectForPointList() const {
  const CGSize size = bounds().size;
  const double row = static_cast<double>(numberOfPages_) * kDotPitch;
  return CGRectMake((size.width - row) / 2, (size.height - kDotPitch) / 2, row, kDotPitch);
}

void NLPageControl::drawRect(const CGRect& rect) {
  UIControl::drawRect(rect);
  if (numberOfPages_ < 1) return;
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  for (long page = 0; page < numberOfPages_; ++page) {
    const std::optional<UIColor>& color = page == currentPage_ ? mCurrentRoundColor_ : roundColor_;
    // Without a colour the dot is still filled, in whatever fill colour the context has at that
    // moment.
    if (color) context->setFillColor(*color);
    context->fillEllipseInRect(rectForNumberOfPages(page));
  }
}

void NLPageControl::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
  UIControl::endTrackingWithTouch(touch, event);
  if (!touch || !isTouchInside()) return;
  const double x = touch->locationInView(this).x;
  const CGRect dot = rectForNumberOfPages(currentPage_);
  // A tap on the dot itself, or beyond it at either end of the range, leaves the page alone but
  // still sends the event below.
  if (x > CGRectGetMaxX(dot) && currentPage_ < numberOfPages_ - 1) {
    setCurrentPage(currentPage_ + 1);
  } else if (x < CGRectGetMinX(dot) && currentPage_ > 0) {
    setCurrentPage(currentPage_ - 1);
  }
  sendActionsForControlEvents(UIControlEventValueChanged, event);
}

}  // namespace qimu
