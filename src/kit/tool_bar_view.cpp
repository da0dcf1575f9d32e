/*
 * Fills the rect it is asked to draw and then strokes a thin line at its top, in that order
 * because the fill would cover the line.
 */
#include "kit/tool_bar_view.h"

#include "engine/app/settings.h"
#include "platform/graphics/ui_graphics.h"

namespace qimu {

void ToolBarView::drawRect(const CGRect& rect) {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  const Settings& settings = *Settings::defaultSetting();
  context->setLineWidth(0.5);
  context->setShouldAntialias(false);
  context->setFillColor(settings.backgroundColor());
  context->fillRect(rect);
  context->setStrokeColor(settings.navLine());
  context->strokeLineSegments({CGPoint{0, 0.5}, CGPoint{rect.size.width, 0.5}});
}

}  // namespace qimu
