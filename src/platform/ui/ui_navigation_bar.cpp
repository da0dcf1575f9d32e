/*
 * Keeps a stack of navigation items and lays out the top one: back button, left and right buttons,
 * and title. Changes to the stack or to the look only store values and ask for layout or
 * redrawing; layoutSubviews then reads them and builds what shows. Look values not set on a bar
 * are taken from the shared appearance. A tap on the back button goes through tapBackButton, where
 * the delegate may refuse the pop. shownViews_ records what the last layout placed, so that the
 * next can remove what is no longer wanted.
 */
#include "platform/ui/ui_navigation_bar.h"

#include <algorithm>

#include "platform/foundation/app_context.h"
#include "platform/ui/platform_texts.h"

namespace qimu {
namespace {

constexpr double kEdgeMargin = 8;
constexpr double kItemSpacing = 8;
constexpr double kTitleMargin = 8;

}  // namespace

std::optional<UIImage> UINavigationBar::Appearance::backgroundImageForBarMetrics(
    UIBarMetrics metrics) const {
  auto it = backgroundImages_.find(metrics);
  if (it == backgroundImages_.end()) return std::nullopt;
  return it->second;
}

// Passing no image removes the entry, so a later lookup for these metrics finds nothing.
void UINavigationBar::Appearance::setBackgroundImage(std::optional<UIImage> image,
                                                     UIBarMetrics metrics) {
  if (image) {
    backgroundImages_.insert_or_assign(metrics, std::move(*image));
  } else {
    backgroundImages_.erase(metrics);
  }
}

// The shared defaults belong to the current application context, and a bar reads them at each
// lookup, so a later change to them is seen by bars without a value of their own.
UINavigationBar::Appearance& UINavigationBar::appearance() {
  return AppContext::current().state<Appearance>();
}

UINavigationBar::UINavigationBar(const CGRect& frame) : UIView(frame) {
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
}

void UINavigationBar::watch(const std::shared_ptr<UINavigationItem>& item) {
  if (!item) return;
  // The lock gives nothing while no shared_ptr owns the bar, as during construction; the item is
  // then not tied to the bar.
  if (auto self = weak_from_this().lock()) item->setShowingBar(std::static_pointer_cast<UIView>(self));
}

void UINavigationBar::setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool animated) {
  (void)animated;  // the bar shows the final items at once
  // Null entries are dropped here and refused in pushNavigationItem, so code that reads the stack
  // need not check each item.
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
  // Copied before pop_back, which destroys the stack's own reference.
  auto top = items_.back();
  items_.pop_back();
  setNeedsLayout();
  return top;
}

std::shared_ptr<UINavigationItem> UINavigationBar::topItem() const {
  return items_.empty() ? nullptr : items_.back();
}

// The item below the top one, whose title or back item labels the back button.
std::shared_ptr<UINavigationItem> UINavigationBar::backItem() const {
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

// ---- Look ----

void UINavigationBar::setBarStyle(UIBarStyle style) {
  barStyle_ = style;
  setNeedsLayout();
}

std::optional<UIColor> UINavigationBar::tintColor() const {
  return tintColor_ ? tintColor_ : appearance().tintColor();
}

void UINavigationBar::setTintColor(std::optional<UIColor> color) {
  tintColor_ = std::move(color);
  // The buttons receive the tint during layout, so a redraw alone would not recolour them.
  setNeedsLayout();
}

std::optional<UIColor> UINavigationBar::barTintColor() const {
  return barTintColor_ ? barTintColor_ : appearance().barTintColor();
}

void UINavigationBar::setBarTintColor(std::optional<UIColor> color) {
  barTintColor_ = std::move(color);
  setNeedsDisplay();
}

std::optional<TextAttributes> UINavigationBar::titleTextAttributes() const {
  return titleAttributes_ ? titleAttributes_ : appearance().titleTextAttributes();
}

void UINavigationBar::setTitleTextAttributes(std::optional<TextAttributes> attributes) {
  titleAttributes_ = std::move(attributes);
  setNeedsLayout();
}

std::optional<UIImage> UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
  // The bar's own image for these metrics comes first. Removing it with setBackgroundImage brings
  // the appearance's image back rather than leaving the bar without one.
  auto it = backgroundImages_.find(metrics);
  if (it != backgroundImages_.end()) return it->second;
  return appearance().backgroundImageForBarMetrics(metrics);
}

