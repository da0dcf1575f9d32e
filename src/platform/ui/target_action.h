#pragma once
// One target-action pair of a control or bar item. Either a handler (C++ code's usual way:
// it runs while its target lives, or always without a target), or an action name sent the
// platform's way: to the target when it is a responder, else along the responder chain from
// the first responder (UIApplication::sendAction).
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/object.h"

namespace qimu {

class UIEvent;

class TargetAction {
 public:
  using Handler = std::function<void(const ObjectPtr& sender)>;

  TargetAction() = default;
  // The action named `action`, handled by `handler` (or sent by name when it is empty).
  TargetAction(std::weak_ptr<Object> target, std::string action, Handler handler = {})
      : target_(std::move(target)),
        hasTarget_(!target_.expired()),
        action_(std::move(action)),
        handler_(std::move(handler)) {}
  // A handler with no target.
  explicit TargetAction(Handler handler) : handler_(std::move(handler)) {}

  bool isEmpty() const { return action_.empty() && !handler_; }
  std::shared_ptr<Object> target() const { return target_.lock(); }
  bool hasTarget() const { return hasTarget_; }
  const std::string& action() const { return action_; }
  // Whether this pair was made for `target` and `action` (an empty action matches any).
  bool matches(const Object* target, const std::string& action) const;

  // Sends the action from `sender`; false when nobody performed it (the target is gone, or
  // no responder takes the action).
  bool send(const ObjectPtr& sender, UIEvent* event) const;

 private:
  std::weak_ptr<Object> target_;
  bool hasTarget_ = false;
  std::string action_;
  Handler handler_;
};

}  // namespace qimu
