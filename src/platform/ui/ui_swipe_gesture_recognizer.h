#pragma once
// Recognises a swipe: `numberOfTouchesRequired` fingers moving quickly, mostly straight, in
// one of the permitted directions: at least kMinimumDistance points along it, no further
// across it than half the distance along, within kMaximumDuration seconds of coming down.
// Slower, shorter or crooked movements, and ones in other directions, fail it. Its location
// is where the swipe began.
#include "platform/ui/ui_gesture_recognizer.h"

namespace qimu {

using UISwipeGestureRecognizerDirection = unsigned;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionRight = 1u << 0;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionLeft = 1u << 1;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionUp = 1u << 2;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionDown = 1u << 3;

class UISwipeGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  std::string className() const override { return "UISwipeGestureRecognizer"; }

  // Right unless set.
  UISwipeGestureRecognizerDirection direction() const { return direction_; }
  void setDirection(UISwipeGestureRecognizerDirection direction) { direction_ = direction; }
  unsigned numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(unsigned touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

  static constexpr double kMinimumDistance = 50;
  static constexpr double kMaximumDuration = 0.5;

  CGPoint locationInView(const UIView* view) const override;

  void touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void reset() override;

 private:
  // The centroid of the touches in the window.
  CGPoint centroid() const;

  UISwipeGestureRecognizerDirection direction_ = UISwipeGestureRecognizerDirectionRight;
  unsigned touchesRequired_ = 1;
  bool started_ = false;
  double startTime_ = 0;
  CGPoint start_;
  std::weak_ptr<UIWindow> window_;
};

}  // namespace qimu
