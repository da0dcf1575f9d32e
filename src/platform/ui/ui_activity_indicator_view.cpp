/*
 * Keeps a busy indicator's visibility in step with whether it is animating. It begins stopped and
 * hidden, starting shows it, and stopping hides it only while hidesWhenStopped_ is set.
 */
#include "platform/ui/ui_activity_indicator_view.h"

namespace qimu {

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : UIView({{0, 0}, sizeForStyle(style)}), style_(style) {
  setUserInteractionEnabled(false);
  setOpaque(false);
  setHidden(true);
}

UIActivityIndicatorView::UIActivityIndicatorView(const CGRect& frame) : UIView(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
  setHidden(true);
}

CGSize UIActivityIndicatorView::sizeForStyle(UIActivityIndicatorViewStyle style) {
  return style == UIActivityIndicatorViewStyle::WhiteLarge ? CGSize{37, 37} : CGSize{20, 20};
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
  style_ = style;
  // Saved and put back so the view resizes about its middle: centred at x = 50, going from 20 to
  // 37 wide moves the left edge from 40 to 31.5.
  const CGPoint c = center();
  setBounds({{0, 0}, sizeForStyle(style)});
  setCenter(c);
  setNeedsDisplay();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // A stopped indicator follows the new setting at once, false making it visible; a spinning one
  // stays shown until stopAnimating().
  if (!animating_) setHidden(hides);
}

void UIActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  setNeedsDisplay();
}

void UIActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
  setNeedsDisplay();
}

void UIActivityIndicatorView::dumpAttributes(std::vector<std::string>& out) const {
  if (animating_) out.push_back("animating");
}

}  // namespace qimu
