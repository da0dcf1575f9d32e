#pragma once
// A responder: an object on the responder chain (views, controllers, windows, the
// application). Touches a responder does not handle go to its next responder; actions
// (named by their selector text, "copy:", "paste:") are performed by the first responder up
// the chain that can perform them; the first responder is the one that receives typing and
// edit-menu actions first.
//
// A responder implements an action either by overriding respondsToAction/performAction or
// by registering a handler with addActionHandler (usually in its constructor). Main thread.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_touch.h"

namespace qimu {

class UIView;
class UIWindow;

class UIResponder : public Object {
 public:
  using ActionHandler = std::function<void(const ObjectPtr& sender)>;

  std::string className() const override { return "UIResponder"; }

  // The next responder up the chain; null at its end. The chain never owns.
  virtual UIResponder* nextResponder() const { return nullptr; }

  // ---- First responder ----
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  // Makes this the first responder of its window after the current one resigns. False when
  // it cannot become first responder, has no window, is not held by a shared_ptr or the
  // current first responder refuses to resign. Overrides call the base first.
  virtual bool becomeFirstResponder();
  // Gives up the first-responder role; false when it refuses to (canResignFirstResponder).
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // The window whose first responder this responder would be: a view's own window, a
  // controller's view's window, the key window for anything else.
  virtual UIWindow* responderWindow() const;
  // Told when its window dropped it as first responder without asking it (a forced
  // endEditing:, its view leaving the window).
  virtual void firstResponderTaken() {}

  // ---- Input views ----
  // What comes up while this is the first responder: its own input view in place of the
  // system keyboard, and a view on top of either. None by default.
  virtual std::shared_ptr<UIView> inputView() const { return nullptr; }
  virtual std::shared_ptr<UIView> inputAccessoryView() const { return nullptr; }
  // The first responder's input views changed: the keyboard shows them now.
  void reloadInputViews();

  // ---- Actions ----
  // Whether this responder implements the action (a registered handler by default).
  virtual bool respondsToAction(std::string_view action) const;
  // Performs an action this responder implements; false, and nothing done, when it does
  // not implement it.
  virtual bool performAction(std::string_view action, const ObjectPtr& sender);
  // `canPerformAction:withSender:`: whether this responder will perform the action now. By
  // default, whether it implements it.
  virtual bool canPerformAction(std::string_view action, const ObjectPtr& sender) const;
  // `targetForAction:withSender:`: this responder when it can perform the action, else the
  // first one up the chain that can; null when none can.
  UIResponder* targetForAction(std::string_view action, const ObjectPtr& sender);
  // Registers (or replaces) this responder's handler of an action.
  void addActionHandler(std::string action, ActionHandler handler);

  // ---- Touches ----
  // By default each passes the touches on to the next responder.
  virtual void touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event);
  virtual void touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event);
  virtual void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event);
  virtual void touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event);

 private:
  std::map<std::string, ActionHandler, std::less<>> actionHandlers_;
};

}  // namespace qimu
