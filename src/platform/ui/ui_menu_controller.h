#pragma once
// The edit menu: the commands over a selection ("cut:", "copy:", "paste:", "select:",
// "selectAll:", "delete:", then the custom items in order), pointing at a rectangle of a view.
// Which commands it shows is asked along the responder chain, from the key window's first
// responder (or, without one, the view it points at) up: a command shows when some responder
// on the chain answers canPerformAction:withSender: yes. Tapping a command performs it on
// that responder. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/ui/geometry.h"

namespace qimu {

class UIResponder;
class UIView;

class UIMenuItem {
 public:
  UIMenuItem(std::string title, std::string action)
      : title(std::move(title)), action(std::move(action)) {}
  std::string title;
  std::string action;  // the selector text, "quote:"
};

// What the menu shows of one command.
struct MenuCommand {
  std::string title;
  std::string action;
  bool operator==(const MenuCommand&) const = default;
};

class UIMenuController : public Object {
 public:
  static std::shared_ptr<UIMenuController> sharedMenuController();
  std::string className() const override { return "UIMenuController"; }

  // The system commands, in the order the menu shows them, with their titles in the
  // application's language.
  static std::vector<MenuCommand> standardCommands();

  const std::vector<UIMenuItem>& menuItems() const { return items_; }
  void setMenuItems(std::vector<UIMenuItem> items) { items_ = std::move(items); }

  // `setTargetRect:inView:`: where the menu points.
  void setTargetRect(CGRect rect, const std::shared_ptr<UIView>& view);
  CGRect targetRect() const { return targetRect_; }
  std::shared_ptr<UIView> targetView() const { return targetView_.lock(); }

  // Shows the menu when some command can be performed (the menu stays hidden otherwise) or
  // hides it.
  void setMenuVisible(bool visible, bool animated);
  bool isMenuVisible() const { return visible_; }
  // `update`: asks the chain again; a shown menu with nothing left to show hides.
  void update();

  // The commands the menu shows now (empty while hidden).
  const std::vector<MenuCommand>& visibleCommands() const { return shown_; }
  // The user taps the command: the menu hides, then the first responder on the chain that
  // can perform it does. False when the menu does not show that command.
  bool tapCommand(const std::string& action);


 private:
  // The responder the chain starts from.
  UIResponder* chainStart() const;
  std::vector<MenuCommand> performableCommands();

  std::vector<UIMenuItem> items_;
  CGRect targetRect_{};
  std::weak_ptr<UIView> targetView_;
  bool visible_ = false;
  std::vector<MenuCommand> shown_;
};

}  // namespace qimu
