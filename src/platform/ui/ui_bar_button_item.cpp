/*
 * Builds bar button items and sends their action on a tap. The static init functions each return a
 * new item owned by a shared_ptr, and they share their setters with later callers: a setter stores
 * the value and then calls itemDidChange(), which has no bar to notify while the item is still
 * being built. The look shared by the items is kept in the application context, and an item reads
 * it when it has no value of its own.
 */
#include "platform/ui/ui_bar_button_item.h"

#include "platform/foundation/app_context.h"
#include "platform/ui/ui_view.h"
#include "platform/ui/platform_texts.h"

namespace qimu {
namespace {

// The result is stored as the item's title at creation, so a later change in what platformText()
// answers does not reach existing items. A system item added to the enum without a case here has
// no title.
std::optional<std::string> systemItemTitle(UIBarButtonSystemItem item) {
  switch (item) {
    case UIBarButtonSystemItem::Done: return platformText(PlatformText::Done);
    case UIBarButtonSystemItem::Cancel: return platformText(PlatformText::Cancel);
    case UIBarButtonSystemItem::Edit: return platformText(PlatformText::Edit);
    case UIBarButtonSystemItem::Save: return platformText(PlatformText::Save);
    case UIBarButtonSystemItem::Undo: return platformText(PlatformText::Undo);
    case UIBarButtonSystemItem::Redo: return platformText(PlatformText::Redo);
    default: return std::nullopt;
  }
}

}  // namespace

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithTitle(std::optional<std::string> title,
                                                                UIBarButtonItemStyle style,
                                                                TargetAction action) {
  auto item = std::make_shared<UIBarButtonItem>();
  item->setTitle(std::move(title));
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithImage(std::optional<UIImage> image,
                                                                UIBarButtonItemStyle style,
                                                                TargetAction action) {
  auto item = std::make_shared<UIBarButtonItem>();
  item->setImage(std::move(image));
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithBarButtonSystemItem(
    UIBarButtonSystemItem systemItem, TargetAction action) {
  auto item = std::make_shared<UIBarButtonItem>();
  item->systemItem_ = systemItem;
  item->setTitle(systemItemTitle(systemItem));
  // Done is the one system item that changes the style; the others keep Plain.
  if (systemItem == UIBarButtonSystemItem::Done) item->style_ = UIBarButtonItemStyle::Done;
  item->action_ = std::move(action);
  return item;
}

// No action is taken here, so action_ stays default until setTargetAction() gives one.
std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithCustomView(std::shared_ptr<UIView> view) {
  auto item = std::make_shared<UIBarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

// Looked up through the current context on each call rather than cached. The appearance's setters
// only store, so they ask no bar for a new layout.
UIBarButtonItem::Appearance& UIBarButtonItem::appearance() {
  return AppContext::current().state<Appearance>();
}

// An empty colour returns the item to the appearance's tint.
void UIBarButtonItem::setTintColor(std::optional<UIColor> color) {
  tintColor_ = std::move(color);
  itemDidChange();
}

void UIBarButtonItem::setCustomView(std::shared_ptr<UIView> view) {
  customView_ = std::move(view);
  itemDidChange();
}

void UIBarButtonItem::setWidth(double width) {
  width_ = width;
  itemDidChange();
}

bool UIBarButtonItem::tap() {
  if (!isEnabled()) return false;
  // shared_from_this() needs an item already owned by a shared_ptr, as the init functions make it.
  return action_.send(shared_from_this(), nullptr);
}

}  // namespace qimu
