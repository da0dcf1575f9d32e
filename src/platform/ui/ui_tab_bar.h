#pragma once
// The bar of tabs along the bottom of a tab bar controller: its items, the selected one, and
// a delegate told when the user taps an item. Each item shows as a TabBarItemView (picture,
// title, badge) in a row of equal widths; tapping one is tapItemAtIndex. What the bar was not
// given itself (tints, background, selection indicator and shadow images) comes from
// `appearance()`.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ui_image.h"
#include "platform/ui/tab_bar_item_view.h"
#include "platform/ui/ui_bar_style.h"
#include "platform/ui/ui_tab_bar_item.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class UITabBar;

class UITabBarDelegate {
 public:
  virtual ~UITabBarDelegate() = default;
  // `tabBar:didSelectItem:`: the user tapped an item, which is now selected.
  virtual void tabBar(UITabBar& tabBar, UITabBarItem& item) {
    (void)tabBar;
    (void)item;
  }
};

class UITabBar : public UIView {
 public:
  static constexpr double kHeight = 49;

  // The look every tab bar has where it was given none of its own; it belongs to the
  // application context.
  class Appearance {
   public:
    const std::optional<UIImage>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::optional<UIImage> image) { backgroundImage_ = std::move(image); }
    const std::optional<UIImage>& selectionIndicatorImage() const { return selectionIndicator_; }
    void setSelectionIndicatorImage(std::optional<UIImage> image) {
      selectionIndicator_ = std::move(image);
    }
    const std::optional<UIImage>& shadowImage() const { return shadowImage_; }
    void setShadowImage(std::optional<UIImage> image) { shadowImage_ = std::move(image); }
    const std::optional<UIColor>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<UIColor> color) { tintColor_ = std::move(color); }
    const std::optional<UIColor>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<UIColor> color) { barTintColor_ = std::move(color); }

   private:
    std::optional<UIImage> backgroundImage_;
    std::optional<UIImage> selectionIndicator_;
    std::optional<UIImage> shadowImage_;
    std::optional<UIColor> tintColor_;
    std::optional<UIColor> barTintColor_;
  };
  static Appearance& appearance();

  UITabBar() : UITabBar(CGRectMake(0, 0, 320, kHeight)) {}
  explicit UITabBar(const CGRect& frame);
  std::string className() const override { return "UITabBar"; }

  const std::vector<std::shared_ptr<UITabBarItem>>& items() const { return items_; }
  // A selected item that is not among the new items is no longer selected.
  void setItems(std::vector<std::shared_ptr<UITabBarItem>> items, bool animated = false);
  std::shared_ptr<UITabBarItem> selectedItem() const { return selected_.lock(); }
  // Selects an item of the bar (or none); the delegate is not told.
  void setSelectedItem(const std::shared_ptr<UITabBarItem>& item);

  std::shared_ptr<UITabBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UITabBarDelegate> delegate) { delegate_ = std::move(delegate); }

  // What a tap on the item at `index` does: selects it and tells the delegate. False when
  // there is no such enabled item, or the bar does not take touches.
  bool tapItemAtIndex(long index);

  std::optional<UIImage> backgroundImage() const;
  void setBackgroundImage(std::optional<UIImage> image);
  std::optional<UIImage> selectionIndicatorImage() const;
  void setSelectionIndicatorImage(std::optional<UIImage> image);
  std::optional<UIImage> shadowImage() const;
  void setShadowImage(std::optional<UIImage> image);
  UIBarStyle barStyle() const { return barStyle_; }
  void setBarStyle(UIBarStyle style) { barStyle_ = style; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  // The selected item's colour.
  std::optional<UIColor> tintColor() const;
  void setTintColor(std::optional<UIColor> color);
  std::optional<UIColor> barTintColor() const;
  void setBarTintColor(std::optional<UIColor> color);

  // The views of the items, in the items' order (after layout).
  const std::vector<std::shared_ptr<TabBarItemView>>& itemViews() const { return itemViews_; }
  void layoutSubviews() override;
  CGSize sizeThatFits(CGSize size) const override { return {size.width, kHeight}; }
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  std::vector<std::shared_ptr<UITabBarItem>> items_;
  std::weak_ptr<UITabBarItem> selected_;
  std::weak_ptr<UITabBarDelegate> delegate_;
  std::vector<std::shared_ptr<TabBarItemView>> itemViews_;
  std::optional<UIImage> backgroundImage_;
  std::optional<UIImage> selectionIndicator_;
  std::optional<UIImage> shadowImage_;
  UIBarStyle barStyle_ = UIBarStyle::Default;
  bool translucent_ = true;
  std::optional<UIColor> tintColor_;
  std::optional<UIColor> barTintColor_;
};

}  // namespace qimu
