#pragma once
// KWBaseTabBarController: the themed tab bar controller. Its tab titles, icons and bar follow
// the day and night theme of the settings ("night" and "threadBKOption" are observed from
// loadView until it goes away); a hairline runs along the tab bar's top edge. It turns as its
// selected screen says. The icons come from tabBarItem:imageIndex:withSelected:, which asks
// the controller's delegate in this base (KWBaseTabBarControllerDelegate).
#include <memory>
#include <optional>
#include <string>

#include "engine/app/settings.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_tab_bar_controller.h"

namespace qimu {

class KWBaseTabBarController;

// What a tab bar controller's delegate may add: the icon of a tab.
class KWBaseTabBarControllerDelegate {
 public:
  virtual ~KWBaseTabBarControllerDelegate() = default;
  // `KWBaseTabBarController:tabBarItem:imageIndex:withSelected:`.
  virtual std::optional<UIImage> tabBarItemImage(KWBaseTabBarController& controller,
                                                 const std::shared_ptr<UITabBarItem>& item,
                                                 long index, bool selected) = 0;
};

class KWBaseTabBarController : public UITabBarController {
 public:
  KWBaseTabBarController() = default;
  ~KWBaseTabBarController() override;
  std::string className() const override { return "KWBaseTabBarController"; }

  const std::shared_ptr<UIView>& lineView() const { return lineView_; }
  void setLineView(std::shared_ptr<UIView> view) { lineView_ = std::move(view); }

  void loadView() override;
  void viewDidLoad() override;
  // Applies the theme to the tab titles and icons, the bar and the hairline.
  virtual void updateBackground();
  // A change of "night" or "threadBKOption" of the settings re-applies the theme.
  void observeValueForKeyPath(const std::string& keyPath, const Settings& object);

  // The icon of a tab (none for no icon).
  virtual std::optional<UIImage> tabBarItem(const std::shared_ptr<UITabBarItem>& item, long index,
                                            bool selected);
  std::optional<UIImage> tabBarItemImageIndex(long index, bool selected) {
    return tabBarItem(nullptr, index, selected);
  }

  bool shouldAutorotate() const override;
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
  UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
  CGSize contentSizeForViewInPopover() const { return popPreferredContentSize(); }
  CGSize popPreferredContentSize() const { return {320, 660}; }
  // On a tablet from system 7 popPreferredContentSize, else the view's size.
  CGSize preferredContentSize() const;

  static constexpr double kHairlineThickness = 0.6;

 private:
  std::shared_ptr<UIView> lineView_;
  std::weak_ptr<Settings> observed_;
};

}  // namespace qimu
