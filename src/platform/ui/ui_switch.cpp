/*
 * A fixed-size on/off control that flips when a touch ends on or near it; setOn changes the state,
 * and the event is sent separately afterwards.
 */
#include "platform/ui/ui_switch.h"

namespace qimu {

UISwitch::UISwitch(const CGRect& frame) : UIControl({frame.origin, kSize}) {}

void UISwitch::setOn(bool on, bool animated) {
  (void)animated;  // the thumb is at its final place at once
  if (on_ == on) return;
  on_ = on;
  setNeedsDisplay();
}

void UISwitch::setFrame(const CGRect& frame) { UIControl::setFrame({frame.origin, kSize}); }

CGSize UISwitch::sizeThatFits(CGSize size) const {
  (void)size;
  return kSize;
}

void UISwitch::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
  UIControl::endTrackingWithTouch(touch, event);
  // The negative inset grows the bounds by 70 points on each side, so a release at x = -60 still
  // flips. A null touch changes nothing.
  if (!touch || !CGRectContainsPoint(CGRectInset(bounds(), -70, -70), touch->locationInView(this)))
    return;
  setOn(!on_, true);
  sendActionsForControlEvents(UIControlEventValueChanged, event);
}

void UISwitch::dumpAttributes(std::vector<std::string>& out) const {
  out.push_back(on_ ? "on" : "off");
  UIControl::dumpAttributes(out);
}

}  // namespace qimu
