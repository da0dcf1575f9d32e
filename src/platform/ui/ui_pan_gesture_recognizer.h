#pragma once
// Recognises a drag: between `minimumNumberOfTouches` and `maximumNumberOfTouches` fingers
// moving kHysteresis points or more from where they came down. It begins then, changes as
// they move, and ends when fewer than the minimum remain. The translation is the movement
// of the fingers' centroid since they came down (or since setTranslation), the velocity its
// speed in points per second over the last movement; both read in any view's coordinates.
#include <limits>

#include "platform/ui/ui_gesture_recognizer.h"

namespace qimu {

class UIPanGestureRecognizer : public UIGestureRecognizer {
 public:
  using UIGestureRecognizer::UIGestureRecognizer;
  std::string className() const override { return "UIPanGestureRecognizer"; }

  unsigned minimumNumberOfTouches() const { return minimumTouches_; }
  void setMinimumNumberOfTouches(unsigned touches) { minimumTouches_ = touches < 1 ? 1 : touches; }
  unsigned maximumNumberOfTouches() const { return maximumTouches_; }
  void setMaximumNumberOfTouches(unsigned touches) { maximumTouches_ = touches; }

  // In `view`'s coordinates (the window's when null).
  CGPoint translationInView(const UIView* view) const;
  // Makes the translation read `translation` in `view` from now on.
  void setTranslation(CGPoint translation, const UIView* view);
  CGPoint velocityInView(const UIView* view) const;

  static constexpr double kHysteresis = 10;

  void touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void reset() override;

 private:
  bool isPanning() const;
  // The fingers left or joined: the translation must not jump.
  void touchesChanged(CGPoint centroidBefore);
  void sample();
  // A window vector as read in `view`.
  CGPoint vectorInView(CGPoint vector, const UIView* view) const;

  unsigned minimumTouches_ = 1;
  unsigned maximumTouches_ = std::numeric_limits<unsigned>::max();
  CGPoint start_;
  CGPoint current_;
  CGPoint velocity_;
  double lastSampleTime_ = 0;
  std::weak_ptr<UIWindow> window_;
};

}  // namespace qimu
