/*
 * Turns a stream of touches into control events and sends them to the registered target-action
 * pairs. The touch handlers update the tracking flags, call the overridable tracking hooks, change
 * the highlight and only then send events, so actions see the control's new state. State setters
 * do nothing when the value is unchanged; otherwise they call stateDidChange() and ask for a
 * redraw. Actions run arbitrary code, so handlers hold a shared reference to the control while
 * sending.
 */
#include "platform/ui/ui_control.h"

#include <algorithm>

#include "platform/ui/ui_tap_gesture_recognizer.h"

namespace qimu {
namespace {

// How far outside its bounds a touch still counts as on the control.
constexpr double kTouchSlop = 70;

}  // namespace

void UIControl::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Written directly rather than through setHighlighted(), so that disabling a highlighted control
  // calls stateDidChange() once, with both flags already final.
  if (!enabled) highlighted_ = false;
  stateDidChange();
  setNeedsDisplay();
}

void UIControl::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  stateDidChange();
  setNeedsDisplay();
}

void UIControl::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateDidChange();
  setNeedsDisplay();
}

// Combines the flags as bits, so a disabled and selected control gives 2 | 4 = 6, and 0 means
// normal.
UIControlState UIControl::state() const {
  UIControlState s = UIControlStateNormal;
  if (highlighted_) s |= UIControlStateHighlighted;
  if (!enabled_) s |= UIControlStateDisabled;
  if (selected_) s |= UIControlStateSelected;
  return s;
}

void UIControl::setContentHorizontalAlignment(UIControlContentHorizontalAlignment a) {
  hAlign_ = a;
  setNeedsLayout();
}

void UIControl::setContentVerticalAlignment(UIControlContentVerticalAlignment a) {
  vAlign_ = a;
  setNeedsLayout();
}

void UIControl::addTarget(const std::shared_ptr<Object>& target, std::string action,
                          UIControlEvents events) {
  for (auto& r : registrations_) {
    if (!r.action.isEmpty() && r.action.hasTarget() && r.action.matches(target.get(), action) &&
        r.action.action() == action) {
      // Merging keeps the pair's original place in the sending order, and the pair is sent once
      // even when several of its events happen together.
      r.events |= events;
      return;
    }
  }
  registrations_.push_back({TargetAction(target, std::move(action)), events});
}

// Unlike the overload taking a target and a name, this one never merges: adding an equal pair
// twice sends it twice.
void UIControl::addTarget(TargetAction action, UIControlEvents events) {
  if (action.isEmpty() || events == 0) return;
  registrations_.push_back({std::move(action), events});
}

void UIControl::removeTarget(const Object* target, const std::string& action,
                             UIControlEvents events) {
  for (auto& r : registrations_) {
    const bool targetMatches = !target || r.action.target().get() == target;
    const bool actionMatches = action.empty() || r.action.action() == action;
    // Clears only the given bits: a pair registered for touch down and touch up inside (0x41) that
    // loses 0x40 stays registered for 0x01.
    if (targetMatches && actionMatches) r.events &= ~events;
  }
  // remove_if keeps the remaining pairs in their relative order, which the sending order depends
  // on.
  registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                      [](const Registration& r) { return r.events == 0; }),
                       registrations_.end());
}

std::vector<std::shared_ptr<Object>> UIControl::allTargets() const {
  std::vector<std::shared_ptr<Object>> out;
  for (const auto& r : registrations_) {
    auto target = r.action.target();
    if (target && std::find(out.begin(), out.end(), target) == out.end()) out.push_back(target);
  }
  return out;
}

std::vector<std::string> UIControl::actionsForTarget(const Object* target,
                                                     UIControlEvents event) const {
  std::vector<std::string> out;
  for (const auto& r : registrations_) {
    // A null target is compared like any other here, so it finds named pairs that have no target;
    // it is not the wildcard it is in removeTarget().
    if ((r.events & event) && r.action.target().get() == target && !r.action.action().empty())
      out.push_back(r.action.action());
  }
  return out;
}

UIControlEvents UIControl::allControlEvents() const {
  UIControlEvents all = 0;
  for (const auto& r : registrations_) all |= r.events;
  return all;
}

void UIControl::sendActionsForControlEvents(UIControlEvents events, UIEvent* event) {
  // Keeps the control alive, and works on a copy, whatever the actions do to it.
  auto self = weak_from_this().lock();
  // The list is settled before the first action runs, so a pair removed by an earlier action is
  // still sent this time, and one added meanwhile waits for the next event.
  std::vector<TargetAction> due;
  for (const auto& r : registrations_) {
    if (r.events & events) due.push_back(r.action);
  }
  for (const auto& action : due) sendAction(action, event);
}