void UINavigationBar::setBackgroundImage(std::optional<UIImage> image, UIBarMetrics metrics) {
  if (image) {
    backgroundImages_.insert_or_assign(metrics, std::move(*image));
  } else {
    backgroundImages_.erase(metrics);
  }
  setNeedsDisplay();
}

std::optional<UIImage> UINavigationBar::shadowImage() const {
  return shadowImage_ ? shadowImage_ : appearance().shadowImage();
}

void UINavigationBar::setShadowImage(std::optional<UIImage> image) {
  shadowImage_ = std::move(image);
  setNeedsDisplay();
}

CGSize UINavigationBar::sizeThatFits(CGSize size) const { return {size.width, kHeight}; }

// ---- What shows ----

std::shared_ptr<UIButton> UINavigationBar::backButton() const {
  // The button object is kept between layouts, so its existence does not mean that it shows; the
  // flag set by the last layout does.
  return backButtonShown_ ? backButton_ : nullptr;
}

std::shared_ptr<UILabel> UINavigationBar::titleLabel() const {
  return titleLabelShown_ ? titleLabel_ : nullptr;
}

// Needs an item to go back to and a top item that does not hide the button. Left buttons take its
// place unless the top item says that they stand beside it.
bool UINavigationBar::showsBackButton() const {
  auto top = topItem();
  if (!top || !backItem() || top->hidesBackButton()) return false;
  return top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton();
}

// True means that the tap was handled, not that an item was popped: a delegate's refusal also
// returns true. False means that there was no back button to tap.
bool UINavigationBar::tapBackButton() {
  if (!showsBackButton()) return false;
  // Held here because the pop takes the item off the stack, and didPopItem still needs it
  // afterwards.
  auto top = topItem();
  if (auto delegate = delegate_.lock()) {
    if (!delegate->shouldPopItem(*this, *top)) return true;
    popNavigationItemAnimated(true);
    delegate->didPopItem(*this, *top);
    return true;
  }
  popNavigationItemAnimated(true);
  return true;
}

void UINavigationBar::place(const UIViewPtr& view, double x) {
  CGRect f = view->frame();
  // Centres the view vertically and keeps its size: 30 high in a bar of 44 gives y 7.
  f.origin = {x, (bounds().size.height - f.size.height) / 2};
  view->setFrame(f);
  // A view already in the bar is only moved, which keeps its place among the subviews.
  if (view->superview() != this) addSubview(view);
  shownViews_.push_back(view);
}

