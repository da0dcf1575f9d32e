/*
 * Keeps a row of tab items with one selected, and turns taps into selections. Changing the items
 * or the selection only updates stored state and asks for layout; layoutSubviews then matches the
 * item views to the items and hands them the selection and tint. A tap on an item view comes back
 * through tapItemAtIndex, the only path here that tells the delegate. Looks the bar lacks are read
 * from the shared appearance when asked for, not copied in.
 */
#include "platform/ui/ui_tab_bar.h"

#include <algorithm>

#include "platform/foundation/app_context.h"

namespace qimu {

UITabBar::Appearance& UITabBar::appearance() { return AppContext::current().state<Appearance>(); }

UITabBar::UITabBar(const CGRect& frame) : UIView(frame) {
  // The flexible top margin keeps the bar at the bottom edge when its superview changes height.
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
}

void UITabBar::setItems(std::vector<std::shared_ptr<UITabBarItem>> items, bool animated) {
  (void)animated;  // the bar shows the final items at once
  items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
  items_ = std::move(items);
  // Null while no shared_ptr owns the bar; the items are then stored without being told which bar
  // shows them.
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
  // Null passes this test and clears the selection; an item from elsewhere is ignored and the
  // present selection stands.
  if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) return;
  selected_ = item;
  setNeedsLayout();
  setNeedsDisplay();
}

bool UITabBar::tapItemAtIndex(long index) {
  if (index < 0 || index >= static_cast<long>(items_.size())) return false;
  // Checked here as well because this method can be called directly, without a touch having
  // reached the bar.
  if (isHidden() || !isUserInteractionEnabled()) return false;
  auto item = items_[static_cast<size_t>(index)];
  if (!item->isEnabled()) return false;
  // Selecting comes before the delegate call, so the delegate sees the new selection and can still
  // put another in its place.
  setSelectedItem(item);
  if (auto delegate = delegate_.lock()) delegate->tabBar(*this, *item);
  return true;
}

std::optional<UIImage> UITabBar::backgroundImage() const {
  return backgroundImage_ ? backgroundImage_ : appearance().backgroundImage();
}

void UITabBar::setBackgroundImage(std::optional<UIImage> image) {
  backgroundImage_ = std::move(image);
  setNeedsDisplay();
}

std::optional<UIImage> UITabBar::selectionIndicatorImage() const {
  return selectionIndicator_ ? selectionIndicator_ : appearance().selectionIndicatorImage();
}

void UITabBar::setSelectionIndicatorImage(std::optional<UIImage> image) {
  selectionIndicator_ = std::move(image);
  setNeedsDisplay();
}

std::optional<UIImage> UITabBar::shadowImage() const {
  return shadowImage_ ? shadowImage_ : appearance().shadowImage();
}

void UITabBar::setShadowImage(std::optional<UIImage> image) {
  shadowImage_ = std::move(image);
  setNeedsDisplay();
}

std::optional<UIColor> UITabBar::tintColor() const {
  return tintColor_ ? tintColor_ : appearance().tintColor();
}

void UITabBar::setTintColor(std::optional<UIColor> color) {
  tintColor_ = std::move(color);
  // Tint needs a layout, not just a redraw, because layoutSubviews is where the item views receive
  // it.
  setNeedsLayout();
}

std::optional<UIColor> UITabBar::barTintColor() const {
  return barTintColor_ ? barTintColor_ : appearance().barTintColor();
}

void UITabBar::setBarTintColor(std::optional<UIColor> color) {
  barTintColor_ = std::move(color);
  setNeedsDisplay();
}

void UITabBar::layoutSubviews() {
  // One view per item, kept while the item stays.
  std::vector<std::shared_ptr<TabBarItemView>> views;
  for (size_t i = 0; i < items_.size(); ++i) {
    // Views are matched by item identity, not position, so reordering the items reuses their
    // views.
    auto found = std::find_if(itemViews_.begin(), itemViews_.end(),
                              [&](const auto& view) { return view->item() == items_[i]; });
    if (found != itemViews_.end()) {
      views.push_back(*found);
      continue;
    }
    auto view = std::make_shared<TabBarItemView>(items_[i]);
    // Both captures are weak: the bar owns the view and the view holds this action, so a strong
    // capture would form a cycle. The index is looked up at tap time because a kept view may have
    // moved to another position.
    std::weak_ptr<Object> weakBar = weak_from_this();
    std::weak_ptr<UITabBarItem> weakItem = items_[i];
    view->addTarget(TargetAction([weakBar, weakItem](const ObjectPtr&) {
                      auto bar = std::static_pointer_cast<UITabBar>(weakBar.lock());
                      auto item = weakItem.lock();
                      if (!bar || !item) return;
                      const auto& items = bar->items();
                      auto at = std::find(items.begin(), items.end(), item);
                      if (at != items.end()) bar->tapItemAtIndex(at - items.begin());
                    }),
                    UIControlEventTouchUpInside);
    views.push_back(view);
  }
  for (const auto& old : itemViews_) {
    // A view that has since been put under another superview is left where it is.
    if (std::find(views.begin(), views.end(), old) == views.end() && old->superview() == this) {
      old->removeFromSuperview();
    }
  }
  itemViews_ = std::move(views);
  const CGRect b = bounds();
  // Four items in a bar 320 wide get 80 points each, at x 0, 80, 160 and 240. An empty bar skips
  // the division.
  const double width = itemViews_.empty() ? 0 : b.size.width / static_cast<double>(itemViews_.size());
  const auto selected = selected_.lock();
  const auto tint = tintColor();
  for (size_t i = 0; i < itemViews_.size(); ++i) {
    const auto& view = itemViews_[i];
    view->setFrame(CGRectMake(width * static_cast<double>(i), 0, width, b.size.height));
    if (view->superview() != this) addSubview(view);
    view->update(view->item() == selected, tint);
    view->layoutIfNeeded();
  }
}

void UITabBar::dumpAttributes(std::vector<std::string>& out) const {
  auto selected = selected_.lock();
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i] == selected) out.push_back("selectedIndex=" + std::to_string(i));
  }
}

}  // namespace qimu
