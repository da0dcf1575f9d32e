/*
 * Maps a horizontal touch position to a value within a range and reports changes as control
 * events. The tracking methods share one path: the touch becomes a value, setValue clamps and
 * stores it, and a comparison tells whether anything moved. A continuous slider sends on each such
 * change, while the other kind remembers that a change happened and sends once at the end.
 */
#include "platform/ui/ui_slider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/ui_pan_gesture_recognizer.h"
#include "platform/ui/ui_swipe_gesture_recognizer.h"

namespace qimu {

void UISlider::setValue(double value, bool animated) {
  (void)animated;
  // NaN fails every comparison, so it would pass through the clamp and stay as the value.
  if (std::isnan(value)) return;
  value = std::clamp(value, minimum_, maximum_);
  if (value_ == value) return;
  value_ = value;
  setNeedsDisplay();
}

void UISlider::setMinimumValue(double value) {
  minimum_ = value;
  // The bound just set wins and pushes the other along: raising the minimum of a 0 to 1 range to 5
  // gives 5 to 5 and a value of 5. This also keeps the clamp below valid, as it needs minimum <=
  // maximum.
  maximum_ = std::max(maximum_, minimum_);
  value_ = std::clamp(value_, minimum_, maximum_);
  setNeedsDisplay();
}

void UISlider::setMaximumValue(double value) {
  maximum_ = value;
  minimum_ = std::min(minimum_, maximum_);
  value_ = std::clamp(value_, minimum_, maximum_);
  setNeedsDisplay();
}

void UISlider::setThumbImage(std::optional<UIImage> image, UIControlState state) {
  if (image) {
    thumbImages_.insert_or_assign(state, std::move(*image));
  } else {
    thumbImages_.erase(state);
  }
  setNeedsDisplay();
}

std::optional<UIImage> UISlider::thumbImageForState(UIControlState state) const {
  auto it = thumbImages_.find(state);
  // A state without its own image falls back to the normal one; with neither, the result is empty.
  if (it == thumbImages_.end()) it = thumbImages_.find(UIControlStateNormal);
  if (it == thumbImages_.end()) return std::nullopt;
  return it->second;
}

double UISlider::valueForPoint(CGPoint point) const {
  const double width = bounds().size.width;
  // Avoids dividing by zero before the slider has been laid out.
  if (width <= 0) return minimum_;
  // Touches beyond either end are held at that end. In a slider 200 wide with range 0 to 10, x 50
  // gives 0.25 and so 2.5.
  const double fraction = std::clamp((point.x - bounds().origin.x) / width, 0.0, 1.0);
  return minimum_ + fraction * (maximum_ - minimum_);
}

bool UISlider::track(UITouch& touch) {
  const double old = value_;
  setValue(valueForPoint(touch.locationInView(this)));
  // Compares the stored values, so dragging on past an end reports no change.
  return value_ != old;
}

bool UISlider::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
  const bool dragging = dynamic_cast<UIPanGestureRecognizer*>(&recognizer) ||
                        dynamic_cast<UISwipeGestureRecognizer*>(&recognizer);
  // Refuses pans and swipes belonging to other views, such as an enclosing scroll view, so that
  // they do not take over a drag of the thumb.
  if (dragging && recognizer.view() != this) return false;
  return UIControl::gestureRecognizerShouldBegin(recognizer);
}

bool UISlider::beginTrackingWithTouch(UITouch& touch, UIEvent* event) {
  changedWhileTracking_ = false;
  if (track(touch)) {
    changedWhileTracking_ = true;
    if (continuous_) sendActionsForControlEvents(UIControlEventValueChanged, event);
  }
  return true;
}

bool UISlider::continueTrackingWithTouch(UITouch& touch, UIEvent* event) {
  if (track(touch)) {
    changedWhileTracking_ = true;
    if (continuous_) sendActionsForControlEvents(UIControlEventValueChanged, event);
  }
  return true;
}

void UISlider::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
  // The touch may be null; the value then stays where the last tracking call left it.
  if (touch && track(*touch)) {
    changedWhileTracking_ = true;
    if (continuous_) sendActionsForControlEvents(UIControlEventValueChanged, event);
  }
  // Sends once for the whole drag, even if the value has come back to where it started.
  if (!continuous_ && changedWhileTracking_)
    sendActionsForControlEvents(UIControlEventValueChanged, event);
  changedWhileTracking_ = false;
}

void UISlider::dumpAttributes(std::vector<std::string>& out) const {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "value=%g", value_);
  out.push_back(buffer);
  UIControl::dumpAttributes(out);
}

}  // namespace qimu
