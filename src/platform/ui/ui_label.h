#pragma once
// A label: read-only text in one font and colour, aligned and broken into lines by its
// settings (one line by default; 0 lines: as many as the text needs). Text is measured
// through text_measuring.h. Labels take no touches by default.
#include <optional>
#include <string>

#include "platform/ui/text_style.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class UILabel : public UIView {
 public:
  UILabel() : UILabel(CGRectZero) {}
  explicit UILabel(const CGRect& frame);
  std::string className() const override { return "UILabel"; }

  const std::optional<std::string>& text() const { return text_; }
  void setText(std::optional<std::string> text);
  const UIFont& font() const { return font_; }
  void setFont(UIFont font);
  const UIColor& textColor() const { return textColor_; }
  void setTextColor(UIColor color);
  const std::optional<UIColor>& highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<UIColor> color);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  NSTextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(NSTextAlignment alignment);
  // 0: no limit.
  long numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(long lines);
  NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(NSLineBreakMode mode);
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts);
  double minimumFontSize() const { return minimumFontSize_; }
  void setMinimumFontSize(double size) { minimumFontSize_ = size; }
  double minimumScaleFactor() const { return minimumScaleFactor_; }
  void setMinimumScaleFactor(double factor) { minimumScaleFactor_ = factor; }
  const std::optional<UIColor>& shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<UIColor> color);
  CGSize shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(CGSize offset);

  // The colour the text is drawn in now (highlighted, disabled or plain).
  UIColor currentTextColor() const;
  // The font the text is drawn in: with adjustsFontSizeToFitWidth on a one-line label, the
  // font shrunk (not below the minimum size or scale) until the text fits the width.
  UIFont fittedFont() const;
  // The text's size within `size` under the label's line settings.
  CGSize sizeThatFits(CGSize size) const override;
  // Where the text goes in `bounds` (centred vertically, as the platform draws it).
  virtual CGRect textRectForBounds(const CGRect& bounds, long numberOfLines) const;

  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  void changed();

  std::optional<std::string> text_;
  UIFont font_ = UIFont::systemFontOfSize(17);
  UIColor textColor_ = UIColor::blackColor();
  std::optional<UIColor> highlightedTextColor_;
  bool highlighted_ = false;
  bool enabled_ = true;
  NSTextAlignment alignment_ = NSTextAlignment::Left;
  long numberOfLines_ = 1;
  NSLineBreakMode lineBreakMode_ = NSLineBreakMode::ByTruncatingTail;
  bool adjustsFontSize_ = false;
  double minimumFontSize_ = 0;
  double minimumScaleFactor_ = 0;
  std::optional<UIColor> shadowColor_;
  CGSize shadowOffset_ = {0, -1};
};

}  // namespace qimu
