/*
 * Follows the centroid of the fingers in window coordinates. start_ and current_ are window points
 * whose difference is the translation, and a view's coordinates come in only when a value is read
 * or set. Handlers let the base class take in the touches first and then judge by the new count.
 * Moves refresh the position before the state changes, while fingers joining or leaving shift
 * start_.
 */
#include "platform/ui/ui_pan_gesture_recognizer.h"

#include <cmath>

#include "platform/foundation/clock.h"
#include "platform/ui/ui_view.h"
#include "platform/ui/ui_window.h"

namespace qimu {

bool UIPanGestureRecognizer::isPanning() const {
  return state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed;
}

CGPoint UIPanGestureRecognizer::vectorInView(CGPoint vector, const UIView* view) const {
  if (!view) return vector;
  auto window = window_.lock();
  if (!window) return vector;
  const UIView* from = window.get();
  // Converting both the origin and the tip and subtracting cancels the view's position. For an
  // unscaled view at (100, 50), the vector (5, 0) gives (-100, -50) and (-95, -50), so it still
  // reads (5, 0).
  const CGPoint a = view->convertPointFromView(CGPoint{0, 0}, from);
  const CGPoint b = view->convertPointFromView(vector, from);
  return {b.x - a.x, b.y - a.y};
}

CGPoint UIPanGestureRecognizer::translationInView(const UIView* view) const {
  return vectorInView({current_.x - start_.x, current_.y - start_.y}, view);
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView* view) {
  // The window vector that reads as `translation` in the view.
  const CGPoint unit = vectorInView({1, 1}, view);
  // The reading of (1, 1) gives the scale on each axis. In a view scaled by 2 it reads 0.5, so a
  // translation of 10 needs 20 window points. A zero reading cannot be divided by, and the value
  // is then taken as it is.
  const double sx = unit.x != 0 ? translation.x / unit.x : translation.x;
  const double sy = unit.y != 0 ? translation.y / unit.y : translation.y;
  start_ = {current_.x - sx, current_.y - sy};
}

CGPoint UIPanGestureRecognizer::velocityInView(const UIView* view) const {
  return vectorInView(velocity_, view);
}

void UIPanGestureRecognizer::sample() {
  const CGPoint p = locationInView(nullptr);
  const double now = Clock::current().now();
  const double dt = now - lastSampleTime_;
  // A sample at the same instant, or without movement, leaves the last velocity standing; the
  // first would also divide by zero. Moving 5 points in 0.1 seconds gives 50 points per second.
  if (dt > 0 && (p.x != current_.x || p.y != current_.y)) {
    velocity_ = {(p.x - current_.x) / dt, (p.y - current_.y) / dt};
  }
  if (dt > 0) lastSampleTime_ = now;
  current_ = p;
}

void UIPanGestureRecognizer::touchesChanged(CGPoint centroidBefore) {
  if (numberOfTouches() == 0) return;
  const CGPoint after = locationInView(nullptr);
  // start_ moves by the same jump as the centroid. With start 0 and a finger at 30, a second
  // finger landing at 50 takes the centroid to 40 and start_ to 10, so the translation stays 30.
  start_.x += after.x - centroidBefore.x;
  start_.y += after.y - centroidBefore.y;
  current_ = after;
}

void UIPanGestureRecognizer::touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  const bool first = numberOfTouches() == 0;
  // Must be read before the base call adds the new fingers, or the jump could not be measured.
  const CGPoint before = locationInView(nullptr);
  UIGestureRecognizer::touchesBegan(touches, event);
  if (first) {
    window_ = touches.front()->window();
    start_ = current_ = locationInView(nullptr);
    velocity_ = {0, 0};
    lastSampleTime_ = Clock::current().now();
  } else {
    touchesChanged(before);
  }
  // Too many fingers fail the gesture only before it begins; a running pan goes on with them.
  if (numberOfTouches() > maximumTouches_ && state() == UIGestureRecognizerState::Possible)
    setState(UIGestureRecognizerState::Failed);
}

void UIPanGestureRecognizer::touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  UIGestureRecognizer::touchesMoved(touches, event);
  sample();
  if (isPanning()) {
    setState(UIGestureRecognizerState::Changed);
    return;
  }
  if (state() != UIGestureRecognizerState::Possible || numberOfTouches() < minimumTouches_) return;
  // Straight-line distance, so a move of (6, 8) is exactly 10 and begins the pan.
  const double moved = std::hypot(current_.x - start_.x, current_.y - start_.y);
  if (moved >= kHysteresis) setState(UIGestureRecognizerState::Began);
}

void UIPanGestureRecognizer::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  const CGPoint before = locationInView(nullptr);
  UIGestureRecognizer::touchesEnded(touches, event);
  // While enough fingers remain the pan goes on from the new centroid. With a minimum of 2,
  // lifting one of two ends it, or fails it if it had not begun.
  if (numberOfTouches() >= minimumTouches_) {
    touchesChanged(before);
    return;
  }
  setState(isPanning() ? UIGestureRecognizerState::Ended : UIGestureRecognizerState::Failed);
}

void UIPanGestureRecognizer::touchesCancelled(const std::vector<UITouchPtr>& touches,
                                              UIEvent* event) {
  UIGestureRecognizer::touchesCancelled(touches, event);
  setState(isPanning() ? UIGestureRecognizerState::Cancelled : UIGestureRecognizerState::Failed);
}

void UIPanGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  // window_ and lastSampleTime_ can stay, because the first finger of the next gesture sets both
  // again.
  start_ = current_ = velocity_ = {0, 0};
}

}  // namespace qimu
