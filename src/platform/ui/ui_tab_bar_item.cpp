#include "platform/ui/ui_tab_bar_item.h"

#include "platform/foundation/app_context.h"

namespace qimu {
namespace {

const char* systemItemTitle(UITabBarSystemItem item) {
  switch (item) {
    case UITabBarSystemItem::More: return "More";
    case UITabBarSystemItem::Favorites: return "Favorites";
    case UITabBarSystemItem::Featured: return "Featured";
    case UITabBarSystemItem::TopRated: return "Top Rated";
    case UITabBarSystemItem::Recents: return "Recents";
    case UITabBarSystemItem::Contacts: return "Contacts";
    case UITabBarSystemItem::History: return "History";
    case UITabBarSystemItem::Bookmarks: return "Bookmarks";
    case UITabBarSystemItem::Search: return "Search";
    case UITabBarSystemItem::Downloads: return "Downloads";
    case UITabBarSystemItem::MostRecent: return "Most Recent";
    case UITabBarSystemItem::MostViewed: return "Most Viewed";
  }
  return "";
}

}  // namespace

UITabBarItem::Appearance& UITabBarItem::appearance() {
  return AppContext::current().state<Appearance>();
}

std::shared_ptr<UITabBarItem> UITabBarItem::initWithTitle(std::optional<std::string> title,
                                                          std::optional<UIImage> image, long tag) {
  auto item = std::make_shared<UITabBarItem>();
  item->setTitle(std::move(title));
  item->setImage(std::move(image));
  item->setTag(tag);
  return item;
}

std::shared_ptr<UITabBarItem> UITabBarItem::initWithTabBarSystemItem(UITabBarSystemItem systemItem,
                                                                     long tag) {
  auto item = std::make_shared<UITabBarItem>();
  item->systemItem_ = systemItem;
  item->setTitle(std::string(systemItemTitle(systemItem)));
  item->setTag(tag);
  return item;
}

void UITabBarItem::setSelectedImage(std::optional<UIImage> image) {
  selectedImage_ = std::move(image);
  itemDidChange();
}

void UITabBarItem::setFinishedSelectedImage(std::optional<UIImage> selected,
                                            std::optional<UIImage> unselected) {
  finishedSelected_ = std::move(selected);
  finishedUnselected_ = std::move(unselected);
  itemDidChange();
}

void UITabBarItem::setBadgeValue(std::optional<std::string> value) {
  badgeValue_ = std::move(value);
  itemDidChange();
}

}  // namespace qimu
