/*
 * Waits for the required number of touches, then measures how far their centroid moves until the
 * movement is recognised or fails. touchesBegan records the start point, time and window,
 * touchesMoved compares against them, and reset clears started_ for the next attempt. The touch
 * handlers pass the event to the base class before using its state or touch count.
 */
#include "platform/ui/ui_swipe_gesture_recognizer.h"

#include <cmath>

#include "platform/foundation/clock.h"
#include "platform/ui/ui_view.h"
#include "platform/ui/ui_window.h"

namespace qimu {

CGPoint UISwipeGestureRecognizer::centroid() const {
  // Calls the base version by name: once started_ is set, this class's own locationInView answers
  // start_, and every displacement would be zero.
  return UIGestureRecognizer::locationInView(nullptr);
}

CGPoint UISwipeGestureRecognizer::locationInView(const UIView* view) const {
  if (!started_) return UIGestureRecognizer::locationInView(view);
  auto window = window_.lock();
  if (!view || !window) return start_;
  // start_ is in window coordinates, hence the conversion; with no view or no window left it is
  // returned unconverted.
  return view->convertPointFromView(start_, window.get());
}

void UISwipeGestureRecognizer::touchesBegan(const std::vector<UITouchPtr>& touches,
                                            UIEvent* event) {
  UIGestureRecognizer::touchesBegan(touches, event);
  if (state() != UIGestureRecognizerState::Possible) return;
  if (numberOfTouches() > touchesRequired_) {
    setState(UIGestureRecognizerState::Failed);
    return;
  }
  // Fingers may land in separate calls. With fewer than required the state stays Possible, and the
  // clock starts only when the last one lands.
  if (numberOfTouches() == touchesRequired_) {
    started_ = true;
    window_ = touches.front()->window();
    startTime_ = Clock::current().now();
    start_ = centroid();
  }
}

void UISwipeGestureRecognizer::touchesMoved(const std::vector<UITouchPtr>& touches,
                                            UIEvent* event) {
  UIGestureRecognizer::touchesMoved(touches, event);
  if (state() != UIGestureRecognizerState::Possible || !started_) return;
  if (Clock::current().now() - startTime_ > kMaximumDuration) {
    setState(UIGestureRecognizerState::Failed);
    return;
  }
  const CGPoint p = centroid();
  const double dx = p.x - start_.x;
  const double dy = p.y - start_.y;
  struct Axis {
    UISwipeGestureRecognizerDirection direction;
    double along, across;
  };
  const Axis axes[] = {{UISwipeGestureRecognizerDirectionRight, dx, dy},
                       {UISwipeGestureRecognizerDirectionLeft, -dx, dy},
                       {UISwipeGestureRecognizerDirectionDown, dy, dx},
                       {UISwipeGestureRecognizerDirectionUp, -dy, dx}};
  for (const Axis& a : axes) {
    if (!(direction_ & a.direction)) continue;
    // For a right swipe, dx 60 and dy 20 pass, since 20 is within 30. With dy 40 the test fails,
    // and the distance of about 72 then fails the recogniser below.
    if (a.along >= kMinimumDistance && std::fabs(a.across) <= a.along / 2) {
      setState(UIGestureRecognizerState::Recognized);
      return;
    }
  }
  // Far enough to have been a swipe, but not one this recogniser takes.
  if (std::hypot(dx, dy) >= kMinimumDistance) setState(UIGestureRecognizerState::Failed);
}

void UISwipeGestureRecognizer::touchesEnded(const std::vector<UITouchPtr>& touches,
                                            UIEvent* event) {
  UIGestureRecognizer::touchesEnded(touches, event);
  setState(UIGestureRecognizerState::Failed);
}

void UISwipeGestureRecognizer::touchesCancelled(const std::vector<UITouchPtr>& touches,
                                                UIEvent* event) {
  UIGestureRecognizer::touchesCancelled(touches, event);
  setState(UIGestureRecognizerState::Failed);
}

void UISwipeGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  started_ = false;
}

}  // namespace qimu
