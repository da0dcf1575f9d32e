/*
 * Closes an alert after a set interval by means of a repeating timer. The alert owns the timer
 * while the timer's callback refers to the alert weakly, so either can end first. A firing goes
 * through doTimer to removeFromSuperview, which stops the timer.
 */
#include "kit/auto_alert_view.h"

namespace qimu {

std::shared_ptr<AutoAlertView> AutoAlertView::create(std::optional<std::string> title,
                                                     std::optional<std::string> message,
                                                     std::weak_ptr<UIAlertViewDelegate> delegate,
                                                     std::optional<std::string> cancelButtonTitle,
                                                     std::vector<std::string> otherButtonTitles) {
  return std::make_shared<AutoAlertView>(std::move(title), std::move(message), std::move(delegate),
                                         std::move(cancelButtonTitle),
                                         std::move(otherButtonTitles));
}

AutoAlertView::~AutoAlertView() {
  if (timer_) timer_->invalidate();
}

void AutoAlertView::setAutoClose(double seconds) {
  // Setting a new interval replaces the earlier one, so two timers never run for the same call
  // chain.
  if (timer_) timer_->invalidate();
  std::weak_ptr<Object> weak = weak_from_this();
  timer_ = Timer::scheduled(seconds, true, [weak](Timer& timer) {
    if (auto self = std::static_pointer_cast<AutoAlertView>(weak.lock())) {
      self->doTimer(timer);
    } else {
      // The alert is gone, so the repeating timer stops itself.
      timer.invalidate();
    }
  });
}

void AutoAlertView::doTimer(Timer& /*timer*/) {
  // Dismissing may release the last outside owner; this reference keeps the alert alive until the
  // method returns.
  std::shared_ptr<Object> keep = shared_from_this();
  dismissWithClickedButtonIndex(0, false);
  removeFromSuperview();
}

void AutoAlertView::removeFromSuperview() {
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
  if (isVisible()) dismissWithClickedButtonIndex(0, false);
}

}  // namespace qimu
