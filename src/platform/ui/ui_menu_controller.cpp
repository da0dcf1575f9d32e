/*
 * Decides which edit commands can be shown and sends the tapped one to a responder. setMenuVisible
 * collects the commands that some responder on the chain accepts and keeps them in shown_; the
 * menu counts as visible only if that list is not empty. tapCommand accepts just the commands in
 * that list, then asks the chain again for the target. The list is a snapshot, refreshed by update
 * or by showing the menu again.
 */
#include "platform/ui/ui_menu_controller.h"

#include "platform/foundation/app_context.h"
#include <algorithm>

#include "platform/ui/ui_application.h"
#include "platform/ui/ui_responder.h"
#include "platform/ui/ui_view.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/platform_texts.h"

namespace qimu {

// One menu for each application context, made on first use and kept in the context's state.
std::shared_ptr<UIMenuController> UIMenuController::sharedMenuController() {
  struct Shared {
    std::shared_ptr<UIMenuController> menu = std::make_shared<UIMenuController>();
  };
  return AppContext::current().state<Shared>().menu;
}

std::vector<MenuCommand> UIMenuController::standardCommands() {
  return {
      {platformText(PlatformText::Cut), "cut:"},
      {platformText(PlatformText::Copy), "copy:"},
      {platformText(PlatformText::Paste), "paste:"},
      {platformText(PlatformText::Select), "select:"},
      {platformText(PlatformText::SelectAll), "selectAll:"},
      {platformText(PlatformText::Delete), "delete:"},
  };
}

void UIMenuController::setTargetRect(CGRect rect, const std::shared_ptr<UIView>& view) {
  targetRect_ = rect;
  targetView_ = view;
}

// The key window's first responder comes before the target view. The result is a plain pointer
// that keeps nothing alive, and is null when there is neither.
UIResponder* UIMenuController::chainStart() const {
  if (auto window = UIApplication::sharedApplication()->keyWindow()) {
    if (auto first = window->firstResponder()) return first.get();
  }
  return targetView_.lock().get();
}

std::vector<MenuCommand> UIMenuController::performableCommands() {
  std::vector<MenuCommand> commands;
  UIResponder* start = chainStart();
  if (!start) return commands;
  auto self = shared_from_this();
  auto consider = [&](const MenuCommand& command) {
    // The menu passes itself as the sender, so a responder can tell that the question comes from
    // the menu.
    if (start->targetForAction(command.action, self)) commands.push_back(command);
  };
  for (const MenuCommand& command : standardCommands()) consider(command);
  for (const UIMenuItem& item : items_) consider(MenuCommand{item.title, item.action});
  return commands;
}

void UIMenuController::setMenuVisible(bool visible, bool animated) {
  (void)animated;
  shown_ = visible ? performableCommands() : std::vector<MenuCommand>{};
  visible_ = !shown_.empty();
}

void UIMenuController::update() {
  // A hidden menu stays hidden, even if commands have become possible since.
  if (visible_) setMenuVisible(true, false);
}

bool UIMenuController::tapCommand(const std::string& action) {
  const bool shown = std::any_of(shown_.begin(), shown_.end(),
                                 [&](const MenuCommand& c) { return c.action == action; });
  if (!visible_ || !shown) return false;
  UIResponder* start = chainStart();
  auto self = shared_from_this();
  setMenuVisible(false, true);
  // The chain is asked afresh, as the answer may differ from when the menu was shown; without a
  // target the tap returns false, though the menu has already hidden.
  UIResponder* target = start ? start->targetForAction(action, self) : nullptr;
  return target && target->performAction(action, self);
}


}  // namespace qimu
