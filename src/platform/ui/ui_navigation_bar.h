#pragma once
// The bar across the top of a navigation controller: a stack of navigation items, the top
// one shown (its title view, its left and right items' custom views), and the bar's look.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/net/ui_image.h"
#include "platform/ui/ui_bar_style.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class UINavigationBar : public UIView {
 public:
  static constexpr double kHeight = 44;

  UINavigationBar() : UINavigationBar(CGRectMake(0, 0, 320, kHeight)) {}
  explicit UINavigationBar(const CGRect& frame);
  std::string className() const override { return "UINavigationBar"; }

  // ---- Items ----
  const std::vector<std::shared_ptr<UINavigationItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool animated = false);
  void pushNavigationItem(std::shared_ptr<UINavigationItem> item, bool animated = false);
  std::shared_ptr<UINavigationItem> popNavigationItemAnimated(bool animated);
  std::shared_ptr<UINavigationItem> topItem() const;
  // The item below the top one; null when there is none.
  std::shared_ptr<UINavigationItem> backItem() const;

  // ---- Look ----
  UIBarStyle barStyle() const { return barStyle_; }
  void setBarStyle(UIBarStyle style) { barStyle_ = style; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  const std::optional<UIColor>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<UIColor> color) { tintColor_ = std::move(color); }
  const std::optional<UIColor>& barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<UIColor> color) { barTintColor_ = std::move(color); }
  std::optional<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;
  void setBackgroundImage(std::optional<UIImage> image, UIBarMetrics metrics);
  const std::optional<UIImage>& shadowImage() const { return shadowImage_; }
  void setShadowImage(std::optional<UIImage> image) { shadowImage_ = std::move(image); }

  // The bar's own height at the offered width.
  CGSize sizeThatFits(CGSize size) const override;
  // Shows the top item: its title view in the middle, its left items' custom views from the
  // left edge and its right items' from the right edge.
  void layoutSubviews() override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  void watch(const std::shared_ptr<UINavigationItem>& item);

  std::vector<std::shared_ptr<UINavigationItem>> items_;
  std::vector<UIViewPtr> shownViews_;
  UIBarStyle barStyle_ = UIBarStyle::Default;
  bool translucent_ = true;
  std::optional<UIColor> tintColor_;
  std::optional<UIColor> barTintColor_;
  std::map<UIBarMetrics, UIImage> backgroundImages_;
  std::optional<UIImage> shadowImage_;
};

}  // namespace qimu
