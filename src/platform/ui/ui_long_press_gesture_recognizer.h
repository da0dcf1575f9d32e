#pragma once
// Recognises a press held still: `numberOfTouchesRequired` fingers down for at least
// `minimumPressDuration` seconds without moving further than `allowableMovement` points.
// It begins when the time is up, changes while the fingers move, and ends when they lift;
// lifting or moving too far before the time is up fails it.
#include "platform/ui/ui_gesture_recognizer.h"

namespace qimu {

class UILongPressGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  std::string className() const override { return "UILongPressGestureRecognizer"; }

  double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double points) { allowableMovement_ = points; }
  unsigned numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(unsigned touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

  void touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void reset() override;

 private:
  void pressHeld();

  double minimumPressDuration_ = 0.5;
  double allowableMovement_ = 10;
  unsigned touchesRequired_ = 1;
  std::vector<std::pair<UITouchPtr, CGPoint>> starts_;
};

}  // namespace qimu
