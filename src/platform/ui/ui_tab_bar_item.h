#pragma once
// An item of a tab bar: a title, an image (and one for the selected state, or a pair of
// finished images drawn as given), a badge text, a tag.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ui_bar_item.h"

namespace qimu {

enum class UITabBarSystemItem : int {
  More = 0,
  Favorites = 1,
  Featured = 2,
  TopRated = 3,
  Recents = 4,
  Contacts = 5,
  History = 6,
  Bookmarks = 7,
  Search = 8,
  Downloads = 9,
  MostRecent = 10,
  MostViewed = 11,
};

class UITabBarItem : public UIBarItem {
 public:
  // The title style every tab bar item has where it was given none of its own
  // (`appearance()`); it belongs to the application context.
  class Appearance {
   public:
    void setTitleTextAttributes(TextAttributes attributes, UIControlState state) {
      titleAttributes_.set(std::move(attributes), state);
    }
    std::optional<TextAttributes> titleTextAttributesForState(UIControlState state) const {
      return titleAttributes_.get(state);
    }

   private:
    TextAttributesByState titleAttributes_;
  };
  static Appearance& appearance();

  UITabBarItem() = default;
  std::string className() const override { return "UITabBarItem"; }

  static std::shared_ptr<UITabBarItem> initWithTitle(std::optional<std::string> title,
                                                     std::optional<UIImage> image, long tag);
  // A system item; its title is the platform's text for it ("More", "Favorites" ...).
  static std::shared_ptr<UITabBarItem> initWithTabBarSystemItem(UITabBarSystemItem item, long tag);

  const std::optional<UITabBarSystemItem>& systemItem() const { return systemItem_; }
  const std::optional<UIImage>& selectedImage() const { return selectedImage_; }
  void setSelectedImage(std::optional<UIImage> image);
  // `setFinishedSelectedImage:withFinishedUnselectedImage:`.
  void setFinishedSelectedImage(std::optional<UIImage> selected, std::optional<UIImage> unselected);
  const std::optional<UIImage>& finishedSelectedImage() const { return finishedSelected_; }
  const std::optional<UIImage>& finishedUnselectedImage() const { return finishedUnselected_; }
  // The badge's text; none hides the badge.
  const std::optional<std::string>& badgeValue() const { return badgeValue_; }
  void setBadgeValue(std::optional<std::string> value);

 protected:
  std::optional<TextAttributes> appearanceTitleTextAttributes(UIControlState state) const override {
    return appearance().titleTextAttributesForState(state);
  }

 private:
  std::optional<UITabBarSystemItem> systemItem_;
  std::optional<UIImage> selectedImage_;
  std::optional<UIImage> finishedSelected_;
  std::optional<UIImage> finishedUnselected_;
  std::optional<std::string> badgeValue_;
};

}  // namespace qimu
