/*
 * Lays bar button items out in one row, each centred vertically, and keeps the bar's subviews in
 * step with them. setItems only stores the items and marks the bar; layoutSubviews then asks
 * itemViews_ for a view per item, measures the row, places the views and removes the ones that
 * dropped out. shownViews_ carries the views placed by one pass over to the next.
 */
#include "platform/ui/ui_toolbar.h"

#include <algorithm>

namespace qimu {
namespace {

constexpr double kToolbarEdgeMargin = 12;
constexpr double kToolbarItemSpacing = 10;

}  // namespace

UIToolbar::UIToolbar(const CGRect& frame) : UIView(frame) {
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
}

void UIToolbar::setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated) {
  (void)animated;  // the bar shows the final items at once
  items_ = std::move(items);
  // Empty when no shared_ptr holds the bar; the items are then stored without being told of it.
  auto self = std::static_pointer_cast<UIView>(weak_from_this().lock());
  for (const auto& item : items_) {
    if (item && self) item->setShowingBar(self);
  }
  setNeedsLayout();
}

void UIToolbar::layoutSubviews() {
  std::vector<UIViewPtr> before = std::move(shownViews_);
  shownViews_.clear();
  const CGRect b = bounds();
  // The views first, then their widths: custom views and buttons take their own, fixed
  // spaces theirs, flexible spaces share the rest.
  std::vector<std::pair<std::shared_ptr<UIBarButtonItem>, UIViewPtr>> row;
  double used = 2 * kToolbarEdgeMargin;
  int flexible = 0;
  int placed = 0;
  for (const auto& item : items_) {
    if (!item) continue;
    UIViewPtr view = itemViews_.viewFor(item, tintColor_);
    row.emplace_back(item, view);
    if (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace) {
      ++flexible;
    } else if (view) {
      used += view->frame().size.width;
      ++placed;
    } else if (item->systemItem() == UIBarButtonSystemItem::FixedSpace) {
      used += item->width();
    }
  }
  itemViews_.keepOnly(items_);
  if (placed > 1) used += kToolbarItemSpacing * (placed - 1);
  // With a width of 320, two views of 50 and one flexible space, used is 24 + 100 + 10 = 134 and
  // the space gets 186. A row that is too wide gives 0, since a negative share would pull later
  // views back over earlier ones.
  const double share = flexible > 0 ? std::max(0.0, (b.size.width - used) / flexible) : 0;
  double x = kToolbarEdgeMargin;
  bool first = true;
  for (const auto& [item, view] : row) {
    if (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace) {
      x += share;
    } else if (view) {
      // The spacing also applies when a space item lies between two views, matching the placed - 1
      // gaps counted above.
      if (!first) x += kToolbarItemSpacing;
      CGRect f = view->frame();
      f.origin = {x, (b.size.height - f.size.height) / 2};
      view->setFrame(f);
      if (view->superview() != this) addSubview(view);
      item->setShownView(view);
      shownViews_.push_back(view);
      x += f.size.width;
      first = false;
    } else if (item->systemItem() == UIBarButtonSystemItem::FixedSpace) {
      x += item->width();
    }
  }
  for (const auto& view : before) {
    if (view->superview() == this &&
        std::find(shownViews_.begin(), shownViews_.end(), view) == shownViews_.end()) {
      view->removeFromSuperview();
    }
  }
}

}  // namespace qimu
