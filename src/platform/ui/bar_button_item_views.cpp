/*
 * Gives bar items their views: nothing for spaces, the item's own custom view if it has one,
 * otherwise a button kept from one call to the next. viewFor finds or makes the button and
 * restyles it on every call, so changes to the item show up the next time it is asked for. The
 * cache is keyed by the item's address and does not own the item; keepOnly drops the buttons of
 * items that are gone or no longer shown.
 */
#include "platform/ui/bar_button_item_views.h"

#include <algorithm>

namespace qimu {
namespace {

UIColor platformTint() { return UIColor(0.0, 122.0 / 255.0, 1.0, 1.0); }

// The glyph a pictured system item shows.
std::optional<std::string> systemItemGlyph(UIBarButtonSystemItem item) {
  switch (item) {
    case UIBarButtonSystemItem::Add: return "+";
    case UIBarButtonSystemItem::Compose: return "✎";
    case UIBarButtonSystemItem::Reply: return "↩";
    case UIBarButtonSystemItem::Action: return "⇪";
    case UIBarButtonSystemItem::Organize: return "☰";
    case UIBarButtonSystemItem::Bookmarks: return "❏";
    case UIBarButtonSystemItem::Search: return "⌕";
    case UIBarButtonSystemItem::Refresh: return "↻";
    case UIBarButtonSystemItem::Stop: return "✕";
    case UIBarButtonSystemItem::Camera: return "◙";
    case UIBarButtonSystemItem::Trash: return "⌫";
    case UIBarButtonSystemItem::Play: return "▶";
    case UIBarButtonSystemItem::Pause: return "❚❚";
    case UIBarButtonSystemItem::Rewind: return "◀◀";
    case UIBarButtonSystemItem::FastForward: return "▶▶";
    case UIBarButtonSystemItem::PageCurl: return "◿";
    // Other system items have no glyph here; viewFor then leaves the button without a title unless
    // the item has its own.
    default: return std::nullopt;
  }
}

bool isSpace(const UIBarButtonItem& item) {
  // An item that is not a system item has an empty systemItem(), which compares unequal to both,
  // so it is not a space.
  return item.systemItem() == UIBarButtonSystemItem::FlexibleSpace ||
         item.systemItem() == UIBarButtonSystemItem::FixedSpace;
}

}  // namespace

std::shared_ptr<UIButton> BarButtonItemViews::makeButton(std::function<void()> tapped) {
  auto button = std::make_shared<UIButton>(UIButtonType::Custom);
  button->addTarget(TargetAction([tapped = std::move(tapped)](const ObjectPtr&) { tapped(); }),
                    UIControlEventTouchUpInside);
  return button;
}

// Because the button is reused, values left from an earlier styling must be overwritten: title,
// image and shadow colour are set even when empty, which clears them.
void BarButtonItemViews::styleButton(UIButton& button, const std::optional<std::string>& title,
                                     const std::optional<UIImage>& image, const UIBarItem& styleOf,
                                     const std::optional<UIColor>& tint, bool bold, double width) {
  const auto normal = styleOf.titleTextAttributesForState(UIControlStateNormal);
  // The colour comes from the first that exists: the item's normal text attributes, the tint
  // passed in, the platform blue.
  const UIColor color = normal && normal->textColor ? *normal->textColor : tint.value_or(platformTint());
  UIFont font = bold ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17);
  if (normal && normal->font) font = *normal->font;
  button.titleLabel()->setFont(font);
  if (normal && normal->textShadowOffset) button.titleLabel()->setShadowOffset(*normal->textShadowOffset);
  // An image takes the title's place; the two are not shown together.
  button.setTitle(image ? std::nullopt : title, UIControlStateNormal);
  button.setImage(image, UIControlStateNormal);
  button.setTitleColor(color, UIControlStateNormal);
  button.setTitleShadowColor(normal ? normal->textShadowColor : std::nullopt, UIControlStateNormal);
  const auto highlighted = styleOf.titleTextAttributesForState(UIControlStateHighlighted);
  // Without a colour of its own the pressed state fades the normal one, scaling its alpha: 1.0
  // becomes 0.2 and 0.5 becomes 0.1. The disabled state below does the same with 0.35.
  button.setTitleColor(highlighted && highlighted->textColor
                           ? *highlighted->textColor
                           : color.colorWithAlphaComponent(color.alpha() * 0.2),
                       UIControlStateHighlighted);
  const auto disabled = styleOf.titleTextAttributesForState(UIControlStateDisabled);
  button.setTitleColor(disabled && disabled->textColor
                           ? *disabled->textColor
                           : color.colorWithAlphaComponent(color.alpha() * 0.35),
                       UIControlStateDisabled);
  button.setEnabled(styleOf.isEnabled());
  // Measured after font, title and image are set, since the fitted size depends on them.
  button.sizeToFit();
  CGRect frame = button.frame();
  // A positive width is taken as it is, even below the minimum; zero or less means the fitted
  // width, raised to the minimum if needed. Height has a minimum but no override.
  frame.size.width = width > 0 ? width : std::max(kMinimumButtonWidth, frame.size.width);
  frame.size.height = std::max(kButtonHeight, frame.size.height);
  button.setFrame(frame);
}

UIViewPtr BarButtonItemViews::viewFor(const std::shared_ptr<UIBarButtonItem>& item,
                                      const std::optional<UIColor>& barTint) {
  if (!item || isSpace(*item)) return nullptr;
  if (const auto& custom = item->customView()) return custom;
  auto& entry = buttons_[item.get()];
  // The address alone is not proof of identity: a new item may be allocated where a dead one was.
  // Comparing the weak reference catches that, and also the blank entry operator[] has just made,
  // and a fresh button is built.
  if (entry.first.lock() != item || !entry.second) {
    // The button's action holds the item weakly, so a cached button does not keep its item alive;
    // a tap after the item is gone does nothing.
    std::weak_ptr<UIBarButtonItem> weak = item;
    entry = {item, makeButton([weak] {
               if (auto tapped = weak.lock()) tapped->tap();
             })};
  }
  std::optional<std::string> title = item->title();
  // The glyph is a last resort, for a system item with neither title nor image.
  if (!title && !item->image() && item->systemItem()) title = systemItemGlyph(*item->systemItem());
  const std::optional<UIColor> tint = item->tintColor() ? item->tintColor() : barTint;
  styleButton(*entry.second, title, item->image(), *item, tint,
              item->style() == UIBarButtonItemStyle::Done, item->width());
  return entry.second;
}

// Call it with the items now on the bar; an empty list clears the cache. An item dropped here and
// shown again later gets a new button.
void BarButtonItemViews::keepOnly(const std::vector<std::shared_ptr<UIBarButtonItem>>& items) {
  std::erase_if(buttons_, [&](const auto& entry) {
    auto item = entry.second.first.lock();
    return !item || std::find(items.begin(), items.end(), item) == items.end();
  });
}

}  // namespace qimu
