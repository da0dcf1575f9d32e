#include "kit/kw_mf_mail_compose_view_controller.h"

#include "common/app/utility.h"
#include "platform/ui/ui_application.h"

namespace qimu {

void KWMFMailComposeViewController::loadView() {
  MFMailComposeViewController::loadView();
  getAttr_ = false;
}

void KWMFMailComposeViewController::viewDidLoad() {
  MFMailComposeViewController::viewDidLoad();
}

void KWMFMailComposeViewController::viewWillDisappear(bool animated) {
  MFMailComposeViewController::viewWillDisappear(animated);
  getAttr_ = false;
}

bool KWMFMailComposeViewController::isLandscapeMode() const {
  return UIInterfaceOrientationIsLandscape(
      UIApplication::sharedApplication()->statusBarOrientation());
}

bool KWMFMailComposeViewController::shouldAutorotate() const { return Utility::isiPad(); }

UIInterfaceOrientationMask KWMFMailComposeViewController::supportedInterfaceOrientations() const {
  return Utility::isiPad() ? UIInterfaceOrientationMaskAll : UIInterfaceOrientationMaskPortrait;
}

UIInterfaceOrientation
KWMFMailComposeViewController::preferredInterfaceOrientationForPresentation() const {
  if (!Utility::isiPad()) return UIInterfaceOrientation::Portrait;
  return MFMailComposeViewController::preferredInterfaceOrientationForPresentation();
}

}  // namespace qimu
