/*
 * Shows a text strip on an overlay above the key window and takes it down again. The weak overlay_
 * is the state that links the steps: showMessage creates or reuses the overlay, and hideUI fades
 * that same overlay and clears the link once the fade ends. A show during the fade cancels it and
 * keeps using the same overlay.
 */
#include "kit/ag_message_view.h"

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

namespace qimu {

void AGMessageView::awakeFromNib() {
  if (!messageLabel_) return;
  messageLabel_->layer()->setCornerRadius(kLabelCornerRadius);
  messageLabel_->setClipsToBounds(true);
}

void AGMessageView::showMessage(const std::string& text, bool delayHide, double delay) {
  std::shared_ptr<WindowOverlayView> overlay = overlay_.lock();
  if (!overlay) {
    // Without a key window there is nothing to lay the strip over, so the text goes to the log and
    // no hide is scheduled.
    overlay = WindowOverlayView::overlayOnKeyWindow();
    if (!overlay) {
      qlog("Message not shown, no window: " + text);
      return;
    }
    overlay->setSupportedInterfaceOrientations(UIInterfaceOrientationMaskAll);
    overlay_ = overlay;
  } else if (overlay->isFadingOut()) {
    // A newer text wants the strip: the fade of the earlier hide is called off.
    overlay->cancelFadeOut();
  }
  if (messageLabel_) messageLabel_->setText(text);
  if (!overlay->isFrontMost()) overlay->bringToFront();
  // After a cancelled fade or a repeated show the strip is already in this overlay and is not
  // added twice.
  if (superview() != overlay.get()) overlay->addContentView(sharedView());

  if (delayHide) {
    // The scheduled hide holds the strip strongly, so it stays alive until the delay has passed.
    auto self = std::static_pointer_cast<AGMessageView>(sharedView());
    RunLoop::main().performAfter(delay, nullptr, [self] { self->hideUI(); });
  }
}

void AGMessageView::hideUI() {
  std::shared_ptr<WindowOverlayView> overlay = overlay_.lock();
  // Several hides may be pending; one that comes after the strip is gone, or during a fade, ends
  // here.
  if (!overlay || overlay->isFadingOut()) return;
  std::weak_ptr<UIView> weak = sharedView();
  overlay->fadeOutAndRemove([weak] {
    auto self = std::static_pointer_cast<AGMessageView>(weak.lock());
    if (!self) return;
    // Clearing the link makes the next showMessage create a fresh overlay.
    self->overlay_.reset();
    self->removeFromSuperview();
  });
}

std::shared_ptr<AGMessageView> makeAGMessageViewFromInterfaceFile() {
  auto strip = std::make_shared<AGMessageView>(CGRectMake(0, 0, 320, 480));
  strip->setBackgroundColor(UIColor::clearColor());
  strip->setOpaque(false);
  strip->setUserInteractionEnabled(false);
  auto label = std::make_shared<UILabel>(CGRectMake(20, 60, 280, 36));
  label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                             UIViewAutoresizingFlexibleBottomMargin);
  label->setBackgroundColor(UIColor::colorWithWhite(0.0, 0.75));
  label->setTextColor(UIColor::whiteColor());
  label->setFont(UIFont::systemFontOfSize(15));
  label->setTextAlignment(NSTextAlignment::Center);
  label->setNumberOfLines(2);
  strip->addSubview(label);
  strip->setMessageLabel(label);
  // Must follow setMessageLabel, since awakeFromNib returns early without a label and the corners
  // would stay square.
  strip->awakeFromNib();
  return strip;
}

}  // namespace qimu
