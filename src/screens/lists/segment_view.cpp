/*
 * Draws the strip's background as one closed outline with a notch cut into its bottom edge,
 * replacing the previous outline on each call. Size and colours are read at that moment, so a
 * resize or theme change shows only after focusOn is called again.
 */
#include "screens/lists/segment_view.h"

#include <memory>

#include "engine/app/settings.h"
#include "platform/graphics/ca_shape_layer.h"
#include "platform/graphics/cg_path.h"

namespace qimu {

void SegmentView::focusOn(double x) {
  for (const auto& sublayer : layer()->sublayers()) {
    if (std::dynamic_pointer_cast<CAShapeLayer>(sublayer)) {
      sublayer->removeFromSuperlayer();
      // At most one shape layer is ours, and stopping here avoids walking on through a list the
      // removal may have changed.
      break;
    }
  }
  const CGSize size = bounds().size;
  const double w = size.width;
  const double h = size.height;
  CGPath outline;
  outline.moveToPoint(CGPointMake(0, 0));
  outline.addLineToPoint(CGPointMake(0, h));
  // With x = 160 and height 40 the notch runs (154, 40), (160, 35), (166, 40).
  outline.addLineToPoint(CGPointMake(x - kNotchHalfWidth, h));
  outline.addLineToPoint(CGPointMake(x, h - kNotchDepth));
  outline.addLineToPoint(CGPointMake(x + kNotchHalfWidth, h));
  outline.addLineToPoint(CGPointMake(w, h));
  outline.addLineToPoint(CGPointMake(w, 0));
  outline.closeSubpath();
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  auto shape = CAShapeLayer::layer();
  shape->setFrame(bounds());
  shape->setPath(outline);
  shape->setLineWidth(1);
  shape->setFillColor(settings->backgroundColor());
  shape->setFillRule(kCAFillRuleEvenOdd);
  shape->setShadowRadius(1);
  shape->setShadowOffset(CGSizeMake(0, 0));
  shape->setShadowOpacity(0.55);
  shape->setShadowColor(settings->night() ? UIColor::colorWithWhite(0.5, 1) : UIColor::blackColor());
  layer()->insertSublayer(shape, 0);
}

}  // namespace qimu
