#pragma once
// The drawing layer's part in the view tree. In a display pass (UIView::displayIfNeeded, the
// main loop's update pass) a view's drawRect: runs with a context of the view's bounds at the
// main screen's scale current, made when the drawing first asks for the current context, so
// views that draw nothing cost no bitmap. Views measure text (sizeToFit of labels, buttons
// and text fields) with the text layout that draws it.
//
// installViewDrawing() installs both into the view layer of the current application context.
// The graphics library's context set-up calls it, so every context of a program that links
// this library has both from its creation; calling it again does nothing. Main thread.
#include <memory>

#include "platform/graphics/cg_context.h"
#include "platform/ui/ui_view.h"

namespace qimu {

void installViewDrawing();

// The context the view's drawRect: drew into in its last display pass (its operations and
// its pixels, the bounds' origin at the top left); null when that drawing never asked for a
// context, or the view has not been drawn.
std::shared_ptr<const CGContext> lastDrawing(const UIView& view);

}  // namespace qimu
