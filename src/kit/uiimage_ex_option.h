#pragma once
// UIImage(exOption): a picture drawn upright (orientation up) at a bounded size.
#include "platform/ui/ui_image.h"
#include "platform/ui/geometry.h"

namespace qimu {

// The picture turned upright and scaled by min(A / w, B / h, 1) on both sides (never
// enlarged), for the maximum size (A, B) and the picture's pixel size (w, h). A picture
// without pixels, or a maximum size without area, gives the picture back unchanged.
UIImage scaledCopyOfSize(const UIImage& self, CGSize newSize);

}  // namespace qimu
