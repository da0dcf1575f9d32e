/*
 * Paints a band and an optional title straight into the current graphics context. An unset colour
 * is looked up in the settings at each drawing and not stored.
 */
#include "kit/standart_header.h"

#include "engine/app/settings.h"
#include "platform/graphics/nsstring_drawing.h"
#include "platform/graphics/ui_graphics.h"

namespace qimu {

StandartHeader::StandartHeader(const CGRect& frame) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());
}

void StandartHeader::drawRect(const CGRect& rect) {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  const Settings& settings = *Settings::defaultSetting();
  const double w = rect.size.width;
  const double h = rect.size.height;
  context->setFillColor(color_ ? *color_ : settings.blockColor());
  context->fillRect(CGRectMake(0, 0, w, h));
  // Text is drawn in the current fill colour, so this must follow the band's fill and precede the
  // title.
  context->setFillColor(titleColor_ ? *titleColor_ : settings.frontColor());
  context->setShouldAntialias(true);
  if (title_) drawInRect(*title_, CGRectMake(10, 4.5, 65, h - 3), UIFont::systemFontOfSize(11));
}

}  // namespace qimu