void UINavigationBar::layoutSubviews() {
  // The previous views are set aside rather than removed at once, so those used again stay in the
  // bar; the loop at the end takes out the rest.
  std::vector<UIViewPtr> before = std::move(shownViews_);
  shownViews_.clear();
  backButtonShown_ = false;
  titleLabelShown_ = false;
  auto item = topItem();
  const CGRect b = bounds();
  const std::optional<UIColor> tint = tintColor();
  // left and right are the inner edges of the free room and move towards each other as buttons are
  // placed.
  double left = kEdgeMargin;
  double right = b.size.width - kEdgeMargin;
  if (item) {
    if (showsBackButton()) {
      if (!backButton_) {
        // The bar owns the button and the button owns this handler; a strong reference here would
        // form a cycle and keep both alive.
        std::weak_ptr<Object> weak = weak_from_this();
        backButton_ = BarButtonItemViews::makeButton([weak] {
          if (auto self = weak.lock()) static_cast<UINavigationBar*>(self.get())->tapBackButton();
        });
      }
      auto back = backItem();
      const auto& backBarItem = back->backBarButtonItem();
      // A back item replaces the previous item's title entirely, even when it has no title itself.
      std::optional<std::string> title = backBarItem ? backBarItem->title() : back->title();
      // The standard word is used only when there is neither a title nor an image, so a back item
      // with just an image stays without text.
      if (!title && !(backBarItem && backBarItem->image())) title = platformText(PlatformText::Back);
      // A named object because styleOf may refer to it and must stay valid through the styleButton
      // call.
      const UIBarButtonItem plain;
      const UIBarItem& styleOf = backBarItem ? static_cast<const UIBarItem&>(*backBarItem) : plain;
      BarButtonItemViews::styleButton(*backButton_, title,
                                      backBarItem ? backBarItem->image() : std::nullopt, styleOf,
                                      backBarItem && backBarItem->tintColor()
                                          ? backBarItem->tintColor()
                                          : tint,
                                      false, 0);
      place(backButton_, left);
      // With a button 60 wide, left goes from 8 to 76.
      left += backButton_->frame().size.width + kItemSpacing;
      backButtonShown_ = true;
    }
    // An item changed later (enabled, retitled) lays the bar out again.
    const auto self = std::static_pointer_cast<UIView>(shared_from_this());
    for (const auto& button : item->leftBarButtonItems()) button->setShowingBar(self);
    for (const auto& button : item->rightBarButtonItems()) button->setShowingBar(self);
    for (const auto& button : item->leftBarButtonItems()) {
      UIViewPtr view = itemViews_.viewFor(button, tint);
      if (!view) continue;
      place(view, left);
      button->setShownView(view);
      left += view->frame().size.width + kItemSpacing;
    }
    // Laid out from the right edge inwards, so the first item is the outermost. In a bar 320 wide,
    // a first button of 50 sits at x 262 and the next one ends at 254.
    for (const auto& button : item->rightBarButtonItems()) {
      UIViewPtr view = itemViews_.viewFor(button, tint);
      if (!view) continue;
      right -= view->frame().size.width;
      place(view, right);
      button->setShownView(view);
      right -= kItemSpacing;
    }
    // Both sides go in one list, because keepOnly is given the full set of items whose views are
    // still wanted.
    std::vector<std::shared_ptr<UIBarButtonItem>> all = item->leftBarButtonItems();
    all.insert(all.end(), item->rightBarButtonItems().begin(), item->rightBarButtonItems().end());
    itemViews_.keepOnly(all);

    UIViewPtr title = item->titleView();
    // The item's own title view wins; the label is used only for a title without such a view.
    if (!title && item->title()) {
      if (!titleLabel_) {
        titleLabel_ = std::make_shared<UILabel>();
        titleLabel_->setTextAlignment(NSTextAlignment::Center);
        titleLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
      }
      const auto attributes = titleTextAttributes();
      // Each attribute falls back on its own, so setting just a colour keeps the bold 17 point
      // font.
      titleLabel_->setFont(attributes && attributes->font ? *attributes->font
                                                          : UIFont::boldSystemFontOfSize(17));
      titleLabel_->setTextColor(attributes && attributes->textColor
                                    ? *attributes->textColor
                                    : (barStyle_ == UIBarStyle::Default ? UIColor::blackColor()
                                                                        : UIColor::whiteColor()));
      titleLabel_->setShadowColor(attributes ? attributes->textShadowColor : std::nullopt);
      if (attributes && attributes->textShadowOffset)
        titleLabel_->setShadowOffset(*attributes->textShadowOffset);
      titleLabel_->setText(item->title());
      titleLabel_->sizeToFit();
      title = titleLabel_;
      titleLabelShown_ = true;
    }
    if (title) {
      // Centred in the bar when it fits there, else in the room between the sides.
      const double roomLeft = left - kItemSpacing + kTitleMargin;
      // Takes off the spacing added after the last button and applies the title margin instead.
      // With no buttons in a bar 320 wide, the room runs from 8 to 312.
      const double roomRight = right + kItemSpacing - kTitleMargin;
      CGRect f = title->frame();
      // Only the bar's own label is narrowed, and it then truncates its text; an item's title view
      // keeps its width.
      if (titleLabelShown_) f.size.width = std::min(f.size.width, std::max(0.0, roomRight - roomLeft));
      double x = (b.size.width - f.size.width) / 2;
      if (x < roomLeft) x = roomLeft;
      // A title 200 wide in a bar of 320 starts at 60; if the room ends at 250, it moves to 50.
      // When the room is too narrow, the left limit wins and the title runs over on the right.
      if (x + f.size.width > roomRight) x = std::max(roomLeft, roomRight - f.size.width);
      title->setFrame(CGRectMake(x, (b.size.height - f.size.height) / 2, f.size.width,
                                 f.size.height));
      if (title->superview() != this) addSubview(title);
      shownViews_.push_back(title);
    }
  } else {
    // Without an item no button views are wanted, so the kept ones are let go.
    itemViews_.keepOnly({});
  }
  for (const auto& view : before) {
    // A view that has since moved to another parent is left alone, as removing it would take it
    // from its new place.
    if (view->superview() == this &&
        std::find(shownViews_.begin(), shownViews_.end(), view) == shownViews_.end()) {
      view->removeFromSuperview();
    }
  }
}

void UINavigationBar::dumpAttributes(std::vector<std::string>& out) const {
  auto item = topItem();
  if (item && item->title()) out.push_back("title=\"" + *item->title() + "\"");
}

}  // namespace qimu
