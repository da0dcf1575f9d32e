#pragma once
// NLPageControl: a page control that draws its own dots (the smiley panel, the weather
// panel): 6 x 6 dots on an 8-point pitch, the row centred in the control, the current page's
// dot in its own colour. A tap right of the current dot goes to the next page, left of it to
// the previous one; every tap that ends inside sends the value-changed event. Main thread.
#include <optional>
#include <string>

#include "platform/ui/ui_control.h"

namespace qimu {

class NLPageControl : public UIControl {
 public:
  static constexpr double kDotSize = 6;
  static constexpr double kDotPitch = 8;

  // A control from an interface file: no pages, no colours.
  NLPageControl() : UIControl(CGRectZero) {}
  // No pages, the current dot green (1, 190, 78), the others the same green at alpha 0.2.
  explicit NLPageControl(const CGRect& frame);
  std::string className() const override { return "NLPageControl"; }

  long numberOfPages() const { return numberOfPages_; }
  // Both store the value and redraw only when it changes.
  void setNumberOfPages(long pages);
  long currentPage() const { return currentPage_; }
  void setCurrentPage(long page);
  // Stored only: the dots are drawn whatever it says.
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides) { hidesForSinglePage_ = hides; }
  const std::optional<UIColor>& roundColor() const { return roundColor_; }
  void setRoundColor(std::optional<UIColor> color) { roundColor_ = std::move(color); }
  const std::optional<UIColor>& mCurrentRoundColor() const { return mCurrentRoundColor_; }
  void setMCurrentRoundColor(std::optional<UIColor> color) {
    mCurrentRoundColor_ = std::move(color);
  }
  // Redraws.
  void updateCurrentPageDisplay() { setNeedsDisplay(); }

  // The dot of a page in the control's coordinates; the zero rectangle for a page outside.
  CGRect rectForNumberOfPages(long index) const;
  // The whole row of dots.
  CGRect RectForPointList() const;

  void drawRect(const CGRect& rect) override;
  // The tap: one page on towards the side of the current dot it landed, then value changed.
  void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;

 private:
  long numberOfPages_ = 0;
  long currentPage_ = 0;
  bool hidesForSinglePage_ = false;
  std::optional<UIColor> mCurrentRoundColor_;
  std::optional<UIColor> roundColor_;
};

}  // namespace qimu