void UIControl::sendAction(const TargetAction& action, UIEvent* event) {
  action.send(weak_from_this().lock(), event);
}

bool UIControl::isNear(CGPoint point) const {
  const CGRect b = bounds();
  // Negative insets grow the rectangle: bounds of 100 x 44 at the origin accept x from -70 to 170
  // and y from -70 to 114.
  return CGRectContainsPoint(CGRectInset(b, -kTouchSlop, -kTouchSlop), point);
}

bool UIControl::beginTrackingWithTouch(UITouch& touch, UIEvent* event) {
  (void)touch;
  (void)event;
  return true;
}

bool UIControl::continueTrackingWithTouch(UITouch& touch, UIEvent* event) {
  (void)touch;
  (void)event;
  return true;
}

void UIControl::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
  (void)touch;
  (void)event;
}

void UIControl::cancelTrackingWithEvent(UIEvent* event) { (void)event; }

void UIControl::touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  if (!enabled_ || touches.empty()) return;
  auto self = weak_from_this().lock();
  UITouch& touch = *touches.front();
  // Set before the hook runs, so an override of beginTrackingWithTouch() can already read
  // isTouchInside().
  touchInside_ = pointInside(touch.locationInView(this), event);
  tracking_ = beginTrackingWithTouch(touch, event);
  if (!tracking_) return;
  setHighlighted(true);
  UIControlEvents events = UIControlEventTouchDown;
  // A second quick tap sends 1 | 2 = 3 in one call, so a pair registered for both events gets a
  // single message.
  if (touch.tapCount() > 1) events |= UIControlEventTouchDownRepeat;
  sendActionsForControlEvents(events, event);
}

void UIControl::touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  if (!enabled_ || !tracking_ || touches.empty()) return;
  auto self = weak_from_this().lock();
  UITouch& touch = *touches.front();
  const CGPoint p = touch.locationInView(this);
  // Nearness before the move is recomputed from the touch's previous location, so no flag has to
  // be kept between calls. On a control 100 points wide, a move from x = 180 to x = 160 enters the
  // near area and sends drag inside with drag enter, 4 | 16 = 20.
  const bool wasNear = isNear(touch.previousLocationInView(this));
  const bool near = isNear(p);
  touchInside_ = pointInside(p, event);
  tracking_ = continueTrackingWithTouch(touch, event);
  if (!tracking_) {
    setHighlighted(false);
    return;
  }
  setHighlighted(near);
  UIControlEvents events = near ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
  if (near && !wasNear) events |= UIControlEventTouchDragEnter;
  if (!near && wasNear) events |= UIControlEventTouchDragExit;
  sendActionsForControlEvents(events, event);
}

void UIControl::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  if (!enabled_ || !tracking_ || touches.empty()) return;
  auto self = weak_from_this().lock();
  UITouch& touch = *touches.front();
  const CGPoint p = touch.locationInView(this);
  touchInside_ = pointInside(p, event);
  // Cleared before the hook and the actions, which therefore see isTracking() as false, while
  // touchInside_ holds the final position until the actions have run.
  tracking_ = false;
  endTrackingWithTouch(&touch, event);
  setHighlighted(false);
  // Judged by the grown area, not the bounds: a finger lifted 30 points outside still sends touch
  // up inside, although isTouchInside() is false.
  sendActionsForControlEvents(isNear(p) ? UIControlEventTouchUpInside
                                        : UIControlEventTouchUpOutside,
                              event);
  touchInside_ = false;
}

void UIControl::touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  (void)touches;
  // Enabled is not checked here, unlike in the other handlers, so a control disabled in mid-touch
  // still ends its tracking and sends touch cancel.
  if (!tracking_) return;
  auto self = weak_from_this().lock();
  tracking_ = false;
  touchInside_ = false;
  cancelTrackingWithEvent(event);
  setHighlighted(false);
  sendActionsForControlEvents(UIControlEventTouchCancel, event);
}

bool UIControl::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
  auto* tap = dynamic_cast<UITapGestureRecognizer*>(&recognizer);
  // Recognisers attached to the control itself, and those needing more taps or fingers, go on to
  // the base class's decision.
  if (tap && tap->view() != this && tap->numberOfTapsRequired() == 1 &&
      tap->numberOfTouchesRequired() == 1) {
    return false;
  }
  return UIView::gestureRecognizerShouldBegin(recognizer);
}

void UIControl::dumpAttributes(std::vector<std::string>& out) const {
  if (selected_) out.push_back("selected");
  if (highlighted_) out.push_back("highlighted");
  if (!enabled_) out.push_back("disabled");
}

}  // namespace qimu
