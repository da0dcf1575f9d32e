/*
 * Each setter here stores its value first and then calls itemDidChange(), which reaches the bar
 * through a weak reference, so an item does not keep its bar alive.
 */
#include "platform/ui/ui_bar_item.h"

#include "platform/ui/ui_view.h"

namespace qimu {

void UIBarItem::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  itemDidChange();
}

void UIBarItem::setImage(std::optional<UIImage> image) {
  image_ = std::move(image);
  itemDidChange();
}

void UIBarItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  itemDidChange();
}

void UIBarItem::setTitleTextAttributes(TextAttributes attributes, UIControlState state) {
  titleAttributes_.set(std::move(attributes), state);
  itemDidChange();
}

std::optional<TextAttributes> UIBarItem::titleTextAttributesForState(UIControlState state) const {
  // The item's own attributes replace the appearance's as a whole; the two are not merged.
  if (auto own = titleAttributes_.get(state)) return own;
  return appearanceTitleTextAttributes(state);
}

void UIBarItem::itemDidChange() const {
  if (auto bar = bar_.lock()) bar->setNeedsLayout();
}

}  // namespace qimu
