#pragma once
// Recognises a pinch: two fingers moving towards or away from each other. It begins once
// the distance between them changed by kHysteresis points, changes as they move, and ends
// when one lifts. The scale is the distance now over the distance when they came down (or
// relative to the scale set since); the velocity is the scale's change per second over the
// last movement.
#include "platform/ui/ui_gesture_recognizer.h"

namespace qimu {

class UIPinchGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  std::string className() const override { return "UIPinchGestureRecognizer"; }

  double scale() const { return scale_; }
  // Makes the scale read `scale` now; later movement scales it further.
  void setScale(double scale);
  double velocity() const { return velocity_; }

  static constexpr double kHysteresis = 8;

  void touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void reset() override;

 private:
  bool isPinching() const;
  // The distance between the first two fingers.
  double span() const;

  double startSpan_ = 0;
  double scale_ = 1;
  double velocity_ = 0;
  double lastSampleTime_ = 0;
};

}  // namespace qimu
