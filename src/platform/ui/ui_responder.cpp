/*
 * Supplies the default behaviour of the responder chain. First-responder status is not stored in
 * the responder: it is read from the window, which also makes and clears it. Actions are looked up
 * in a per-object handler map, and targetForAction climbs the chain to find a taker. Touches are
 * passed link by link until an override keeps them or the chain ends.
 */
#include "platform/ui/ui_responder.h"

#include "platform/foundation/log.h"
#include "platform/ui/keyboard_host.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_window.h"

namespace qimu {

bool UIResponder::becomeFirstResponder() {
  // Already holding the role counts as success, even if canBecomeFirstResponder would now say no.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  UIWindow* window = responderWindow();
  if (!window) return false;
  // Expired for an object on the stack and for one still in its constructor, so asking from a
  // constructor fails here.
  if (weak_from_this().expired()) {
    qlog("<" + className() + "> is not held by a shared_ptr and cannot become first responder");
    return false;
  }
  return window->makeFirstResponder(*this);
}

bool UIResponder::resignFirstResponder() {
  if (!canResignFirstResponder()) return false;
  // Without a window there is nothing to clear, and the resignation still succeeds.
  if (UIWindow* window = responderWindow()) window->clearFirstResponder(*this);
  return true;
}

bool UIResponder::isFirstResponder() const {
  UIWindow* window = responderWindow();
  return window && window->firstResponder().get() == this;
}

UIWindow* UIResponder::responderWindow() const {
  return UIApplication::sharedApplication()->keyWindow().get();
}

void UIResponder::reloadInputViews() {
  if (isFirstResponder()) KeyboardHost::setNeedsUpdate(true);
}

// The map's transparent comparator (std::less<>) lets a string_view be looked up without building
// a string.
bool UIResponder::respondsToAction(std::string_view action) const {
  return actionHandlers_.find(action) != actionHandlers_.end();
}

bool UIResponder::performAction(std::string_view action, const ObjectPtr& sender) {
  auto it = actionHandlers_.find(action);
  if (it == actionHandlers_.end()) return false;
  // A copy: the handler may replace itself.
  ActionHandler handler = it->second;
  handler(sender);
  return true;
}

bool UIResponder::canPerformAction(std::string_view action, const ObjectPtr& sender) const {
  (void)sender;
  return respondsToAction(action);
}

UIResponder* UIResponder::targetForAction(std::string_view action, const ObjectPtr& sender) {
  // Starts at this responder, so the nearest one able to perform the action wins.
  for (UIResponder* r = this; r; r = r->nextResponder()) {
    if (r->canPerformAction(action, sender)) return r;
  }
  return nullptr;
}

void UIResponder::addActionHandler(std::string action, ActionHandler handler) {
  actionHandlers_[std::move(action)] = std::move(handler);
}

void UIResponder::touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  if (UIResponder* next = nextResponder()) next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  if (UIResponder* next = nextResponder()) next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  if (UIResponder* next = nextResponder()) next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) {
  if (UIResponder* next = nextResponder()) next->touchesCancelled(touches, event);
}

}  // namespace qimu
