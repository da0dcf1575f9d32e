#pragma once
// The views that stand for bar button items in a bar (navigation bar, toolbar): an item's
// custom view, or a button the bar makes for it. The button shows the item's title (the
// system item's text, or its glyph for pictured system items) or image, in the item's title
// style for the normal, highlighted and disabled states, tinted by the item, else the bar,
// else the platform's blue; it is enabled with the item, and its touch-up inside taps the
// item. The same item keeps the same button from one layout to the next.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_button.h"

namespace qimu {

class BarButtonItemViews {
 public:
  static constexpr double kButtonHeight = 30;
  static constexpr double kMinimumButtonWidth = 30;

  // The view for `item`, brought up to date; null for spaces. `barTint` is the bar's tint.
  UIViewPtr viewFor(const std::shared_ptr<UIBarButtonItem>& item,
                    const std::optional<UIColor>& barTint);
  // A button titled `title` (or pictured with `image`) in the style of bar buttons; its
  // touch-up inside runs `tapped`. The navigation bar's back button is one.
  static std::shared_ptr<UIButton> makeButton(std::function<void()> tapped);
  static void styleButton(UIButton& button, const std::optional<std::string>& title,
                          const std::optional<UIImage>& image, const UIBarItem& styleOf,
                          const std::optional<UIColor>& tint, bool bold, double width);
  // Forgets the buttons of items that are not in `items`.
  void keepOnly(const std::vector<std::shared_ptr<UIBarButtonItem>>& items);

 private:
  std::map<const UIBarButtonItem*, std::pair<std::weak_ptr<UIBarButtonItem>,
                                             std::shared_ptr<UIButton>>>
      buttons_;
};

}  // namespace qimu
