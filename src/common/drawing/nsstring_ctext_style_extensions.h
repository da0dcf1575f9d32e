#pragma once
// NSString(CTextStyleExtensions): a text measured and drawn in a text style (a font name, a
// font size and a colour) into a given context.
//
// Every drawing operation draws nothing when the style has no colour. Otherwise it saves the
// context's state, sets its stroke and fill colours to the style's colour, makes the context
// current while it draws when it is not already, and restores all afterwards. Without a
// context (null) the text goes to the current context, and nowhere when there is none.
#include <optional>
#include <string>

#include "platform/graphics/cg_context.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_font.h"

namespace qimu {

struct CTextStyle {
  std::string fontName;  // empty: the system font
  double fontSize = 0;
  std::optional<UIColor> color;

  UIFont font() const;
};

CGSize sizeWithTextStyle(const std::string& self, const CTextStyle& style);

void drawAtPoint(const std::string& self, CGPoint point, const CTextStyle& style,
                 CGContext* context);
void drawInRect(const std::string& self, const CGRect& rect, const CTextStyle& style,
                NSLineBreakMode lineBreakMode, NSTextAlignment alignment, CGContext* context);
// One line at the point, turned about that point by `angle` (radians).
void drawAtPoint(const std::string& self, CGPoint point, const CTextStyle& style,
                 CGContext* context, double rotate);

// The text drawn in a rectangle of the same x, width and alignment, moved down by half of
// (the rectangle's height - the text's height, measured within the rectangle) and as high as
// the text, in the colour (black when none). Nothing without a context or a font.
void drawHeightCenterInRect(const std::string& self, const CGRect& rect,
                            const std::optional<UIColor>& color, const std::optional<UIFont>& font,
                            NSLineBreakMode lineBreakMode, NSTextAlignment alignment,
                            CGContext* context);

}  // namespace qimu
