/*
 * Builds a ring whose circle is complete but not yet stroked, and then reveals it by animating the
 * stroke end as the pull goes on.
 */
#include "kit/pull_progress_ring.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include "platform/graphics/cg_path.h"
#include "platform/ui/ca_basic_animation.h"
#include "platform/ui/ca_media_timing_function.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_screen.h"

namespace qimu {

std::shared_ptr<CAShapeLayer> makePullProgressRing(const CGRect& frame) {
  auto ring = CAShapeLayer::layer();
  ring->setFrame(frame);
  ring->setFillColor(std::nullopt);
  ring->setStrokeColor(UIColor::colorWithRed(1, 0, 0, 1));
  ring->setStrokeEnd(0);
  ring->setContentsScale(UIScreen::mainScreen()->scale());
  ring->setLineWidth(0.6);
  ring->setLineCap(kCALineCapRound);
  CGPath circle;
  // The two angles name the same point, 270 and -90 degrees, and the 360 degrees between them give
  // the full circle.
  circle.addArc(CGPoint{0, 0}, 14, 3 * std::numbers::pi / 2, -std::numbers::pi / 2, false);
  ring->setPath(circle);
  return ring;
}

void animatePullProgress(CAShapeLayer& ring, double progress) {
  const double to = std::min(progress, 1.0);
  // Written as a negated comparison so that NaN is turned away too; to < 0 would let it through.
  if (!(to >= 0)) return;
  double from = ring.strokeEnd();
  // The animation leaves the layer's own stroke end unchanged, so the value on screen comes from
  // the presentation layer. Starting from the model value would make the ring jump back at each
  // call.
  if (auto shown = ring.presentationLayer()) {
    if (auto value = shown->valueForKeyPath("strokeEnd")) {
      if (const double* number = std::get_if<double>(&*value)) from = *number;
    }
  }
  auto animation = CABasicAnimation::animationWithKeyPath("strokeEnd");
  animation->setFromValue(AnimationValue(from));
  animation->setToValue(AnimationValue(to));
  // Going from 0.2 to 0.6 takes 0.4 x 0.25 + 0.35 = 0.45 s.
  animation->setDuration(std::fabs(from - to) * 0.25 + 0.35);
  animation->setTimingFunction(
      CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut));
  // Together with the forwards fill mode this holds the end value; otherwise the ring would fall
  // back to the layer's unchanged stroke end.
  animation->setRemovedOnCompletion(false);
  animation->setFillMode(kCAFillModeForwards);
  ring.addAnimation(animation, "animation");
}

}  // namespace qimu
