/*
 * Turns the touches a recogniser is given into state changes and action calls. The touch methods
 * keep the list of watched touches, and a subclass reports what it saw through setState. Leaving
 * Possible for Began or Ended goes through attemptToRecognize, which recognises, fails, or parks
 * the wish in pendingState_ until requirementDidSettle tries again. Later states go straight to
 * the targets, and reset prepares for the next gesture. Actions run in the middle of these steps
 * and may drop the last owner, so several methods hold a strong reference to the recogniser while
 * they work.
 */
#include "platform/ui/ui_gesture_recognizer.h"

#include <algorithm>

#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/touch_delivery.h"
#include "platform/ui/ui_view.h"
#include "platform/ui/ui_window.h"

namespace qimu {

UIGestureRecognizer::UIGestureRecognizer(const std::shared_ptr<Object>& target, std::string action) {
  addTarget(target, std::move(action));
}

// Delayed calls are keyed by this object's address, so they have to be cancelled before the
// address is freed.
UIGestureRecognizer::~UIGestureRecognizer() { RunLoop::main().cancelPerforms(timerTarget()); }

void UIGestureRecognizer::addTarget(const std::shared_ptr<Object>& target, std::string action) {
  for (const auto& t : targets_) {
    if (t.hasTarget() && t.matches(target.get(), action) && t.action() == action) return;
  }
  targets_.emplace_back(target, std::move(action));
}

void UIGestureRecognizer::addTarget(TargetAction action) {
  if (!action.isEmpty()) targets_.push_back(std::move(action));
}

void UIGestureRecognizer::removeTarget(const Object* target, const std::string& action) {
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                [&](const TargetAction& t) {
                                  const bool targetMatches = !target || t.target().get() == target;
                                  const bool actionMatches = action.empty() || t.action() == action;
                                  return targetMatches && actionMatches;
                                }),
                 targets_.end());
}

void UIGestureRecognizer::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled) return;
  // Held because the Cancelled state below sends actions, and one of them may release the
  // recogniser.
  auto self = weak_from_this().lock();
  // A gesture already begun is cancelled, which its targets hear; one still undecided fails
  // without telling them. A recogniser with no touches in delivery has nothing to stop.
  if (state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Cancelled);
  } else if (state_ == UIGestureRecognizerState::Possible && TouchDelivery::isActive(*this)) {
    setState(UIGestureRecognizerState::Failed);
  }
}

void UIGestureRecognizer::requireGestureRecognizerToFail(
    const std::shared_ptr<UIGestureRecognizer>& other) {
  // A recogniser that required itself would find itself still Possible and wait for its own
  // failure.
  if (!other || other.get() == this) return;
  for (const auto& r : requiredToFail_) {
    if (r.lock() == other) return;
  }
  // Stored weakly, so two recognisers that refer to each other do not keep each other alive.
  requiredToFail_.push_back(other);
}

std::vector<std::shared_ptr<UIGestureRecognizer>> UIGestureRecognizer::requiredToFail() const {
  std::vector<std::shared_ptr<UIGestureRecognizer>> out;
  for (const auto& r : requiredToFail_) {
    if (auto held = r.lock()) out.push_back(std::move(held));
  }
  return out;
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
  // Starts from the place saved by forgetTouches, for an action that asks after the fingers have
  // lifted. With touches present their mean is used instead: (10, 20) and (30, 40) give (20, 30).
  CGPoint p = lastLocation_;
  if (!touches_.empty()) {
    p = {0, 0};
    for (const auto& t : touches_) {
      p.x += t->windowLocation().x;
      p.y += t->windowLocation().y;
    }
    p.x /= static_cast<double>(touches_.size());
    p.y /= static_cast<double>(touches_.size());
  }
  auto window = touches_.empty() ? lastWindow_.lock() : touches_.front()->window();
  if (!view || !window) return p;
  return view->convertPointFromView(p, window.get());
}

CGPoint UIGestureRecognizer::locationOfTouch(size_t index, const UIView* view) const {
  // An index past the last touch gives the centroid instead of reading outside the list.
  if (index >= touches_.size()) return locationInView(view);
  return touches_[index]->locationInView(view);
}

bool UIGestureRecognizer::canPreventGestureRecognizer(const UIGestureRecognizer& prevented) const {
  (void)prevented;
  return true;
}

bool UIGestureRecognizer::canBePreventedByGestureRecognizer(
    const UIGestureRecognizer& preventing) const {
  (void)preventing;
  return true;
}

void UIGestureRecognizer::touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  (void)event;
  for (const auto& t : touches) {
    // Set while the list is still empty, so a second finger in another view does not change which
    // view shouldBegin asks.
    if (touches_.empty()) firstTouchView_ = t->view();
    if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
  }
  lastEventTime_ = Clock::current().now();
}

void UIGestureRecognizer::touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  (void)touches;
  (void)event;
  lastEventTime_ = Clock::current().now();
}

void UIGestureRecognizer::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  (void)event;
  forgetTouches(touches);
  lastEventTime_ = Clock::current().now();
}

void UIGestureRecognizer::touchesCancelled(const std::vector<UITouchPtr>& touches,
                                           UIEvent* event) {
  (void)event;
  forgetTouches(touches);
  lastEventTime_ = Clock::current().now();
}

