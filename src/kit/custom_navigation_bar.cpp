/*
 * Swaps the platform's bar look for a picture, and the back control that goes with it. Setting the
 * picture only requests a redraw; the back button is made later, in layoutSubviews, from the
 * titles of the bar's items. The button's action comes back through back(), which reaches the
 * controller by a weak reference.
 */
#include "kit/custom_navigation_bar.h"

#include <algorithm>

#include "common/app/utility.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/text_measuring.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_navigation_controller.h"

namespace qimu {

void CustomNavigationBar::setImage(std::optional<UIImage> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

void CustomNavigationBar::drawRect(const CGRect& rect) {
  if (image_) {
    // The base drawing is skipped entirely here, so the picture replaces the platform's background
    // instead of lying over it.
    drawInRect(*image_, rect);
    return;
  }
  UINavigationBar::drawRect(rect);
}

void CustomNavigationBar::layoutSubviews() {
  std::shared_ptr<UINavigationItem> backItem = UINavigationBar::backItem();
  std::shared_ptr<UINavigationItem> top = topItem();
  std::shared_ptr<UIBarButtonItem> left = top ? top->leftBarButtonItem() : nullptr;
  // Once the button below is installed, the left item has a custom view, so later layout passes
  // don't build another. A screen that set its own custom left view keeps it for the same reason.
  if (image_ && backItem && backItem->title() && top && !(left && left->customView())) {
    std::optional<UIImage> background = imageNamed("back.png");
    std::optional<UIImage> stretched;
    if (background) stretched = background->stretchableImageWithLeftCapWidth(20, 0);
    auto button = std::make_shared<UIButton>(UIButtonType::Custom);
    const UIFont font = UIFont::boldSystemFontOfSize(UIFont::smallSystemFontSize());
    button->titleLabel()->setFont(font);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    if (Utility::IOSVersion32Late()) {
      button->setTitleShadowColor(UIColor::colorWithWhite(1.0 / 3.0, 1.0), UIControlStateNormal);
      button->titleLabel()->setShadowOffset(CGSize{0, -1});
    }
    button->titleLabel()->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    button->setTitleEdgeInsets(UIEdgeInsets{0, 6, 0, 3});
    button->setBackgroundImage(stretched, UIControlStateNormal);
    const std::string& title = *backItem->title();
    // The 30 extra points leave room around the text: a title 100 points wide gives a button of
    // 130, while one of 150 would give 180 and is held to 160.
    const double width = std::min(measureText(title, font).width + 30, kMaxBackButtonWidth);
    button->setFrame(CGRectMake(0, 0, width, stretched ? stretched->size().height : 0));
    button->setTitle(title, UIControlStateNormal);
    // The action holds the bar weakly because the button ends up in the bar's own item; a strong
    // capture could keep the bar alive through its button.
    std::weak_ptr<Object> weak = weak_from_this();
    button->addTarget(TargetAction(weak, "back:",
                                   [weak](const ObjectPtr& sender) {
                                     if (auto self = std::static_pointer_cast<CustomNavigationBar>(
                                             weak.lock())) {
                                       self->back(sender);
                                     }
                                   }),
                      UIControlEventTouchUpInside);
    top->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(button));
  }
  // Runs last so that the platform's layout already finds the left item set in this pass.
  UINavigationBar::layoutSubviews();
}

void CustomNavigationBar::back(const ObjectPtr& /*sender*/) {
  if (auto controller = navigationController()) controller->popViewControllerAnimated(true);
}

}  // namespace qimu
