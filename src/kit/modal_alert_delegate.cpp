/*
 * Turns button callbacks into a stored index and a stopped run loop: an alert does both in one
 * call, while an action sheet stores at the click and stops at the later dismissal.
 */
#include "kit/modal_alert_delegate.h"

#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_view.h"

namespace qimu {

void ModalAlertDelegate::alertView(UIAlertView& /*alertView*/, long buttonIndex) {
  // Stored before the stop, so the index is already set when the blocked caller resumes.
  index_ = buttonIndex;
  if (currentLoop_) currentLoop_->stop();
}

void ModalAlertDelegate::actionSheet(UIActionSheet& /*sheet*/, long buttonIndex) {
  index_ = buttonIndex;
}

void ModalAlertDelegate::actionSheetDidDismiss(UIActionSheet& /*sheet*/, long /*buttonIndex*/) {
  if (currentLoop_) currentLoop_->stop();
}

void ModalAlertDelegate::inspectView(const UIView& view, const std::string& level) const {
  const auto& subviews = view.subviews();
  for (size_t i = 0; i < subviews.size(); ++i) {
    inspectView(*subviews[i], level + "/" + std::to_string(i));
  }
}

}  // namespace qimu
