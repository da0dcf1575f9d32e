#pragma once
// KWStatusBar: a window laid over the status bar that shows a short tip along it (a label at
// its right end, optionally with an icon), hides it again after a delay, and turns with the
// status bar's orientation. KWStatusBarViewController is its root controller on system 7 and
// later. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_view_controller.h"
#include "platform/ui/ui_window.h"

namespace qimu {

class KWStatusBarViewController : public UIViewController {
 public:
  std::string className() const override { return "KWStatusBarViewController"; }
  // The view is clear.
  void viewDidLoad() override;
  // Light text while the settings' night is on.
  UIStatusBarStyle preferredStatusBarStyle() const override;
  bool prefersStatusBarHidden() const override { return false; }
};

class KWStatusBar : public UIWindow {
 public:
  // Builds the window along the status bar and starts following its orientation.
  KWStatusBar();
  ~KWStatusBar() override;
  std::string className() const override { return "KWStatusBar"; }

  const std::shared_ptr<UIImageView>& tipsIcon() const { return tipsIcon_; }
  const std::shared_ptr<UILabel>& tipsLbl() const { return tipsLbl_; }
  const std::shared_ptr<Timer>& hideTimer() const { return hideTimer_; }

  // Shows the tip (only the text changes while the window is up).
  void showTips(const std::string& text);
  void showTips(const std::string& text, double hideAfterDelay);
  // The tip with an icon before it, shown at once.
  void showTipsWithImage(const std::optional<UIImage>& image, const std::string& message);
  // Slides the label back up (0.35 s), then stops the timer and hides the window.
  void hideTips();
  void startHideTimer(double seconds);
  void stopTimer();

  // Lays the window along the status bar for its current orientation, the orientation of a
  // will-change notice, or the given one.
  void updateOrientation();
  void updateOrientation(const Notification& notification);
  void upNewOrientation(UIInterfaceOrientation orientation);

  static constexpr double kThickness = 20;

 private:
  // The label's width for a text, by the device's rules.
  double labelWidthFor(const std::string& text, CGSize within) const;

  std::shared_ptr<UIImageView> tipsIcon_;
  std::shared_ptr<UILabel> tipsLbl_;
  std::shared_ptr<Timer> hideTimer_;
};

}  // namespace qimu
