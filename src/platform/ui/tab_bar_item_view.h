#pragma once
// The view standing for one item in a tab bar: the item's picture above its title, the
// selected picture and title colour while the item is selected, and its badge (a red
// rounded mark with the badge text) at the picture's top right while it has a badge value.
// The tab bar makes one per item; a touch-up inside selects the item through the bar.
#include <memory>

#include "platform/ui/ui_control.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_tab_bar_item.h"

namespace qimu {

class TabBarItemView : public UIControl {
 public:
  static constexpr double kBadgeHeight = 18;

  explicit TabBarItemView(std::shared_ptr<UITabBarItem> item);
  std::string className() const override { return "TabBarItemView"; }

  const std::shared_ptr<UITabBarItem>& item() const { return item_; }
  const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
  // The badge and its label (hidden without a badge value).
  const std::shared_ptr<UIView>& badgeView() const { return badge_; }
  const std::shared_ptr<UILabel>& badgeLabel() const { return badgeLabel_; }

  // Brings the view up to date with the item: `selectedTint` colours the selected title
  // where the item's title style gives none.
  void update(bool selected, const std::optional<UIColor>& selectedTint);
  void layoutSubviews() override;

 private:
  std::shared_ptr<UITabBarItem> item_;
  std::shared_ptr<UIImageView> imageView_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIView> badge_;
  std::shared_ptr<UILabel> badgeLabel_;
};

}  // namespace qimu
