/*
 * Holds the settings of a text label and works out, when asked, the colour, font, size and place
 * of its text. The setters here store their value and call changed(), which asks for a redraw;
 * setText, setHighlighted and setEnabled return early when nothing differs. No measurement is
 * kept: sizeThatFits, fittedFont and textRectForBounds measure again on each call, so they follow
 * the current fields.
 */
#include "platform/ui/ui_label.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/text_measuring.h"

namespace qimu {

UILabel::UILabel(const CGRect& frame) : UIView(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

void UILabel::changed() {
  setNeedsDisplay();
}

void UILabel::setText(std::optional<std::string> text) {
  if (text_ == text) return;
  text_ = std::move(text);
  changed();
}

void UILabel::setFont(UIFont font) {
  font_ = std::move(font);
  changed();
}

void UILabel::setTextColor(UIColor color) {
  textColor_ = std::move(color);
  changed();
}

void UILabel::setHighlightedTextColor(std::optional<UIColor> color) {
  highlightedTextColor_ = std::move(color);
  changed();
}

void UILabel::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  changed();
}

void UILabel::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  changed();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
  alignment_ = alignment;
  changed();
}

void UILabel::setNumberOfLines(long lines) {
  // A negative count is stored as 0, which means no limit.
  numberOfLines_ = std::max(0L, lines);
  changed();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode) {
  lineBreakMode_ = mode;
  changed();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts) {
  adjustsFontSize_ = adjusts;
  changed();
}

void UILabel::setShadowColor(std::optional<UIColor> color) {
  shadowColor_ = std::move(color);
  changed();
}

void UILabel::setShadowOffset(CGSize offset) {
  shadowOffset_ = offset;
  changed();
}

// Highlighting wins over the disabled look, but only if a highlighted colour is set; otherwise a
// disabled label still dims. Dimming halves the colour's own alpha, so 0.8 becomes 0.4.
UIColor UILabel::currentTextColor() const {
  if (highlighted_ && highlightedTextColor_) return *highlightedTextColor_;
  if (!enabled_) return textColor_.colorWithAlphaComponent(textColor_.alpha() * 0.5);
  return textColor_;
}

UIFont UILabel::fittedFont() const {
  if (!adjustsFontSize_ || numberOfLines_ != 1 || !text_ || text_->empty()) return font_;
  const double width = bounds().size.width;
  double minimum = minimumFontSize_;
  // The stricter of the two minimums applies: a 17 point font with scale 0.5 and minimum size 0
  // stops at 8.5.
  if (minimumScaleFactor_ > 0) minimum = std::max(minimum, font_.pointSize * minimumScaleFactor_);
  // A minimum above the font's own size must not enlarge the text.
  minimum = std::min(minimum, font_.pointSize);
  UIFont font = font_;
  while (font.pointSize > minimum && measureText(*text_, font).width > width) {
    // Steps down a point at a time, the last step cut short at the minimum: 10, 9, 8.5. At the
    // minimum the loop ends even if the text is still too wide.
    font.pointSize = std::max(minimum, font.pointSize - 1);
  }
  return font;
}

CGSize UILabel::sizeThatFits(CGSize size) const {
  if (!text_ || text_->empty()) return {0, 0};
  // A 0 in the constraint leaves that direction unlimited.
  CGSize constraint = {size.width > 0 ? size.width : 0, 0};
  if (numberOfLines_ == 1) {
    constraint.width = 0;  // one line: its whole width
  } else if (numberOfLines_ > 1) {
    constraint.height = textLineHeight(font_) * static_cast<double>(numberOfLines_);
  }
  NSLineBreakMode mode = numberOfLines_ == 1 ? NSLineBreakMode::ByClipping : lineBreakMode_;
  CGSize measured = measureText(*text_, font_, constraint, mode);
  // Wrapped text never reports more than the offered width; a one-line label reports its full
  // width even when that is larger.
  if (numberOfLines_ != 1 && size.width > 0) measured.width = std::min(measured.width, size.width);
  return measured;
}

CGRect UILabel::textRectForBounds(const CGRect& rect, long numberOfLines) const {
  if (!text_ || text_->empty()) return {rect.origin, {0, 0}};
  CGSize constraint = {rect.size.width, rect.size.height};
  if (numberOfLines > 0) {
    constraint.height =
        std::min(rect.size.height, textLineHeight(font_) * static_cast<double>(numberOfLines));
  }
  CGSize size = measureText(*text_, fittedFont(), constraint,
                            numberOfLines == 1 ? NSLineBreakMode::ByClipping : lineBreakMode_);
  size.width = std::min(size.width, rect.size.width);
  size.height = std::min(size.height, rect.size.height);
  double x = rect.origin.x;
  // Text 40 wide in a rectangle 100 wide at x 10 starts at 40 when centred and at 70 when
  // right-aligned; other alignments keep x at 10.
  if (alignment_ == NSTextAlignment::Center) x += (rect.size.width - size.width) / 2;
  if (alignment_ == NSTextAlignment::Right) x += rect.size.width - size.width;
  const double y = rect.origin.y + (rect.size.height - size.height) / 2;
  return {{x, y}, size};
}

void UILabel::dumpAttributes(std::vector<std::string>& out) const {
  if (text_) out.push_back("text=\"" + *text_ + "\"");
  if (highlighted_) out.push_back("highlighted");
  if (!enabled_) out.push_back("disabled");
}

}  // namespace qimu
