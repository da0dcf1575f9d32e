#pragma once
// What the platform's own views draw of their content, in their bounds' coordinates, before
// the view's drawRect: and its subviews: a label's text (font, colour, shadow, alignment,
// lines, line-break mode), an image view's picture by its content mode, a text field's
// background or border and its text or placeholder, a switch, a segmented control, a page
// control's dots, a progress view, an activity indicator, a slider, and the backgrounds of
// navigation bars, toolbars, tab bars and search bars. Buttons draw through their parts (the
// background picture, the picture and the title are image views and a label among their
// subviews). Any other view draws nothing here.
#include "platform/graphics/cg_context.h"
#include "platform/ui/ui_view.h"

namespace qimu {

void drawViewContent(UIView& view, CGContext& context);

// Where a picture of `imageSize` goes in `bounds` under a content mode.
CGRect contentModeRect(CGSize imageSize, const CGRect& bounds, UIViewContentMode mode);

}  // namespace qimu
