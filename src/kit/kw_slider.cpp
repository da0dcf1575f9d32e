/*
 * Draws the scroll thumb as three filled shapes in one translucent grey: an arrow at each end and
 * a rounded bar between them. The shapes are placed from the view's bounds, so the bar stretches
 * with the height while the arrows keep their size. setDrawSlider switches the drawing on and off
 * by asking for a redraw.
 */
#include "kit/kw_slider.h"

#include "engine/app/settings.h"
#include "platform/graphics/cg_context.h"
#include "platform/graphics/cg_path.h"
#include "platform/graphics/ui_graphics.h"

namespace qimu {

void KWSlider::setDrawSlider(bool draw) {
  if (drawSlider_ == draw) return;
  drawSlider_ = draw;
  setNeedsDisplay();
}

void KWSlider::drawRect(const CGRect& rect) {
  (void)rect;
  if (!drawSlider_) return;
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  const CGRect b = bounds();
  const double m = CGRectGetMidX(b), t = CGRectGetMinY(b), bottom = CGRectGetMaxY(b);
  const bool night = Settings::defaultSetting()->night();
  // Set once, this fill colour serves the three fillPath calls below.
  context->setGrayFillColor(night ? kNightWhite : kDayWhite, kAlpha);

  // The arrow pointing up.
  context->beginPath();
  context->moveToPoint(m, t + 1);
  context->addLineToPoint(m + 5, t + 5);
  context->addLineToPoint(m - 5, t + 5);
  context->closePath();
  context->fillPath();

  // The arrow pointing down.
  context->beginPath();
  context->moveToPoint(m, bottom - 1);
  context->addLineToPoint(m + 5, bottom - 5);
  context->addLineToPoint(m - 5, bottom - 5);
  context->closePath();
  context->fillPath();

  // The bar between them.
  if (bottom - 6 > t + 6) {
    CGPath bar;
    bar.addRoundedRect(CGRectMake(m - 3, t + 6, 6, bottom - t - 12), UIRectCornerAllCorners,
                       CGSize{3, 3});
    context->beginPath();
    context->addPath(bar);
    context->fillPath();
  }
}

}  // namespace qimu
