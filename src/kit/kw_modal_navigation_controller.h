#pragma once
// KWModalNavigationController: a navigation controller for modal presentation. It turns as
// its top screen says, and a dismiss delegate closes it (the same contract as the base
// screen's: it never dismisses itself).
#include <memory>
#include <string>

#include "kit/base_modal_view_controller.h"
#include "platform/ui/ui_navigation_controller.h"

namespace qimu {

class KWModalNavigationController : public UINavigationController {
 public:
  KWModalNavigationController() = default;
  explicit KWModalNavigationController(UIViewControllerPtr root)
      : UINavigationController(std::move(root)) {}
  std::string className() const override { return "KWModalNavigationController"; }

  std::shared_ptr<BaseModalViewControllerDelegate> dissDelegate() const {
    return dissDelegate_.lock();
  }
  void setDissDelegate(std::weak_ptr<BaseModalViewControllerDelegate> delegate) {
    dissDelegate_ = std::move(delegate);
  }

  // The top screen's answers (the platform's own without one).
  bool shouldAutorotate() const override;
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
  UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
  bool isLandscapeMode() const;
  // Tells the dismiss delegate willDissModalViewController: and DidDissModalViewController:.
  void ZCDismissModalViewControllerAnimated(bool animated);

 private:
  std::weak_ptr<BaseModalViewControllerDelegate> dissDelegate_;
};

}  // namespace qimu
