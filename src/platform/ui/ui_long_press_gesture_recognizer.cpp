/*
 * Turns a press that stays down into gesture states. touchesBegan notes where each finger landed
 * and, once the required number is down, schedules pressHeld on the main run loop. Until that call
 * moves the state to Began, touchesMoved can fail the gesture for straying; afterwards moves
 * report Changed and lifting reports Ended. starts_ holds the landing points and is emptied by
 * reset for the next gesture.
 */
#include "platform/ui/ui_long_press_gesture_recognizer.h"

#include <cmath>

#include "platform/foundation/run_loop.h"

namespace qimu {

void UILongPressGestureRecognizer::touchesBegan(const std::vector<UITouchPtr>& touches,
                                                UIEvent* event) {
  UIGestureRecognizer::touchesBegan(touches, event);
  if (state() != UIGestureRecognizerState::Possible) return;
  for (const auto& t : touches) starts_.emplace_back(t, t->windowLocation());
  // Fingers add up over separate calls, so a second finger landing later fails a one-finger press.
  if (starts_.size() > touchesRequired_) {
    setState(UIGestureRecognizerState::Failed);
    return;
  }
  if (starts_.size() < touchesRequired_) return;
  // Drops calls already scheduled for this target, so that the full duration counts from the last
  // required finger.
  RunLoop::main().cancelPerforms(timerTarget());
  // The scheduled call holds only a weak reference: a pending press does not keep the recogniser
  // alive.
  std::weak_ptr<Object> weak = weak_from_this();
  RunLoop::main().performAfter(minimumPressDuration_, timerTarget(), "pressHeld", [weak] {
    if (auto self = weak.lock()) static_cast<UILongPressGestureRecognizer&>(*self).pressHeld();
  });
}

// The state may have changed while the time ran, so a call that comes after a failure does
// nothing.
void UILongPressGestureRecognizer::pressHeld() {
  if (state() == UIGestureRecognizerState::Possible && !isWaitingForFailure())
    setState(UIGestureRecognizerState::Began);
}

void UILongPressGestureRecognizer::touchesMoved(const std::vector<UITouchPtr>& touches,
                                                UIEvent* event) {
  UIGestureRecognizer::touchesMoved(touches, event);
  if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Changed);
    return;
  }
  if (state() != UIGestureRecognizerState::Possible || isWaitingForFailure()) return;
  for (const auto& t : touches) {
    for (const auto& [touch, start] : starts_) {
      const CGPoint p = t->windowLocation();
      // Distance is measured in a straight line from the landing point, not along the path. With
      // the default 10, a shift of (6, 8) is exactly 10 and still allowed; (7, 8) fails.
      if (touch == t && std::hypot(p.x - start.x, p.y - start.y) > allowableMovement_) {
        setState(UIGestureRecognizerState::Failed);
        return;
      }
    }
  }
}

void UILongPressGestureRecognizer::touchesEnded(const std::vector<UITouchPtr>& touches,
                                                UIEvent* event) {
  UIGestureRecognizer::touchesEnded(touches, event);
  // The first finger to lift settles the gesture, even when several are required.
  if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Ended);
  } else {
    setState(UIGestureRecognizerState::Failed);
  }
}

void UILongPressGestureRecognizer::touchesCancelled(const std::vector<UITouchPtr>& touches,
                                                    UIEvent* event) {
  UIGestureRecognizer::touchesCancelled(touches, event);
  if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Cancelled);
  } else {
    setState(UIGestureRecognizerState::Failed);
  }
}

void UILongPressGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  starts_.clear();
}

}  // namespace qimu
