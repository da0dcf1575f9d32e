#pragma once
// CustomNavigationBar: a navigation bar that can draw a picture as its background; with one,
// it builds its own back button from "back.png" (titled with the back item's title, at most
// 160 points wide) that pops its navigation controller.
//
// The bar knows its navigation controller without keeping it alive: the controller owns the
// bar, and a bar that owned the controller back would keep both alive for ever.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ui_image.h"
#include "platform/ui/ui_navigation_bar.h"

namespace qimu {

class UINavigationController;

class CustomNavigationBar : public UINavigationBar {
 public:
  using UINavigationBar::UINavigationBar;
  std::string className() const override { return "CustomNavigationBar"; }

  const std::optional<UIImage>& image() const { return image_; }
  // Keeps the picture and redraws.
  void setImage(std::optional<UIImage> image);
  std::shared_ptr<UINavigationController> navigationController() const {
    return navigationController_.lock();
  }
  void setNavigationController(std::weak_ptr<UINavigationController> controller) {
    navigationController_ = std::move(controller);
  }

  // The picture over the rectangle, else the platform's bar.
  void drawRect(const CGRect& rect) override;
  // Builds the back button when needed, then the platform's layout.
  void layoutSubviews() override;
  // The back button's action: the navigation controller pops its top screen, animated.
  void back(const ObjectPtr& sender);

  static constexpr double kMaxBackButtonWidth = 160;

 private:
  std::optional<UIImage> image_;
  std::weak_ptr<UINavigationController> navigationController_;
};

}  // namespace qimu
