#pragma once
// KWSlider: the thumb of the web view's fast scroll slider (KWWebScrollView). A 16-point wide
// view that draws, while drawSlider is set, an arrow pointing up at its top, one pointing
// down at its bottom and a rounded bar between them, in a translucent grey that follows the
// day or night theme (read from the settings on every draw). Main thread.
#include <string>

#include "platform/ui/ui_view.h"

namespace qimu {

class KWSlider : public UIView {
 public:
  KWSlider() = default;
  explicit KWSlider(const CGRect& frame) : UIView(frame) {}
  std::string className() const override { return "KWSlider"; }

  bool drawSlider() const { return drawSlider_; }
  // Redraws only when the value changes.
  void setDrawSlider(bool draw);

  void drawRect(const CGRect& rect) override;

  // The thumb's colour: white level 0.8 at night, 0.1 by day, half transparent.
  static constexpr double kNightWhite = 0.8;
  static constexpr double kDayWhite = 0.1;
  static constexpr double kAlpha = 0.5;

 private:
  bool drawSlider_ = false;
};

}  // namespace qimu
