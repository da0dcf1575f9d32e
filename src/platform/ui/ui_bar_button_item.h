#pragma once
// A button of a navigation bar or toolbar: a title, an image, one of the system's items
// (Done, Cancel, flexible space ...) or a custom view, with a target and action sent when
// it is tapped (the item is the sender).
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/target_action.h"
#include "platform/ui/ui_bar_item.h"
#include "platform/ui/ui_color.h"

namespace qimu {

class UIView;

enum class UIBarButtonItemStyle : int { Plain = 0, Bordered = 1, Done = 2 };

enum class UIBarButtonSystemItem : int {
  Done = 0,
  Cancel = 1,
  Edit = 2,
  Save = 3,
  Add = 4,
  FlexibleSpace = 5,
  FixedSpace = 6,
  Compose = 7,
  Reply = 8,
  Action = 9,
  Organize = 10,
  Bookmarks = 11,
  Search = 12,
  Refresh = 13,
  Stop = 14,
  Camera = 15,
  Trash = 16,
  Play = 17,
  Pause = 18,
  Rewind = 19,
  FastForward = 20,
  Undo = 21,
  Redo = 22,
  PageCurl = 23,
};

class UIBarButtonItem : public UIBarItem {
 public:
  // The look every bar button item has where it was given none of its own (`appearance()`;
  // the application's themes set it). It belongs to the application context.
  class Appearance {
   public:
    void setTitleTextAttributes(TextAttributes attributes, UIControlState state) {
      titleAttributes_.set(std::move(attributes), state);
    }
    std::optional<TextAttributes> titleTextAttributesForState(UIControlState state) const {
      return titleAttributes_.get(state);
    }
    const std::optional<UIColor>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<UIColor> color) { tintColor_ = std::move(color); }

   private:
    TextAttributesByState titleAttributes_;
    std::optional<UIColor> tintColor_;
  };
  static Appearance& appearance();

  UIBarButtonItem() = default;
  std::string className() const override { return "UIBarButtonItem"; }

  static std::shared_ptr<UIBarButtonItem> initWithTitle(std::optional<std::string> title,
                                                        UIBarButtonItemStyle style,
                                                        TargetAction action);
  static std::shared_ptr<UIBarButtonItem> initWithImage(std::optional<UIImage> image,
                                                        UIBarButtonItemStyle style,
                                                        TargetAction action);
  // A system item; its title is the platform's text for it ("Done", "Cancel" ...), none for
  // spaces and pictured items.
  static std::shared_ptr<UIBarButtonItem> initWithBarButtonSystemItem(UIBarButtonSystemItem item,
                                                                      TargetAction action);
  static std::shared_ptr<UIBarButtonItem> initWithCustomView(std::shared_ptr<UIView> view);

  UIBarButtonItemStyle style() const { return style_; }
  void setStyle(UIBarButtonItemStyle style) { style_ = style; }
  const std::optional<UIBarButtonSystemItem>& systemItem() const { return systemItem_; }
  const std::shared_ptr<UIView>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<UIView> view);
  // The width of a fixed space (0: the item's own width).
  double width() const { return width_; }
  void setWidth(double width);
  // The item's own tint, else the appearance's.
  std::optional<UIColor> tintColor() const { return tintColor_ ? tintColor_ : appearance().tintColor(); }
  void setTintColor(std::optional<UIColor> color);

  const TargetAction& targetAction() const { return action_; }
  void setTargetAction(TargetAction action) { action_ = std::move(action); }

  // What a tap does: sends the action with the item as sender. False when the item is
  // disabled or nobody performed the action.
  bool tap();

 protected:
  std::optional<TextAttributes> appearanceTitleTextAttributes(UIControlState state) const override {
    return appearance().titleTextAttributesForState(state);
  }

 private:
  UIBarButtonItemStyle style_ = UIBarButtonItemStyle::Plain;
  std::optional<UIBarButtonSystemItem> systemItem_;
  std::shared_ptr<UIView> customView_;
  double width_ = 0;
  std::optional<UIColor> tintColor_;
  TargetAction action_;
};

}  // namespace qimu
