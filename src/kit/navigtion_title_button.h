#pragma once
// NavigtionTitleButton: a title button for the navigation bar's title position with a small
// up or down arrow at its right. A tap flips the arrow, then calls the screen's action (the
// lists show or hide their strip of sections or their pinned topics with it). The arrow
// follows the day or night theme at drawing time. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/target_action.h"
#include "platform/ui/ui_button.h"

namespace qimu {

class NavigtionTitleButton : public UIButton {
 public:
  NavigtionTitleButton() : UIButton(UIButtonType::Custom) {}
  explicit NavigtionTitleButton(const CGRect& frame) : UIButton(UIButtonType::Custom, frame) {}
  std::string className() const override { return "NavigtionTitleButton"; }

  // `navigationTitleButtonWithString:titleColor:status:target:action:`.
  static std::shared_ptr<NavigtionTitleButton> navigationTitleButtonWithString(
      const std::string& title, std::optional<UIColor> titleColor, bool status,
      TargetAction action);
  static std::shared_ptr<NavigtionTitleButton> navigationTitleButtonWithString(
      const std::string& title, bool status, TargetAction action) {
    return navigationTitleButtonWithString(title, std::nullopt, status, std::move(action));
  }
  static std::shared_ptr<NavigtionTitleButton> navigationTitleButtonWithString(
      const std::string& title, TargetAction action) {
    return navigationTitleButtonWithString(title, std::nullopt, true, std::move(action));
  }

  // The arrow points down when YES (YES after creation).
  bool menuDown() const { return menuDown_; }
  void setMenuDown(bool down);
  void toggerSection(const ObjectPtr& sender);
  // The normal-state title: two spaces, the text, five spaces.
  void updateTitle(const std::string& title);
  // Tablets: the colour, or grey 0.4 for none; phones: the colour when one is given.
  void updateTitleColor(std::optional<UIColor> color);

  void drawRect(const CGRect& rect) override;

  // The title as the button shows it.
  static std::string paddedTitle(const std::string& title) { return "  " + title + "     "; }

 private:
  bool menuDown_ = true;
};

}  // namespace qimu
