#pragma once
// The red ring of the pull headers (the lists' and the web view's): a circle of radius 14
// around the layer's origin whose stroke end shows how far the person has pulled.
#include <memory>

#include "platform/graphics/ca_shape_layer.h"
#include "platform/ui/geometry.h"

namespace qimu {

// A ring layer at `frame`: no fill, red stroke of width 0.6 with round caps, the main
// screen's scale, stroke end 0; its path a full turn from the top, counter-clockwise.
std::shared_ptr<CAShapeLayer> makePullProgressRing(const CGRect& frame);

// Animates the ring's stroke end to min(progress, 1) from the end it shows now, in
// |from - to| x 0.25 + 0.35 s, ease-out, held when done, under the key "animation" (the last
// call wins). Nothing for a negative or NaN progress.
void animatePullProgress(CAShapeLayer& ring, double progress);

}  // namespace qimu
