#pragma once
// ModalAlertDelegate: the delegate that ends a blocking alert or action sheet. It keeps the
// index of the tapped button (-1 until a tap) and stops the run loop the blocking call spins:
// an alert at its button tap, an action sheet once it has finished its dismissal.
#include <string>

#include "platform/foundation/object.h"
#include "platform/ui/ui_action_sheet.h"
#include "platform/ui/ui_alert_view.h"

namespace qimu {

class RunLoop;
class UIView;

class ModalAlertDelegate : public Object, public UIAlertViewDelegate, public UIActionSheetDelegate {
 public:
  // `initWithRunLoop:`; the loop is not retained.
  explicit ModalAlertDelegate(RunLoop* runLoop) : currentLoop_(runLoop) {}
  std::string className() const override { return "ModalAlertDelegate"; }

  RunLoop* currentLoop() const { return currentLoop_; }
  long index() const { return index_; }

  // `alertView:clickedButtonAtIndex:`: keeps the index and stops the loop.
  void alertView(UIAlertView& alertView, long buttonIndex) override;
  // `actionSheet:clickedButtonAtIndex:`: keeps the index; the loop goes on.
  void actionSheet(UIActionSheet& sheet, long buttonIndex) override;
  // `actionSheet:didDismissWithButtonIndex:`: stops the loop (the index is the clicked one).
  void actionSheetDidDismiss(UIActionSheet& sheet, long buttonIndex) override;

  // `inspectView:level:`: walks the view's subviews depth first, handing down the level text
  // extended by a slash and the child's position. It produces nothing.
  void inspectView(const UIView& view, const std::string& level) const;

 private:
  RunLoop* currentLoop_ = nullptr;
  long index_ = -1;
};

}  // namespace qimu
