/*
 * Strokes a row's decorations into the current graphics context: first the left bar, then the
 * dashed separator.
 */
#include "ads/ad_nc_view.h"

#include "engine/app/settings.h"
#include "platform/graphics/cg_context.h"
#include "platform/graphics/ui_graphics.h"

namespace qimu {

void AdNCView::drawRect(const CGRect& rect) {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  const double w = rect.size.width;
  const double h = rect.size.height;
  context->setShouldAntialias(false);
  if (showWorking_ && selectColor_) {
    context->setStrokeColor(*selectColor_);
    // A stroke is centred on its path, so of these 6 points only 3 lie right of x = 0.
    context->setLineWidth(6);
    context->strokeLineSegments({CGPointMake(0, 0), CGPointMake(0, h)});
  }
  if (!hideLine_) {
    context->setStrokeColor(Settings::defaultSetting()->seperateColor());
    context->setLineWidth(0.5);
    // Set after the bar is stroked, which keeps the bar solid.
    context->setLineDash(0, {2, 2});
    context->strokeLineSegments({CGPointMake(10, h), CGPointMake(w, h)});
  }
}

}  // namespace qimu
