/*
 * Counts finished taps and judges them as touch events come in. A tap gathers its fingers in
 * touchesBegan, is checked for drift in touchesMoved, and is counted in touchesEnded once its last
 * finger is up. Between taps a timer on the main run loop, started by failAfter, ends the wait for
 * the next one. The began, moved and ended handlers call the base class first and then go on only
 * while the state is still Possible.
 */
#include "platform/ui/ui_tap_gesture_recognizer.h"

#include <cmath>

#include "platform/foundation/run_loop.h"

namespace qimu {
namespace {

double distance(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

void UITapGestureRecognizer::failAfter(double seconds) {
  // One timeout at most may be pending, so an earlier one is dropped first. The block holds a weak
  // reference: a waiting timer does not keep the recognizer alive, and does nothing once it is
  // gone.
  RunLoop::main().cancelPerforms(timerTarget());
  std::weak_ptr<Object> weak = weak_from_this();
  RunLoop::main().performAfter(seconds, timerTarget(), "tapTimeout", [weak] {
    if (auto self = weak.lock()) static_cast<UITapGestureRecognizer&>(*self).failIfPossible();
  });
}

void UITapGestureRecognizer::touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  UIGestureRecognizer::touchesBegan(touches, event);
  if (state() != UIGestureRecognizerState::Possible) return;
  // A tap beyond those required: this is some other gesture.
  if (taps_ >= tapsRequired_) {
    setState(UIGestureRecognizerState::Failed);
    return;
  }
  for (const auto& t : touches) {
    const CGPoint p = t->windowLocation();
    // down_ is raised after the loop, so starts_.empty() is what keeps a second finger of the same
    // event from replacing the reference point.
    if (down_ == 0 && taps_ == 0 && starts_.empty()) firstTap_ = p;
    if (distance(p, firstTap_) > kMaximumTapDistance) {
      setState(UIGestureRecognizerState::Failed);
      return;
    }
    starts_.push_back({t, p, t->timestamp()});
  }
  down_ += static_cast<unsigned>(touches.size());
  // Keeps the peak, since fingers may lift one by one: down_ goes 2, 1, 0 while mostDown_ stays 2
  // for the check in touchesEnded.
  mostDown_ = std::max(mostDown_, down_);
  if (mostDown_ > touchesRequired_) {
    setState(UIGestureRecognizerState::Failed);
    return;
  }
  // The wait for the next tap is over; how long this one is held is judged at its lifting.
  RunLoop::main().cancelPerforms(timerTarget());
}

void UITapGestureRecognizer::touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  UIGestureRecognizer::touchesMoved(touches, event);
  if (state() != UIGestureRecognizerState::Possible) return;
  for (const auto& t : touches) {
    for (const TapStart& start : starts_) {
      if (start.touch == t && distance(t->windowLocation(), start.point) > kAllowableMovement) {
        setState(UIGestureRecognizerState::Failed);
        return;
      }
    }
  }
}

void UITapGestureRecognizer::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  UIGestureRecognizer::touchesEnded(touches, event);
  if (state() != UIGestureRecognizerState::Possible) return;
  for (const auto& t : touches) {
    for (const TapStart& start : starts_) {
      if (start.touch == t && t->timestamp() - start.time > kMaximumTapDuration) {
        setState(UIGestureRecognizerState::Failed);
        return;
      }
    }
  }
  // Cut at zero, as an unsigned count would wrap round.
  down_ -= std::min(down_, static_cast<unsigned>(touches.size()));
  if (down_ > 0) return;
  starts_.clear();
  if (mostDown_ != touchesRequired_) {
    setState(UIGestureRecognizerState::Failed);
    return;
  }
  mostDown_ = 0;
  ++taps_;
  // With two taps required, the first lifting makes taps_ 1 and starts the 0.35 second wait; the
  // second makes it 2 and recognizes.
  if (taps_ >= tapsRequired_) {
    RunLoop::main().cancelPerforms(timerTarget());
    setState(UIGestureRecognizerState::Recognized);
  } else {
    failAfter(kMaximumTapInterval);
  }
}

void UITapGestureRecognizer::touchesCancelled(const std::vector<UITouchPtr>& touches,
                                              UIEvent* event) {
  UIGestureRecognizer::touchesCancelled(touches, event);
  setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  taps_ = 0;
  down_ = 0;
  mostDown_ = 0;
  starts_.clear();
}

bool UITapGestureRecognizer::expectsFurtherTouches() const {
  return taps_ > 0 && taps_ < tapsRequired_;
}

}  // namespace qimu
