/*
 * Lays out picture buttons on a bar and turns a tap into an index for the delegate. Buttons get
 * their frames when they are made, from the bar's width at that moment, and are then handed over
 * together through addCustomItem, which wires them to itemAction. That method looks the tapped
 * button up in mItemList_, so the reported index follows the order in the list and not the
 * position on screen.
 */
#include "screens/editors/kw_keyboard_ex_view.h"

#include <algorithm>

#include "engine/app/settings.h"
#include "platform/graphics/cg_gradient.h"
#include "platform/graphics/ui_graphics.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/ui_screen.h"

namespace qimu {

std::shared_ptr<KWKeyboardExView> KWKeyboardExView::makeFromInterfaceFile() {
  const double width = UIScreen::mainScreen()->bounds().size.width;
  auto bar = std::make_shared<KWKeyboardExView>(CGRectMake(0, 0, width, KWKeyboardExView::kHeight));
  bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  return bar;
}

KWKeyboardExView::~KWKeyboardExView() { actionDelegate_.reset(); }

void KWKeyboardExView::addCustomItem(const std::vector<std::shared_ptr<UIButton>>& items) {
  // The earlier items go first, so that indices start again from 0 for the new set.
  clearAllItem();
  std::weak_ptr<KWKeyboardExView> weak =
      std::static_pointer_cast<KWKeyboardExView>(shared_from_this());
  for (const std::shared_ptr<UIButton>& item : items) {
    // Null entries are skipped and take no index: from {a, null, b}, button b reports 1, not 2.
    if (!item) continue;
    item->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                              UIViewAutoresizingFlexibleRightMargin |
                              UIViewAutoresizingFlexibleTopMargin |
                              UIViewAutoresizingFlexibleBottomMargin);
    item->addTarget(TargetAction(weak, "itemAction:",
                                 [weak](const ObjectPtr& sender) {
                                   if (auto self = weak.lock()) self->itemAction(sender);
                                 }),
                    UIControlEventTouchUpInside);
    addSubview(item);
    mItemList_.push_back(item);
  }
}

void KWKeyboardExView::clearAllItem() {
  std::erase_if(mItemList_, [this](const std::shared_ptr<UIButton>& item) {
    // An item that has meanwhile moved to another view is left alone there, and its list entry
    // stays.
    if (item->superview() != this) return false;
    item->removeFromSuperview();
    return true;
  });
}

std::shared_ptr<UIButton> KWKeyboardExView::buttomItemNormalImage(
    const std::optional<UIImage>& image, long index, bool forwordRight) {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setImage(image, UIControlStateNormal);
  button->setFrame(getItemRectIndex(index, forwordRight));
  return button;
}

CGRect KWKeyboardExView::getItemRectIndex(long index, bool forwardRight) const {
  const double step = 55.0 * static_cast<double>(index);
  // On a bar 320 wide, index 0 from the right starts at 276 and ends at 306, leaving the same 14
  // points as on the left; index 1 starts at 221. The right-hand form needs the bar's real width:
  // on a bar of width 0, index 0 would land at -44.
  const double x = forwardRight ? 14 + step : bounds().size.width - 44 - step;
  return CGRectMake(x, 0, 30, 30);
}

void KWKeyboardExView::itemAction(const ObjectPtr& sender) {
  auto found = std::find_if(mItemList_.begin(), mItemList_.end(),
                            [&](const auto& item) { return item.get() == sender.get(); });
  // A sender that is not in the list is ignored, as is a tap when the delegate is gone.
  if (found == mItemList_.end()) return;
  if (auto delegate = ActionDelegate()) {
    delegate->KWKeyboardExViewActionIndex(*this, static_cast<long>(found - mItemList_.begin()));
  }
}

std::shared_ptr<UIButton> KWKeyboardExView::KeyBoardItem() {
  return buttomItemNormalImage(imageNamed("key_img_keyborad.png"), 1, false);
}

std::shared_ptr<UIButton> KWKeyboardExView::SmileItem() {
  return buttomItemNormalImage(imageNamed("key_img_emotion.png"), 0, false);
}

std::shared_ptr<UIButton> KWKeyboardExView::CameraItem() {
  // Uses the same slot as SmileItem, so a bar that holds both needs one of them moved.
  return buttomItemNormalImage(imageNamed("key_img_photo.png"), 0, false);
}

void KWKeyboardExView::drawRect(const CGRect& rect) {
  CGContext* context = UIGraphicsGetCurrentContext();
  if (!context) return;
  // Read anew on each draw, so after a switch between day and night the bar has to be redrawn to
  // change its colours.
  const bool night = Settings::defaultSetting()->night();
  const double height = bounds().size.height;
  const UIColor top = night ? UIColor(30 / 255.0, 30 / 255.0, 30 / 255.0, 1) : UIColor(1, 1, 1, 1);
  const UIColor bottom = night ? UIColor(10 / 255.0, 10 / 255.0, 10 / 255.0, 1)
                               : UIColor(222 / 255.0, 223 / 255.0, 236 / 255.0, 1);
  context->drawLinearGradient(CGGradient::withColors({top, bottom}), CGPoint{0, 0},
                              CGPoint{0, height}, 0);
  const double width = rect.size.width;
  context->saveGState();
  // Without antialiasing the thin lines stay sharp and are not blurred over neighbouring pixels.
  // The save and restore around them keep this setting and the stroke colour from affecting later
  // drawing in the same context.
  context->setShouldAntialias(false);
  context->setStrokeColor(UIColor::colorWithWhite(night ? 35 / 255.0 : 160 / 255.0, 0.4));
  context->strokeLineSegments({CGPoint{0, 1}, CGPoint{width, 1}});
  context->strokeLineSegments({CGPoint{0, height}, CGPoint{width, height}});
  context->restoreGState();
}

}  // namespace qimu
