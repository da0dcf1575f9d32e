/*
 * Forwards the rotation questions to the screen on top of the stack, so the answers can change
 * with each push or pop; an empty stack falls back to the platform's answers. Dismissal is just
 * reported to dissDelegate_, first as about to happen and then as done, and without a delegate the
 * call has no effect.
 */
#include "kit/kw_modal_navigation_controller.h"

#include "platform/ui/ui_application.h"

namespace qimu {

bool KWModalNavigationController::shouldAutorotate() const {
  UIViewControllerPtr top = topViewController();
  return top ? top->shouldAutorotate() : UINavigationController::shouldAutorotate();
}

UIInterfaceOrientationMask KWModalNavigationController::supportedInterfaceOrientations() const {
  UIViewControllerPtr top = topViewController();
  return top ? top->supportedInterfaceOrientations()
             : UINavigationController::supportedInterfaceOrientations();
}

UIInterfaceOrientation KWModalNavigationController::preferredInterfaceOrientationForPresentation()
    const {
  UIViewControllerPtr top = topViewController();
  return top ? top->preferredInterfaceOrientationForPresentation()
             : UINavigationController::preferredInterfaceOrientationForPresentation();
}

bool KWModalNavigationController::isLandscapeMode() const {
  return UIInterfaceOrientationIsLandscape(
      UIApplication::sharedApplication()->statusBarOrientation());
}

void KWModalNavigationController::ZCDismissModalViewControllerAnimated(bool /*animated*/) {
  std::shared_ptr<BaseModalViewControllerDelegate> delegate = dissDelegate();
  if (!delegate) return;
  // Holds the controller through both calls, since the delegate may drop its last other owner in
  // the first one.
  std::shared_ptr<Object> keep = shared_from_this();
  delegate->willDissModalViewController(*this);
  delegate->DidDissModalViewController(*this);
}

}  // namespace qimu
