#include "platform/ui/ui_navigation_bar.h"

#include <algorithm>

namespace qimu {
namespace {

constexpr double kEdgeMargin = 5;
constexpr double kItemSpacing = 8;

}  // namespace

UINavigationBar::UINavigationBar(const CGRect& frame) : UIView(frame) {
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
}

void UINavigationBar::watch(const std::shared_ptr<UINavigationItem>& item) {
  if (!item) return;
  if (auto self = weak_from_this().lock()) item->setShowingBar(std::static_pointer_cast<UIView>(self));
}

void UINavigationBar::setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool animated) {
  (void)animated;  // the bar shows the final items at once
  items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
  items_ = std::move(items);
  for (const auto& item : items_) watch(item);
  setNeedsLayout();
}

void UINavigationBar::pushNavigationItem(std::shared_ptr<UINavigationItem> item, bool animated) {
  (void)animated;
  if (!item) return;
  watch(item);
  items_.push_back(std::move(item));
  setNeedsLayout();
}

std::shared_ptr<UINavigationItem> UINavigationBar::popNavigationItemAnimated(bool animated) {
  (void)animated;
  if (items_.empty()) return nullptr;
  auto top = items_.back();
  items_.pop_back();
  setNeedsLayout();
  return top;
}

std::shared_ptr<UINavigationItem> UINavigationBar::topItem() const {
  return items_.empty() ? nullptr : items_.back();
}

std::shared_ptr<UINavigationItem> UINavigationBar::backItem() const {
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

std::optional<UIImage> UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
  auto it = backgroundImages_.find(metrics);
  if (it == backgroundImages_.end()) return std::nullopt;
  return it->second;
}

void UINavigationBar::setBackgroundImage(std::optional<UIImage> image, UIBarMetrics metrics) {
  if (image) {
    backgroundImages_.insert_or_assign(metrics, std::move(*image));
  } else {
    backgroundImages_.erase(metrics);
  }
}

CGSize UINavigationBar::sizeThatFits(CGSize size) const { return {size.width, kHeight}; }

void UINavigationBar::layoutSubviews() {
  // Adding a subview asks for another layout pass; a view already shown here stays where it
  // is in the view tree, so a pass that finds the same items settles.
  std::vector<UIViewPtr> shown;
  const auto show = [&](const UIViewPtr& view, CGPoint origin) {
    CGRect f = view->frame();
    f.origin = origin;
    view->setFrame(f);
    if (view->superview() != this) addSubview(view);
    shown.push_back(view);
  };
  if (auto item = topItem()) {
    const CGRect b = bounds();
    double left = kEdgeMargin;
    for (const auto& button : item->leftBarButtonItems()) {
      const auto& view = button ? button->customView() : nullptr;
      if (!view) continue;
      const CGSize size = view->frame().size;
      show(view, {left, (b.size.height - size.height) / 2});
      left += size.width + kItemSpacing;
    }
    double right = b.size.width - kEdgeMargin;
    for (const auto& button : item->rightBarButtonItems()) {
      const auto& view = button ? button->customView() : nullptr;
      if (!view) continue;
      const CGSize size = view->frame().size;
      right -= size.width;
      show(view, {right, (b.size.height - size.height) / 2});
      right -= kItemSpacing;
    }
    if (const auto& titleView = item->titleView()) {
      const CGSize size = titleView->frame().size;
      show(titleView, {(b.size.width - size.width) / 2, (b.size.height - size.height) / 2});
    }
  }
  for (const auto& view : shownViews_) {
    if (view->superview() == this && std::find(shown.begin(), shown.end(), view) == shown.end()) {
      view->removeFromSuperview();
    }
  }
  shownViews_ = std::move(shown);
}

void UINavigationBar::dumpAttributes(std::vector<std::string>& out) const {
  auto item = topItem();
  if (item && item->title()) out.push_back("title=\"" + *item->title() + "\"");
}

}  // namespace qimu
