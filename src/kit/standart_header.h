#pragma once
// StandartHeader: a plain coloured band with a small title, a section header of the topic
// lists (pinned and ordinary topics). Without colours of its own it takes the theme's block
// and text colours at each drawing, so a theme change shows after the next redraw. Main
// thread.
#include <optional>
#include <string>

#include "platform/ui/ui_view.h"

namespace qimu {

class StandartHeader : public UIView {
 public:
  StandartHeader() : StandartHeader(CGRectZero) {}
  // A clear background.
  explicit StandartHeader(const CGRect& frame);
  std::string className() const override { return "StandartHeader"; }

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  // The band's fill; none: the settings' blockColor.
  const std::optional<UIColor>& color() const { return color_; }
  void setColor(std::optional<UIColor> color) { color_ = std::move(color); }
  // The title's colour; none: the settings' frontColor.
  const std::optional<UIColor>& titleColor() const { return titleColor_; }
  void setTitleColor(std::optional<UIColor> color) { titleColor_ = std::move(color); }

  // The band, then the title in the system font of 11 points in (10, 4.5, 65, H - 3).
  void drawRect(const CGRect& rect) override;

 private:
  std::optional<std::string> title_;
  std::optional<UIColor> color_;
  std::optional<UIColor> titleColor_;
};

}  // namespace qimu
