#include "platform/ui/ui_toolbar.h"

namespace qimu {
namespace {

constexpr double kEdgeMargin = 12;
constexpr double kItemSpacing = 10;

}  // namespace

UIToolbar::UIToolbar(const CGRect& frame) : UIView(frame) {
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
}

void UIToolbar::setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated) {
  (void)animated;  // the bar shows the final items at once
  items_ = std::move(items);
  auto self = std::static_pointer_cast<UIView>(weak_from_this().lock());
  for (const auto& item : items_) {
    if (item && self) item->setShowingBar(self);
  }
  setNeedsLayout();
}

void UIToolbar::layoutSubviews() {
  for (const auto& view : shownViews_) {
    if (view->superview() == this) view->removeFromSuperview();
  }
  shownViews_.clear();
  const CGRect b = bounds();
  // Widths first: custom views and fixed spaces take their own, flexible spaces share the rest.
  double used = 2 * kEdgeMargin;
  int flexible = 0;
  int placed = 0;
  for (const auto& item : items_) {
    if (!item) continue;
    if (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace) {
      ++flexible;
    } else if (item->customView()) {
      used += item->customView()->frame().size.width;
      ++placed;
    } else if (item->systemItem() == UIBarButtonSystemItem::FixedSpace) {
      used += item->width();
    }
  }
  if (placed > 1) used += kItemSpacing * (placed - 1);
  const double share = flexible > 0 ? std::max(0.0, (b.size.width - used) / flexible) : 0;
  double x = kEdgeMargin;
  bool first = true;
  for (const auto& item : items_) {
    if (!item) continue;
    if (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace) {
      x += share;
    } else if (item->systemItem() == UIBarButtonSystemItem::FixedSpace) {
      x += item->width();
    } else if (const auto& view = item->customView()) {
      if (!first) x += kItemSpacing;
      CGRect f = view->frame();
      f.origin = {x, (b.size.height - f.size.height) / 2};
      view->setFrame(f);
      addSubview(view);
      item->setShownView(view);
      shownViews_.push_back(view);
      x += f.size.width;
      first = false;
    }
  }
}

}  // namespace qimu
