#pragma once
// AGMessageView: the floating message strip. The application delegate makes one from the
// interface file "AGMessageView" and shows in it every text posted as
// APP_STATUES_BAR_MESSAGENOTIFICATION, for 2 seconds.
//
// Showing lays a window-level overlay over the key window (made on first show, following all
// four orientations), puts the text into the label and the strip over the overlay's bounds,
// and, with the hide flag, schedules hideUI after the delay. Earlier scheduled hides are not
// cancelled: a text shown 1.5 s after another goes with the first one's hide. Hiding fades
// the overlay out (0.4 s) and takes the strip away with it; a text shown while that fade runs
// calls the fade off and keeps the strip up for its own delay.
//
// The strip's geometry, font and colours come from its interface file; the strip itself only
// rounds the label's corners. Main thread.
#include <memory>
#include <string>

#include "platform/ui/ui_label.h"
#include "platform/ui/ui_view.h"
#include "platform/ui/window_overlay_view.h"

namespace qimu {

class AGMessageView : public UIView {
 public:
  AGMessageView() = default;
  explicit AGMessageView(const CGRect& frame) : UIView(frame) {}
  std::string className() const override { return "AGMessageView"; }

  const std::shared_ptr<UILabel>& messageLabel() const { return messageLabel_; }
  void setMessageLabel(std::shared_ptr<UILabel> label) { messageLabel_ = std::move(label); }

  // The interface file's last step: the label gets a corner radius of 5 and clips.
  void awakeFromNib();

  // `showMessage:withDelayHide:delay:`.
  void showMessage(const std::string& text, bool delayHide, double delay);
  // Fades the strip out; nothing while it is hidden.
  void hideUI();

  // The overlay the strip is shown on; null while hidden. The window holds it (and the overlay
  // the strip); the strip only refers to it, so neither keeps the other alive.
  std::shared_ptr<WindowOverlayView> overlay() const { return overlay_.lock(); }

  static constexpr double kLabelCornerRadius = 5;

 private:
  std::shared_ptr<UILabel> messageLabel_;
  std::weak_ptr<WindowOverlayView> overlay_;
};

// The interface file "AGMessageView": the strip (a dark band with a centred white label).
std::shared_ptr<AGMessageView> makeAGMessageViewFromInterfaceFile();

}  // namespace qimu
