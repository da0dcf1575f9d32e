/*
 * Measures and draws strings with a font and colour on a graphics context. The style-based calls
 * resolve the style to a font and pass a closure to drawInColor, which chooses the context and
 * brackets the drawing with a state save and restore. The context has to be current while the
 * closure runs, because the platform's string calls take no context argument.
 */
#include "common/drawing/nsstring_ctext_style_extensions.h"

#include <functional>

#include "platform/graphics/nsstring_drawing.h"
#include "platform/graphics/ui_graphics.h"

namespace qimu {
namespace {

// Runs `draw` against the context (the current one when null) with the colour set, the
// context current and its state restored afterwards.
void drawInColor(CGContext* context, const UIColor& color, const std::function<void()>& draw) {
  CGContext* target = context ? context : UIGraphicsGetCurrentContext();
  if (!target) return;
  target->saveGState();
  // Set after the save, so that the restore below also takes the colours back.
  target->setStrokeColor(color);
  target->setFillColor(color);
  if (UIGraphicsGetCurrentContext() == target) {
    draw();
  } else {
    withCurrentContext(target, draw);
  }
  target->restoreGState();
}

}  // namespace

UIFont CTextStyle::font() const {
  if (fontName.empty()) return UIFont::systemFontOfSize(fontSize);
  return UIFont::fontWithName(fontName, fontSize);
}

CGSize sizeWithTextStyle(const std::string& self, const CTextStyle& style) {
  return sizeWithFont(self, style.font());
}

void drawAtPoint(const std::string& self, CGPoint point, const CTextStyle& style,
                 CGContext* context) {
  if (!style.color) return;
  // The UIFont argument selects the platform's overload, so this is not a recursive call.
  drawInColor(context, *style.color, [&] { drawAtPoint(self, point, style.font()); });
}

void drawInRect(const std::string& self, const CGRect& rect, const CTextStyle& style,
                NSLineBreakMode lineBreakMode, NSTextAlignment alignment, CGContext* context) {
  if (!style.color) return;
  drawInColor(context, *style.color,
              [&] { drawInRect(self, rect, style.font(), lineBreakMode, alignment); });
}

void drawAtPoint(const std::string& self, CGPoint point, const CTextStyle& style,
                 CGContext* context, double rotate) {
  if (!style.color) return;
  drawInColor(context, *style.color, [&] {
    // The current context cannot be null here: drawInColor returns early without a target.
    UIGraphicsGetCurrentContext()->drawTextAtPointRotated(self, point, style.font(), rotate);
  });
}

void drawHeightCenterInRect(const std::string& self, const CGRect& rect,
                            const std::optional<UIColor>& color, const std::optional<UIFont>& font,
                            NSLineBreakMode lineBreakMode, NSTextAlignment alignment,
                            CGContext* context) {
  // Unlike the style-based calls, a null context does not fall back to the current one, and a
  // missing colour means black instead of no drawing.
  if (!context || !font) return;
  const double height = sizeWithFont(self, *font, rect.size, lineBreakMode).height;
  // With a rectangle at y 10 and height 40, text 20 high gets y 10 + (40 - 20) / 2 = 20 and height
  // 20.
  const CGRect centred =
      CGRectMake(rect.origin.x, rect.origin.y + (rect.size.height - height) / 2, rect.size.width,
                 height);
  drawInColor(context, color.value_or(UIColor::blackColor()),
              [&] { drawInRect(self, centred, *font, lineBreakMode, alignment); });
}

}  // namespace qimu
