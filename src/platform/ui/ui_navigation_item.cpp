/*
 * Stores what a navigation bar shows for one controller and tells the bar when it changes. The
 * setters for content replace the stored value and end in itemDidChange(), which asks the bar set
 * by setShowingBar() for a new layout; the bar then reads the values back through the getters.
 * Without a bar, changes are just stored.
 */
#include "platform/ui/ui_navigation_item.h"

#include "platform/ui/ui_view.h"

namespace qimu {

void UINavigationItem::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  itemDidChange();
}

void UINavigationItem::setTitleView(std::shared_ptr<UIView> view) {
  titleView_ = std::move(view);
  itemDidChange();
}

void UINavigationItem::setPrompt(std::optional<std::string> prompt) {
  prompt_ = std::move(prompt);
  itemDidChange();
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::leftBarButtonItem() const {
  return left_.empty() ? nullptr : left_.front();
}

// A null item gives an empty list, so it removes all left items, not just the first.
void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool animated) {
  std::vector<std::shared_ptr<UIBarButtonItem>> items;
  if (item) items.push_back(std::move(item));
  setLeftBarButtonItems(std::move(items), animated);
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::rightBarButtonItem() const {
  return right_.empty() ? nullptr : right_.front();
}

// Works as on the left: the whole list is replaced, and null empties it.
void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item,
                                             bool animated) {
  std::vector<std::shared_ptr<UIBarButtonItem>> items;
  if (item) items.push_back(std::move(item));
  setRightBarButtonItems(std::move(items), animated);
}

void UINavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items,
                                             bool animated) {
  (void)animated;  // the bar shows the final items at once
  left_ = std::move(items);
  itemDidChange();
}

void UINavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items,
                                              bool animated) {
  (void)animated;
  right_ = std::move(items);
  itemDidChange();
}

void UINavigationItem::setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
  back_ = std::move(item);
  itemDidChange();
}

void UINavigationItem::setHidesBackButton(bool hides, bool animated) {
  (void)animated;
  hidesBackButton_ = hides;
  itemDidChange();
}

void UINavigationItem::setLeftItemsSupplementBackButton(bool supplement) {
  supplementBack_ = supplement;
  itemDidChange();
}

// The bar owns its items, so the link back is weak; a strong one would keep both alive. The item
// remembers one bar, the last one set.
void UINavigationItem::setShowingBar(const std::shared_ptr<UIView>& bar) { bar_ = bar; }

// Does nothing when no bar was set or the bar is gone. An equal value also triggers a layout, as
// the setters do not compare.
void UINavigationItem::itemDidChange() const {
  if (auto bar = bar_.lock()) bar->setNeedsLayout();
}

}  // namespace qimu
