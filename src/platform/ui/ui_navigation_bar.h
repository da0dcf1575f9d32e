#pragma once
// The bar across the top of a navigation controller: a stack of navigation items, the top
// one shown as subviews. From the left: the back button (the item below the top one's back
// bar button item, else a button titled with that item's title, else "Back"; none when the
// top item hides it, or has left items that do not supplement it), the left items; from the
// right edge inwards the right items; the title view, else a label with the title, centred
// in the bar where it fits and in the room between the sides otherwise. Items with custom
// views show those views; other items show buttons the bar makes for them
// (bar_button_item_views.h).
//
// The back button asks the delegate whether to pop the top item (the navigation controller
// pops its top controller instead); without a delegate the bar pops the item itself.
//
// What the bar was not given itself (tint, bar tint, title style, background and shadow
// images) comes from `appearance()`.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ui_image.h"
#include "platform/ui/bar_button_item_views.h"
#include "platform/ui/text_attributes.h"
#include "platform/ui/ui_bar_style.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class UINavigationBar;

// Held weakly by the bar.
class UINavigationBarDelegate {
 public:
  virtual ~UINavigationBarDelegate() = default;
  // `navigationBar:shouldPopItem:`: whether the bar pops `item` itself.
  virtual bool shouldPopItem(UINavigationBar& bar, UINavigationItem& item) {
    (void)bar;
    (void)item;
    return true;
  }
  // `navigationBar:didPopItem:`.
  virtual void didPopItem(UINavigationBar& bar, UINavigationItem& item) {
    (void)bar;
    (void)item;
  }
};

class UINavigationBar : public UIView {
 public:
  static constexpr double kHeight = 44;

  // The look every navigation bar has where it was given none of its own; it belongs to the
  // application context.
  class Appearance {
   public:
    const std::optional<UIColor>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<UIColor> color) { tintColor_ = std::move(color); }
    const std::optional<UIColor>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<UIColor> color) { barTintColor_ = std::move(color); }
    const std::optional<TextAttributes>& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(std::optional<TextAttributes> attributes) {
      titleAttributes_ = std::move(attributes);
    }
    std::optional<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;
    void setBackgroundImage(std::optional<UIImage> image, UIBarMetrics metrics);
    const std::optional<UIImage>& shadowImage() const { return shadowImage_; }
    void setShadowImage(std::optional<UIImage> image) { shadowImage_ = std::move(image); }

   private:
    std::optional<UIColor> tintColor_;
    std::optional<UIColor> barTintColor_;
    std::optional<TextAttributes> titleAttributes_;
    std::map<UIBarMetrics, UIImage> backgroundImages_;
    std::optional<UIImage> shadowImage_;
  };
  static Appearance& appearance();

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

  std::shared_ptr<UINavigationBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UINavigationBarDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- What shows (after layout) ----
  // The back button; null when none shows.
  std::shared_ptr<UIButton> backButton() const;
  // The label showing the top item's title; null while a title view shows instead.
  std::shared_ptr<UILabel> titleLabel() const;
  // What a tap on the back button does; false when no back button shows.
  bool tapBackButton();

  // ---- Look ----
  UIBarStyle barStyle() const { return barStyle_; }
  void setBarStyle(UIBarStyle style);
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  std::optional<UIColor> tintColor() const;
  void setTintColor(std::optional<UIColor> color);
  std::optional<UIColor> barTintColor() const;
  void setBarTintColor(std::optional<UIColor> color);
  std::optional<TextAttributes> titleTextAttributes() const;
  void setTitleTextAttributes(std::optional<TextAttributes> attributes);
  std::optional<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;
  void setBackgroundImage(std::optional<UIImage> image, UIBarMetrics metrics);
  std::optional<UIImage> shadowImage() const;
  void setShadowImage(std::optional<UIImage> image);

  // The bar's own height at the offered width.
  CGSize sizeThatFits(CGSize size) const override;
  void layoutSubviews() override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  void watch(const std::shared_ptr<UINavigationItem>& item);
  bool showsBackButton() const;
  void place(const UIViewPtr& view, double x);

  std::vector<std::shared_ptr<UINavigationItem>> items_;
  std::weak_ptr<UINavigationBarDelegate> delegate_;
  std::vector<UIViewPtr> shownViews_;
  BarButtonItemViews itemViews_;
  std::shared_ptr<UIButton> backButton_;
  std::shared_ptr<UILabel> titleLabel_;
  bool backButtonShown_ = false;
  bool titleLabelShown_ = false;
  UIBarStyle barStyle_ = UIBarStyle::Default;
  bool translucent_ = true;
  std::optional<UIColor> tintColor_;
  std::optional<UIColor> barTintColor_;
  std::optional<TextAttributes> titleAttributes_;
  std::map<UIBarMetrics, UIImage> backgroundImages_;
  std::optional<UIImage> shadowImage_;
};

}  // namespace qimu
