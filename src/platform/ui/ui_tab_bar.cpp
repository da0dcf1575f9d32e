#include "platform/ui/ui_tab_bar.h"

#include <algorithm>

namespace qimu {

UITabBar::UITabBar(const CGRect& frame) : UIView(frame) {
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
}

void UITabBar::setItems(std::vector<std::shared_ptr<UITabBarItem>> items, bool animated) {
  (void)animated;  // the bar shows the final items at once
  items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
  items_ = std::move(items);
  auto self = std::static_pointer_cast<UIView>(weak_from_this().lock());
  for (const auto& item : items_) {
    if (self) item->setShowingBar(self);
  }
  auto selected = selected_.lock();
  if (selected && std::find(items_.begin(), items_.end(), selected) == items_.end()) {
    selected_.reset();
  }
  setNeedsLayout();
}

void UITabBar::setSelectedItem(const std::shared_ptr<UITabBarItem>& item) {
  if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) return;
  selected_ = item;
  setNeedsDisplay();
}

bool UITabBar::tapItemAtIndex(long index) {
  if (index < 0 || index >= static_cast<long>(items_.size())) return false;
  if (isHidden() || !isUserInteractionEnabled()) return false;
  auto item = items_[static_cast<size_t>(index)];
  if (!item->isEnabled()) return false;
  setSelectedItem(item);
  if (auto delegate = delegate_.lock()) delegate->tabBar(*this, *item);
  return true;
}

void UITabBar::dumpAttributes(std::vector<std::string>& out) const {
  auto selected = selected_.lock();
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i] == selected) out.push_back("selectedIndex=" + std::to_string(i));
  }
}

}  // namespace qimu
