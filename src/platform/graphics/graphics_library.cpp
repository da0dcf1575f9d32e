// The drawing layer's part of every application context: its views draw their drawRect: into
// a real context and measure their text with the text layout that draws it, from the start.
#include "platform/foundation/app_context.h"
#include "platform/graphics/view_drawing.h"

namespace qimu {
namespace {

void setUpGraphics(AppContext&) { installViewDrawing(); }

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(graphics, 0, ::qimu::setUpGraphics)
