#pragma once
// A bar of buttons (bar button items) along the bottom of a screen, shown in a row from the
// left: custom views as they are, other items as buttons the bar makes for them
// (bar_button_item_views.h), fixed spaces their width, flexible spaces sharing what is left.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/bar_button_item_views.h"
#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_bar_style.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class UIToolbar : public UIView {
 public:
  static constexpr double kHeight = 44;

  UIToolbar() : UIToolbar(CGRectMake(0, 0, 320, kHeight)) {}
  explicit UIToolbar(const CGRect& frame);
  std::string className() const override { return "UIToolbar"; }

  const std::vector<std::shared_ptr<UIBarButtonItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false);

  UIBarStyle barStyle() const { return barStyle_; }
  void setBarStyle(UIBarStyle style) { barStyle_ = style; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  const std::optional<UIColor>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<UIColor> color) {
    tintColor_ = std::move(color);
    setNeedsLayout();
  }
  const std::optional<UIColor>& barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<UIColor> color) { barTintColor_ = std::move(color); }

  CGSize sizeThatFits(CGSize size) const override { return {size.width, kHeight}; }
  void layoutSubviews() override;

 private:
  std::vector<std::shared_ptr<UIBarButtonItem>> items_;
  std::vector<UIViewPtr> shownViews_;
  BarButtonItemViews itemViews_;
  UIBarStyle barStyle_ = UIBarStyle::Default;
  bool translucent_ = true;
  std::optional<UIColor> tintColor_;
  std::optional<UIColor> barTintColor_;
};

}  // namespace qimu
