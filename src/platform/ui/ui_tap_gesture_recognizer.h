#pragma once
// Recognises taps: `numberOfTapsRequired` quick taps (each down and up within a short time,
// barely moving, each near the first) with `numberOfTouchesRequired` fingers. It fails when
// a finger moves away, too many fingers come down, a tap is held too long, or the next tap
// does not come in time. How long a tap was held is told by its touches' timestamps when it
// is lifted (a lifting that reaches the application late, as a busy browser sends it, is
// still a tap when the person lifted in time), not by a timer while it is down.
#include "platform/ui/ui_gesture_recognizer.h"

namespace qimu {

class UITapGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  std::string className() const override { return "UITapGestureRecognizer"; }

  unsigned numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(unsigned taps) { tapsRequired_ = taps < 1 ? 1 : taps; }
  unsigned numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(unsigned touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

  // How long the next tap may take to come, and a finger to stay down; how far a finger may
  // move, and a later tap may land from the first.
  static constexpr double kMaximumTapInterval = 0.35;
  static constexpr double kMaximumTapDuration = 0.75;
  static constexpr double kAllowableMovement = 10;
  static constexpr double kMaximumTapDistance = 45;

  void touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void reset() override;
  bool expectsFurtherTouches() const override;

 private:
  // Fails unless something happens within `seconds`.
  void failAfter(double seconds);

  unsigned tapsRequired_ = 1;
  unsigned touchesRequired_ = 1;
  unsigned taps_ = 0;
  // Fingers down in the current tap, and the most seen at once in it.
  unsigned down_ = 0;
  unsigned mostDown_ = 0;
  CGPoint firstTap_;
  // Each finger of the current tap: where it came down, and when.
  struct TapStart {
    UITouchPtr touch;
    CGPoint point;
    double time = 0;
  };
  std::vector<TapStart> starts_;
};

}  // namespace qimu
