#pragma once
// A control: a view that turns touches into actions. It has a state (enabled, selected,
// highlighted) and a list of target-action pairs, each registered for a set of control
// events; when an event happens every pair registered for it is sent, in the order they were
// added, with the control as sender.
//
// Touches: a touch that begins in an enabled control starts tracking (the control is
// highlighted and sends touch down); while it moves the control is highlighted while the
// touch is near it (inside its bounds grown by 70 points) and sends the drag events; when it
// ends the control sends touch up inside or outside, and touch cancel when cancelled.
// Subclasses track further through beginTracking/continueTracking/endTracking. A disabled
// control takes touches without doing anything with them.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/target_action.h"
#include "platform/ui/ui_view.h"

namespace qimu {

using UIControlState = unsigned;
inline constexpr UIControlState UIControlStateNormal = 0;
inline constexpr UIControlState UIControlStateHighlighted = 1u << 0;
inline constexpr UIControlState UIControlStateDisabled = 1u << 1;
inline constexpr UIControlState UIControlStateSelected = 1u << 2;

using UIControlEvents = unsigned;
inline constexpr UIControlEvents UIControlEventTouchDown = 1u << 0;
inline constexpr UIControlEvents UIControlEventTouchDownRepeat = 1u << 1;
inline constexpr UIControlEvents UIControlEventTouchDragInside = 1u << 2;
inline constexpr UIControlEvents UIControlEventTouchDragOutside = 1u << 3;
inline constexpr UIControlEvents UIControlEventTouchDragEnter = 1u << 4;
inline constexpr UIControlEvents UIControlEventTouchDragExit = 1u << 5;
inline constexpr UIControlEvents UIControlEventTouchUpInside = 1u << 6;
inline constexpr UIControlEvents UIControlEventTouchUpOutside = 1u << 7;
inline constexpr UIControlEvents UIControlEventTouchCancel = 1u << 8;
inline constexpr UIControlEvents UIControlEventValueChanged = 1u << 12;
inline constexpr UIControlEvents UIControlEventEditingDidBegin = 1u << 16;
inline constexpr UIControlEvents UIControlEventEditingChanged = 1u << 17;
inline constexpr UIControlEvents UIControlEventEditingDidEnd = 1u << 18;
inline constexpr UIControlEvents UIControlEventEditingDidEndOnExit = 1u << 19;
inline constexpr UIControlEvents UIControlEventAllTouchEvents = 0x00000FFFu;
inline constexpr UIControlEvents UIControlEventAllEditingEvents = 0x000F0000u;
inline constexpr UIControlEvents UIControlEventAllEvents = 0xFFFFFFFFu;

enum class UIControlContentHorizontalAlignment : int { Center = 0, Left = 1, Right = 2, Fill = 3 };
enum class UIControlContentVerticalAlignment : int { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

class UIControl : public UIView {
 public:
  UIControl() : UIControl(CGRectZero) {}
  explicit UIControl(const CGRect& frame) : UIView(frame) {}
  std::string className() const override { return "UIControl"; }

  // ---- State ----
  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  UIControlState state() const;
  UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(UIControlContentHorizontalAlignment a);
  UIControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(UIControlContentVerticalAlignment a);

  // ---- Targets and actions ----
  // `addTarget:action:forControlEvents:`. The same target and action added again for more
  // events joins those events to the pair.
  void addTarget(const std::shared_ptr<Object>& target, std::string action, UIControlEvents events);
  // Any pair: a handler (with the target it belongs to, or none) or a named action.
  void addTarget(TargetAction action, UIControlEvents events);
  // Takes the events off the pairs of `target` (null: every target) and `action` (empty:
  // every action); a pair left with no events goes.
  void removeTarget(const Object* target, const std::string& action, UIControlEvents events);
  // The targets of the pairs, each once, in order (handlers without a target are not listed).
  std::vector<std::shared_ptr<Object>> allTargets() const;
  // The actions registered for `target` and the event.
  std::vector<std::string> actionsForTarget(const Object* target, UIControlEvents event) const;
  UIControlEvents allControlEvents() const;
  // Sends every pair registered for any of the events, in the order they were added.
  void sendActionsForControlEvents(UIControlEvents events, UIEvent* event = nullptr);
  // Sends one pair (subclasses may override to watch or redirect actions).
  virtual void sendAction(const TargetAction& action, UIEvent* event);

  // ---- Tracking ----
  bool isTracking() const { return tracking_; }
  // Whether the touch being tracked is inside the control's bounds.
  bool isTouchInside() const { return touchInside_; }
  // False refuses the touch (no events are sent for it).
  virtual bool beginTrackingWithTouch(UITouch& touch, UIEvent* event);
  // False stops tracking (the rest of the touch is ignored).
  virtual bool continueTrackingWithTouch(UITouch& touch, UIEvent* event);
  virtual void endTrackingWithTouch(UITouch* touch, UIEvent* event);
  virtual void cancelTrackingWithEvent(UIEvent* event);

  void touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  // A single-finger single tap on the control is the control's own: a tap recogniser of a
  // view around it does not begin.
  bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

  void dumpAttributes(std::vector<std::string>& out) const override;

 protected:
  // Told after any of enabled, selected or highlighted changed.
  virtual void stateDidChange() {}

 private:
  struct Registration {
    TargetAction action;
    UIControlEvents events = 0;
  };
  // Whether `point` (in the control's coordinates) counts as near the control.
  bool isNear(CGPoint point) const;

  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  UIControlContentHorizontalAlignment hAlign_ = UIControlContentHorizontalAlignment::Center;
  UIControlContentVerticalAlignment vAlign_ = UIControlContentVerticalAlignment::Center;
  std::vector<Registration> registrations_;
};

}  // namespace qimu
