#pragma once
// Internal to the graphics library: drawing laid-out text into a Cairo context.
#include <cairo.h>

#include "platform/graphics/text_layout.h"

namespace qimu {

// Draws the text in the current source of `cr` (user coordinates as set). `width` 0 or less
// means one unbroken line; `height` 0 or less means no limit on lines. Answers the size drawn.
CGSize drawTextLayout(cairo_t* cr, const std::string& text, const UIFont& font, CGPoint origin,
                      double width, double height, NSLineBreakMode mode, NSTextAlignment alignment,
                      bool singleLine);

}  // namespace qimu
