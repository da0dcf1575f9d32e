#pragma once
// A view and everything below it drawn into a context, as the platform's layer rendering
// does (renderInContext:): the view's bounds' origin lands at the context's current origin,
// under the context's current transform and clip.
//
// Each visible view (not hidden, alpha above 0) is drawn in its own coordinates: its
// background colour (rounded by the corner radius), the platform's drawing of its content
// (view_content_drawing.h: a label's text, an image view's picture, a control ...), its own
// drawRect: with the context current, the plain layers added to its layer, its subviews (each moved to its centre,
// turned and scaled by its transform), and its border on top. Clipping to bounds (rounded by
// the corner radius) holds the content, the added layers and the subviews. A view below full
// alpha, or with a shadow, is painted as one picture with that alpha and shadow. Main thread.
#include "platform/graphics/cg_context.h"
#include "platform/ui/ca_layer.h"
#include "platform/ui/ui_view.h"

namespace qimu {

void renderInContext(UIView& view, CGContext& context);

// A plain layer (not a view's) and its sublayers, its bounds' origin at the context's origin.
void renderLayerInContext(const CALayer& layer, CGContext& context);

}  // namespace qimu
