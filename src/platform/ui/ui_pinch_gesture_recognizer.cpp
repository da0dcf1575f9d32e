/*
 * Measures the distance between the first two fingers against startSpan_, the distance that stands
 * for scale 1. The second finger to land sets that base, moves derive scale and velocity from it,
 * and setScale rebases it. A base of 0 means there is nothing to compare with, and moves are then
 * ignored.
 */
#include "platform/ui/ui_pinch_gesture_recognizer.h"

#include <cmath>

#include "platform/foundation/clock.h"

namespace qimu {

bool UIPinchGestureRecognizer::isPinching() const {
  return state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed;
}

double UIPinchGestureRecognizer::span() const {
  if (numberOfTouches() < 2) return 0;
  const CGPoint a = touches()[0]->windowLocation();
  const CGPoint b = touches()[1]->windowLocation();
  return std::hypot(a.x - b.x, a.y - b.y);
}

void UIPinchGestureRecognizer::setScale(double scale) {
  const double s = span();
  // Chosen so that the present distance reads as `scale`. At 200 points apart, setting 1 makes the
  // base 200, and spreading to 300 then reads 1.5. A zero span or a scale not above 0 leaves the
  // base alone, so the next measured move overwrites the scale set here.
  if (s > 0 && scale > 0) startSpan_ = s / scale;
  scale_ = scale;
}

void UIPinchGestureRecognizer::touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  UIGestureRecognizer::touchesBegan(touches, event);
  // A third finger fails the gesture only before it begins; later it is tolerated.
  if (numberOfTouches() > 2 && state() == UIGestureRecognizerState::Possible) {
    setState(UIGestureRecognizerState::Failed);
    return;
  }
  if (numberOfTouches() == 2 && !isPinching()) {
    startSpan_ = span();
    scale_ = 1;
    velocity_ = 0;
    lastSampleTime_ = Clock::current().now();
  }
}

void UIPinchGestureRecognizer::touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  UIGestureRecognizer::touchesMoved(touches, event);
  if (numberOfTouches() < 2 || startSpan_ <= 0) return;
  const double s = span();
  const double scale = s / startSpan_;
  const double now = Clock::current().now();
  // Guards the division when two moves share a time. Going from 1.0 to 1.2 in 0.1 seconds gives 2
  // per second; an unchanged scale keeps the last velocity.
  if (now > lastSampleTime_) {
    if (scale != scale_) velocity_ = (scale - scale_) / (now - lastSampleTime_);
    lastSampleTime_ = now;
  }
  scale_ = scale;
  if (isPinching()) {
    setState(UIGestureRecognizerState::Changed);
  } else if (state() == UIGestureRecognizerState::Possible &&
             std::fabs(s - startSpan_) >= kHysteresis) {
    setState(UIGestureRecognizerState::Began);
  }
}

void UIPinchGestureRecognizer::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  UIGestureRecognizer::touchesEnded(touches, event);
  if (numberOfTouches() >= 2) return;
  if (isPinching()) {
    setState(UIGestureRecognizerState::Ended);
  } else if (numberOfTouches() == 0) {
    setState(UIGestureRecognizerState::Failed);
  }
}

void UIPinchGestureRecognizer::touchesCancelled(const std::vector<UITouchPtr>& touches,
                                                UIEvent* event) {
  UIGestureRecognizer::touchesCancelled(touches, event);
  // One cancelled touch stops the whole gesture, even if two fingers remain.
  setState(isPinching() ? UIGestureRecognizerState::Cancelled : UIGestureRecognizerState::Failed);
}

void UIPinchGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  // Zero makes touchesMoved ignore moves until two fingers are down again.
  startSpan_ = 0;
  scale_ = 1;
  velocity_ = 0;
}

}  // namespace qimu
