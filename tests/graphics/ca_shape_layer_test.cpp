// The pull-to-refresh ring: a shape layer whose stroke end follows a held basic animation
// that starts from what the ring shows now, read through the presentation layer on the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/ca_shape_layer.h"
#include "platform/graphics/ui_bezier_path.h"
#include "platform/ui/ca_basic_animation.h"

namespace qimu {
namespace {

class ShapeLayerTest : public ::testing::Test {
 protected:
  ShapeLayerTest() { RunLoop::main().discardAll(); }
  ~ShapeLayerTest() override { RunLoop::main().discardAll(); }

  std::shared_ptr<CAShapeLayer> makeRing() {
    auto ring = CAShapeLayer::layer();
    ring->setFrame(CGRectMake(70, 30, 30, 30));
    ring->setFillColor(std::nullopt);
    ring->setStrokeColor(UIColor(1, 0, 0, 1));
    ring->setLineWidth(0.6);
    ring->setLineCap(kCALineCapRound);
    ring->setStrokeEnd(0);
    ring->setPath(UIBezierPath::bezierPathWithArcCenter({0, 0}, 14, 3 * M_PI / 2, -M_PI / 2, false)
                      .cgPath());
    header->addSublayer(ring);
    return ring;
  }

  // What the list does while the user pulls: animate the ring's stroke end from what it
  // shows now to `progress`.
  void setDragProgress(CAShapeLayer& ring, double progress) {
    const double to = std::min(progress, 1.0);
    if (to < 0) return;
    const double from = std::get<double>(*ring.presentationValueForKeyPath("strokeEnd"));
    auto animation = CABasicAnimation::animationWithKeyPath("strokeEnd");
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setDuration(std::fabs(from - to) * 0.25 + 0.35);
    animation->setTimingFunction(
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut));
    animation->setFillMode(kCAFillModeForwards);
    animation->setRemovedOnCompletion(false);
    ring.addAnimation(animation, "animation");
  }

  double shownStrokeEnd(const CAShapeLayer& ring) {
    return std::static_pointer_cast<CAShapeLayer>(ring.presentationLayer())->strokeEnd();
  }

  ScopedManualClock clock;
  std::shared_ptr<CALayer> header = CALayer::layer();
};

TEST_F(ShapeLayerTest, StrokeEndAnimationValuesOverTime) {
  auto ring = makeRing();
  EXPECT_TRUE(ring->animations().empty());  // set before it joined the header

  setDragProgress(*ring, 0.5);  // 0 -> 0.5 over 0.475 s, easing out
  const auto easeOut = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
  struct Step {
    double advance;
    double fraction;  // of the duration, after the advance
  };
  for (const Step& s : {Step{0, 0}, Step{0.1, 0.1 / 0.475}, Step{0.2, 0.3 / 0.475},
                        Step{0.175, 1}, Step{1, 1}}) {
    clock.advance(s.advance);
    EXPECT_NEAR(shownStrokeEnd(*ring), 0.5 * easeOut.valueAt(s.fraction), 1e-6) << s.fraction;
  }
  // What shows is the held animation; the ring's own value stays 0.
  EXPECT_EQ(ring->strokeEnd(), 0);
  EXPECT_TRUE(ring->animationForKey("animation"));

  // A new pull midway starts from the value shown at that moment, replacing the old one.
  setDragProgress(*ring, 1.5);  // capped at 1: 0.5 -> 1 over 0.475 s
  clock.advance(0.2375);
  const double midway = shownStrokeEnd(*ring);
  EXPECT_NEAR(midway, 0.5 + 0.5 * easeOut.valueAt(0.5), 1e-6);
  setDragProgress(*ring, 0.25);  // midway -> 0.25
  auto held = std::static_pointer_cast<CABasicAnimation>(ring->animationForKey("animation"));
  EXPECT_NEAR(std::get<double>(*held->fromValue()), midway, 1e-9);
  EXPECT_NEAR(held->duration(), std::fabs(midway - 0.25) * 0.25 + 0.35, 1e-9);
  clock.advance(1);
  EXPECT_NEAR(shownStrokeEnd(*ring), 0.25, 1e-9);
  EXPECT_EQ(ring->animationKeys(), std::vector<std::string>{"animation"});

  // The presentation copy keeps the shape's own properties.
  auto shown = std::static_pointer_cast<CAShapeLayer>(ring->presentationLayer());
  EXPECT_EQ(shown->lineWidth(), 0.6);
  EXPECT_EQ(shown->lineCap(), kCALineCapRound);
  EXPECT_FALSE(shown->fillColor());
  EXPECT_EQ(shown->path(), ring->path());
}

}  // namespace
}  // namespace qimu
