#pragma once
// KWProgressViewController: a screen with the progress overlay (a translucent box with a
// spinner over the rectangle MBFrame) and the status bar's network-activity indicator.
// Screens show the overlay while a search, a login or a send is under way.
//
// The indicator is counted per screen: a screen switches off only what it switched on, and a
// screen that goes away while it holds the indicator lets go of it. Main thread.
#include <memory>
#include <string>

#include "kit/base_modal_view_controller.h"
#include "platform/ui/progress_overlay_view.h"

namespace qimu {

class KWProgressViewController : public BaseModalViewController {
 public:
  KWProgressViewController() = default;
  explicit KWProgressViewController(std::string nibName)
      : BaseModalViewController(std::move(nibName)) {}
  ~KWProgressViewController() override;

  std::string className() const override { return "KWProgressViewController"; }

  const std::shared_ptr<ProgressOverlayView>& mShowView() const { return mShowView_; }
  void setMShowView(std::shared_ptr<ProgressOverlayView> view) { mShowView_ = std::move(view); }
  bool isNetworkStatus() const { return isNetworkStatus_; }

  // The rectangle the overlay covers: the view's bounds (zero without a view).
  virtual CGRect MBFrame();
  // Makes the overlay when there is none, puts it into the view and shows it, animated.
  virtual void showMBActive();
  // Fits an existing overlay to MBFrame.
  void updateMBActive();
  // Hides an existing overlay, animated, takes it out of the view and drops it.
  virtual void hideMBActive();

  void viewWillAppear(bool animated) override;

  void showApplicationNetworkStatus();
  // Only when this screen switched the indicator on.
  void hideApplicationNetworkStatus();

 private:
  std::shared_ptr<ProgressOverlayView> mShowView_;
  bool isNetworkStatus_ = false;
};

}  // namespace qimu
