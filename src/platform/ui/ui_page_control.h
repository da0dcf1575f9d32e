#pragma once
// A row of dots, one a page, the current one marked. A tap on the right half of the control
// moves to the next page, on the left half to the previous one, and sends value changed.
#include <optional>

#include "platform/ui/ui_control.h"

namespace qimu {

class UIPageControl : public UIControl {
 public:
  UIPageControl() : UIPageControl(CGRectZero) {}
  explicit UIPageControl(const CGRect& frame) : UIControl(frame) {}
  std::string className() const override { return "UIPageControl"; }

  long numberOfPages() const { return pages_; }
  // Not below 0; the current page follows into range.
  void setNumberOfPages(long pages);
  long currentPage() const { return current_; }
  // Kept within 0...numberOfPages-1.
  void setCurrentPage(long page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides);
  bool defersCurrentPageDisplay() const { return defers_; }
  void setDefersCurrentPageDisplay(bool defers) { defers_ = defers; }
  // The page the dots show: the current page, or, while deferring, the one shown at the
  // last updateCurrentPageDisplay.
  long displayedPage() const { return defers_ ? displayed_ : current_; }
  void updateCurrentPageDisplay() { displayed_ = current_; }
  const std::optional<UIColor>& pageIndicatorTintColor() const { return tint_; }
  void setPageIndicatorTintColor(std::optional<UIColor> c) { tint_ = std::move(c); }
  const std::optional<UIColor>& currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(std::optional<UIColor> c) { currentTint_ = std::move(c); }

  // Whether the dots show now (hidden for a single page when asked).
  bool showsDots() const { return pages_ > 1 || (pages_ == 1 && !hidesForSinglePage_); }
  // 16 points a dot, 37 high.
  static CGSize sizeForNumberOfPages(long pages);
  CGSize sizeThatFits(CGSize size) const override { (void)size; return sizeForNumberOfPages(pages_); }
  void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  long pages_ = 0;
  long current_ = 0;
  long displayed_ = 0;
  bool hidesForSinglePage_ = false;
  bool defers_ = false;
  std::optional<UIColor> tint_;
  std::optional<UIColor> currentTint_;
};

}  // namespace qimu
