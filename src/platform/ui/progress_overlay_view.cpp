/*
 * Shows a centred dark box with a spinner, a text or both, and hides it at once or after a delay.
 * show, hide and hideAfterDelay schedule under one run loop selector, and each first cancels what
 * is waiting there, so the latest call wins. Hiding ends in finishHiding, which resets the view
 * and runs the completion.
 */
#include "platform/ui/progress_overlay_view.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_activity_indicator_view.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_label.h"

namespace qimu {
namespace {

constexpr const char* kProgressFadeSelector = "fade";
constexpr double kBoxSide = 100;
constexpr double kMargin = 10;

}  // namespace

ProgressOverlayView::ProgressOverlayView(const CGRect& frame)
    : UIView(frame),
      box_(std::make_shared<UIView>(CGRectMake(0, 0, kBoxSide, kBoxSide))),
      indicator_(std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge)),
      label_(std::make_shared<UILabel>()) {
  setHidden(true);
  setAlpha(0);
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  box_->setBackgroundColor(UIColor::colorWithWhite(0, 0.8));
  box_->layer()->setCornerRadius(10);
  label_->setTextColor(UIColor::whiteColor());
  label_->setTextAlignment(NSTextAlignment::Center);
  label_->setHidden(true);
  addSubview(box_);
  box_->addSubview(indicator_);
  box_->addSubview(label_);
}

void ProgressOverlayView::setMode(ProgressOverlayMode mode) {
  mode_ = mode;
  setNeedsLayout();
}

void ProgressOverlayView::setLabelText(std::optional<std::string> text) {
  text_ = std::move(text);
  label_->setText(text_);
  // An empty text counts as none, so the layout leaves no room for it.
  label_->setHidden(!text_ || text_->empty());
  setNeedsLayout();
}

void ProgressOverlayView::layoutSubviews() {
  UIView::layoutSubviews();
  const bool spinning = mode_ == ProgressOverlayMode::Indeterminate;
  indicator_->setHidden(!spinning);
  const CGSize textSize = label_->isHidden() ? CGSize{0, 0} : label_->sizeThatFits({0, 0});
  // At least 100 wide, growing with the text, but 10 clear of the view's sides: a text 150 wide in
  // a view of 320 gives 170.
  const double width = std::min(bounds().size.width - 2 * kMargin,
                                std::max(kBoxSide, textSize.width + 2 * kMargin));
  const double spinnerHeight = spinning ? indicator_->frame().size.height : 0;
  const double gap = spinning && !label_->isHidden() ? kMargin : 0;
  // The minimum of 100 holds only with a spinner. A spinner 30 high and a text of 20 need 30 + 10
  // + 20 + 20 = 80, so the height is 100 and the content starts at 20. The same text alone gives a
  // height of 40 and starts at 10.
  const double height = std::max(spinning ? kBoxSide : 0.0,
                                 spinnerHeight + gap + textSize.height + 2 * kMargin);
  box_->setFrame(CGRectMake((bounds().size.width - width) / 2, (bounds().size.height - height) / 2,
                            width, height));
  const double top = (height - (spinnerHeight + gap + textSize.height)) / 2;
  indicator_->setCenter({width / 2, top + spinnerHeight / 2});
  label_->setFrame(CGRectMake(kMargin, top + spinnerHeight + gap, width - 2 * kMargin,
                              textSize.height));
}

// A completion waiting in a cancelled hide goes with it and is not called.
void ProgressOverlayView::cancelPending() { RunLoop::main().cancelPerforms(this, kProgressFadeSelector); }

void ProgressOverlayView::show(bool animated) {
  cancelPending();
  showing_ = true;
  // Unhidden at once even when animated; until the delay ends, the view keeps the alpha it had.
  setHidden(false);
  if (mode_ == ProgressOverlayMode::Indeterminate) indicator_->startAnimating();
  layoutIfNeeded();
  if (!animated) {
    setAlpha(1);
    return;
  }
  // Fading in: at full strength once the fade is over.
  auto self = std::static_pointer_cast<ProgressOverlayView>(shared_from_this());
  RunLoop::main().performAfter(kFadeDuration, this, kProgressFadeSelector, [self] {
    if (self->showing_) self->setAlpha(1);
  });
}

void ProgressOverlayView::hide(bool animated, std::function<void()> completion) {
  cancelPending();
  showing_ = false;
  if (!animated) {
    finishHiding(std::move(completion));
    return;
  }
  auto self = std::static_pointer_cast<ProgressOverlayView>(shared_from_this());
  RunLoop::main().performAfter(kFadeDuration, this, kProgressFadeSelector,
                               [self, completion = std::move(completion)]() mutable {
                                 self->finishHiding(std::move(completion));
                               });
}

// The overlay still counts as showing during the delay. With animation, hide then schedules its
// own wait, so the view goes after `delay` plus kFadeDuration.
void ProgressOverlayView::hideAfterDelay(bool animated, double delay,
                                         std::function<void()> completion) {
  cancelPending();
  auto self = std::static_pointer_cast<ProgressOverlayView>(shared_from_this());
  RunLoop::main().performAfter(delay, this, kProgressFadeSelector,
                               [self, animated, completion = std::move(completion)]() mutable {
                                 self->hide(animated, std::move(completion));
                               });
}

void ProgressOverlayView::finishHiding(std::function<void()> completion) {
  setAlpha(0);
  setHidden(true);
  indicator_->stopAnimating();
  if (removeOnHide_) removeFromSuperview();
  // Runs last, so the callback finds the view hidden and, with removeOnHide_, out of its parent,
  // and may show it again.
  if (completion) completion();
}

}  // namespace qimu
