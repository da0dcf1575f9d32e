/*
 * Creates tab bar items and changes their images and badge. The setters here store the new value
 * first and then call itemDidChange(), so whatever reacts to that call already reads the new
 * state. A system item takes its title from the platform texts once, at creation, and keeps it as
 * an ordinary title from then on.
 */
#include "platform/ui/ui_tab_bar_item.h"

#include "platform/foundation/app_context.h"
#include "platform/ui/platform_texts.h"

namespace qimu {
namespace {

// The switch has no default, so a compiler that checks enum switches can report a system item
// without a case. A value outside the enum ends at the empty string below.
std::string systemItemTitle(UITabBarSystemItem item) {
  switch (item) {
    case UITabBarSystemItem::More: return platformText(PlatformText::More);
    case UITabBarSystemItem::Favorites: return platformText(PlatformText::Favorites);
    case UITabBarSystemItem::Featured: return platformText(PlatformText::Featured);
    case UITabBarSystemItem::TopRated: return platformText(PlatformText::TopRated);
    case UITabBarSystemItem::Recents: return platformText(PlatformText::Recents);
    case UITabBarSystemItem::Contacts: return platformText(PlatformText::Contacts);
    case UITabBarSystemItem::History: return platformText(PlatformText::History);
    case UITabBarSystemItem::Bookmarks: return platformText(PlatformText::Bookmarks);
    case UITabBarSystemItem::Search: return platformText(PlatformText::Search);
    case UITabBarSystemItem::Downloads: return platformText(PlatformText::Downloads);
    case UITabBarSystemItem::MostRecent: return platformText(PlatformText::MostRecent);
    case UITabBarSystemItem::MostViewed: return platformText(PlatformText::MostViewed);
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
  // There is no setter for the system item, so it is fixed at creation. Items made by
  // initWithTitle() leave it empty.
  item->systemItem_ = systemItem;
  item->setTitle(std::string(systemItemTitle(systemItem)));
  item->setTag(tag);
  return item;
}

void UITabBarItem::setSelectedImage(std::optional<UIImage> image) {
  selectedImage_ = std::move(image);
  itemDidChange();
}

// The pair is replaced as a whole: passing no value for one of the two clears that one and does
// not keep the earlier image.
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
