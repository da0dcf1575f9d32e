#pragma once
// KWBBSTabBarController: the application's tab bar controller. A tab's icon is chosen by the
// words of its title (the first row of the table whose word the title contains), in the day
// or night variant of the moment and its selected form; a tab whose title matches no row has
// no icon.
#include <memory>
#include <optional>
#include <string>

#include "kit/kw_base_tab_bar_controller.h"

namespace qimu {

class KWBBSTabBarController : public KWBaseTabBarController {
 public:
  std::string className() const override { return "KWBBSTabBarController"; }

  // The index is not used.
  std::optional<UIImage> tabBarItem(const std::shared_ptr<UITabBarItem>& item, long index,
                                    bool selected) override;

  // The icon's base name for a tab title; none when no row matches.
  static std::optional<std::string> iconBaseForTitle(const std::string& title);
  // The resource of that base: "<base>.png", "<base>_s.png", "<base>_nt.png", "<base>_nt_s.png".
  static std::string iconResource(const std::string& base, bool night, bool selected);
};

}  // namespace qimu