void UIGestureRecognizer::forgetTouches(const std::vector<UITouchPtr>& touches) {
  for (const auto& t : touches) {
    auto it = std::find(touches_.begin(), touches_.end(), t);
    if (it == touches_.end()) continue;
    // The place and window of the last remaining touch are saved before it goes. If two touches
    // end in one call, the one removed second is remembered.
    if (touches_.size() == 1) {
      lastLocation_ = t->windowLocation();
      lastWindow_ = t->window();
    }
    touches_.erase(it);
  }
}

void UIGestureRecognizer::reset() {
  // A delayed call left from the old gesture would otherwise run against the next one.
  RunLoop::main().cancelPerforms(timerTarget());
  state_ = UIGestureRecognizerState::Possible;
  pendingState_ = UIGestureRecognizerState::Possible;
  touches_.clear();
  firstTouchView_.reset();
}

void UIGestureRecognizer::attachToView(UIView* view) {
  if (view_ == view) return;
  auto self = weak_from_this().lock();
  if (view_ && (state_ == UIGestureRecognizerState::Began ||
                state_ == UIGestureRecognizerState::Changed)) {
    setState(UIGestureRecognizerState::Cancelled);
  }
  // Changed after the cancellation, so actions sent by it still see the view the gesture took
  // place in.
  view_ = view;
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
  auto self = weak_from_this().lock();
  using S = UIGestureRecognizerState;
  // The first step out of Possible has conditions to pass, so state_ may end up different from the
  // state asked for.
  if (state_ == S::Possible && (state == S::Began || state == S::Ended)) {
    attemptToRecognize(state);
    return;
  }
  if (state == S::Failed) {
    // Failure is open to an undecided recogniser alone; a gesture that has begun finishes as Ended
    // or Cancelled.
    if (state_ != S::Possible) return;
    // Drops a parked gesture as well, so requirementDidSettle will not revive it.
    pendingState_ = S::Possible;
    state_ = S::Failed;
    RunLoop::main().cancelPerforms(timerTarget());
    TouchDelivery::recognizerDidFail(*this);
    TouchDelivery::settle();
    return;
  }
  // Changed, Ended and Cancelled follow a gesture that began.
  if (state_ != S::Began && state_ != S::Changed) return;
  // Going back to Possible is left to reset, and a gesture cannot begin twice.
  if (state == S::Possible || state == S::Began) return;
  enterState(state);
  if (state != S::Changed) TouchDelivery::settle();
}

void UIGestureRecognizer::attemptToRecognize(UIGestureRecognizerState wanted) {
  using S = UIGestureRecognizerState;
  // Works on locked copies, so the required recognisers stay alive during the loop. One that is
  // not active in touch delivery is skipped, since waiting for it could hold the gesture back with
  // no outcome to come.
  for (const auto& required : requiredToFail()) {
    if (!TouchDelivery::isActive(*required)) continue;
    const S s = required->state();
    if (s == S::Possible) {
      pendingState_ = wanted;  // tried again when it settles
      return;
    }
    // Neither Possible nor Failed means the required recogniser saw its own gesture, so this one
    // gives way.
    if (s != S::Failed) {
      setState(S::Failed);
      return;
    }
  }
  pendingState_ = S::Possible;
  // The views and the delegate are asked last, once nothing else stands against the gesture.
  if (!enabled_ || TouchDelivery::isBlockedByRecognizedGesture(*this) || !shouldBegin()) {
    setState(S::Failed);
    return;
  }
  // Set before touch delivery and the targets are told, so that both read the new state.
  state_ = wanted;
  TouchDelivery::recognizerDidRecognize(*this);
  sendActions();
  if (wanted == S::Ended) TouchDelivery::settle();
}

void UIGestureRecognizer::requirementDidSettle() {
  if (state_ != UIGestureRecognizerState::Possible) return;
  // The wish is kept if the retry must wait again: with two requirements, the failure of the first
  // leaves it parked until the second settles.
  const UIGestureRecognizerState wanted = pendingState_;
  if (wanted == UIGestureRecognizerState::Possible) return;
  auto self = weak_from_this().lock();
  attemptToRecognize(wanted);
}

void UIGestureRecognizer::failIfPossible() {
  if (state_ == UIGestureRecognizerState::Possible) setState(UIGestureRecognizerState::Failed);
}

bool UIGestureRecognizer::shouldBegin() {
  // The touched view, then the recogniser's own view, then the delegate.
  auto held = firstTouchView_.lock();
  UIView* touched = held.get();
  if (touched && !touched->gestureRecognizerShouldBegin(*this)) return false;
  // Skips the recogniser's own view when it is also the touched one, so the same view is not asked
  // twice.
  if (view_ && view_ != touched && !view_->gestureRecognizerShouldBegin(*this)) return false;
  if (auto d = delegate()) return d->gestureRecognizerShouldBegin(*this);
  return true;
}

void UIGestureRecognizer::enterState(UIGestureRecognizerState state) {
  state_ = state;
  sendActions();
}

void UIGestureRecognizer::sendActions() {
  // A copy: an action may change the targets.
  const std::vector<TargetAction> targets = targets_;
  // Passed as the sender, and also keeps the recogniser alive until the last action has returned.
  auto self = weak_from_this().lock();
  for (const auto& t : targets) t.send(self, nullptr);
}

}  // namespace qimu
