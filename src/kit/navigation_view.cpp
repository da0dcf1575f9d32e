/*
 * Paints the bar by filling the given rect with the theme's background and then stroking a line
 * along its bottom, in that order so the fill doesn't cover the line.
 */
#include "kit/navigation_view.h"

#include "engine/app/settings.h"
#include "platform/graphics/ui_graphics.h"

namespace qimu {

void NavigationView::drawRect(const CGRect& rect) {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  context->setShouldAntialias(false);
  context->setLineWidth(0.5);
  context->setFillColor(settings->backgroundColor());
  context->fillRect(rect);
  context->setStrokeColor(settings->navLine());
  context->beginPath();
  // For a 320 x 44 rect the line runs from (0, 44) to (320, 44).
  context->moveToPoint(0, rect.size.height);
  context->addLineToPoint(rect.size.width, rect.size.height);
  context->strokePath();
}

}  // namespace qimu
