#pragma once
// An event the platform delivers to responders: a touch event with its touches, a motion or
// a remote-control event, stamped with the clock's time.
#include <memory>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/ui/ui_touch.h"

namespace qimu {

enum class UIEventType : int { Touches = 0, Motion = 1, RemoteControl = 2 };

class UIEvent : public Object {
 public:
  explicit UIEvent(UIEventType type = UIEventType::Touches, double timestamp = 0)
      : type_(type), timestamp_(timestamp) {}
  std::string className() const override { return "UIEvent"; }

  UIEventType type() const { return type_; }
  double timestamp() const { return timestamp_; }
  const std::vector<UITouchPtr>& allTouches() const { return touches_; }
  void addTouch(UITouchPtr touch) { touches_.push_back(std::move(touch)); }

 private:
  UIEventType type_;
  double timestamp_;
  std::vector<UITouchPtr> touches_;
};

}  // namespace qimu
