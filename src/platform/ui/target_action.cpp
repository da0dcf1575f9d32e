/*
 * Matches and delivers one target-action pair, locking the weakly held target for the length of
 * the call and preferring the handler to the named action.
 */
#include "platform/ui/target_action.h"

#include "platform/foundation/log.h"
#include "platform/ui/ui_application.h"

namespace qimu {

bool TargetAction::matches(const Object* target, const std::string& action) const {
  auto held = target_.lock();
  const Object* mine = held.get();
  return mine == target && (action.empty() || action == action_);
}

bool TargetAction::send(const ObjectPtr& sender, UIEvent* event) const {
  auto target = target_.lock();
  // A target that has died and one never given both lock to null; hasTarget_ tells them apart.
  if (hasTarget_ && !target) return false;
  if (handler_) {
    // The copy keeps the handler alive should it replace or destroy this pair while running.
    Handler handler = handler_;
    handler(sender);
    return true;
  }
  if (action_.empty()) return false;
  auto* responder = dynamic_cast<UIResponder*>(target.get());
  if (target && !responder) {
    qlog("The target of \"" + action_ + "\" is not a responder and has no handler");
    return false;
  }
  return UIApplication::sharedApplication()->sendAction(action_, responder, sender, event);
}

}  // namespace qimu
