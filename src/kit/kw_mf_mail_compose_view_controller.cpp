/*
 * Gives the mail composer the application's bar look on systems before 7 and undoes the global
 * part of it afterwards. viewDidLoad calls restyle, which saves the shared bar-button text styles
 * and replaces them; viewWillDisappear puts them back. getAttr_ links the two: it is set when the
 * styles are saved and cleared when they are restored, so a restore without a save does nothing.
 */
#include "kit/kw_mf_mail_compose_view_controller.h"

#include "common/app/utility.h"
#include "kit/kw_navigation_controller.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_application.h"

namespace qimu {

void KWMFMailComposeViewController::loadView() {
  MFMailComposeViewController::loadView();
  getAttr_ = false;
}

void KWMFMailComposeViewController::viewDidLoad() {
  MFMailComposeViewController::viewDidLoad();
  if (Utility::IOSVersion70Late()) return;
  restyle();
}

void KWMFMailComposeViewController::restyle() {
  const std::shared_ptr<UINavigationBar>& bar = navigationBar();
  // The divisor is a double, giving about 0.97; integer division would give 0.
  bar->setTintColor(UIColor::colorWithWhite(248 / 255.0, 1));
  bar->setBackgroundImage(imageNamed("nav_img_bk.png"), UIBarMetrics::Default);
  bar->setShadowImage(UIImage::emptyImage());
  bar->setTitleTextAttributes(KWNavigationController::titleTextAttributes());
  if (std::shared_ptr<UINavigationItem> top = bar->topItem(); top && top->title()) {
    // The title is copied first, because the next call clears it. Clearing and setting it again
    // makes the bar show it in the new style.
    std::optional<std::string> title = top->title();
    top->setTitle(std::nullopt);
    top->setTitle(title);
  }

  // This appearance object is shared by the whole application, so what is set here also reaches
  // bar buttons outside the composer until it is restored.
  UIBarButtonItem::Appearance& buttons = UIBarButtonItem::appearance();
  // Saved once per restyling. A second run without this test would save the composer's own style
  // and later restore that as the application's.
  if (!getAttr_) {
    getAttr_ = true;
    oldBarBtnTextAttr_ = buttons.titleTextAttributesForState(UIControlStateNormal);
    oldBarBtnTextAttr1_ = buttons.titleTextAttributesForState(UIControlStateHighlighted);
  }
  TextAttributes normal;
  normal.textColor = UIColor::blackColor();
  normal.textShadowColor = UIColor::clearColor();
  normal.font = UIFont::systemFontOfSize(14);
  normal.textShadowOffset = CGSize{0, 0};
  // Copied from the complete normal style, so the two states differ in text colour alone.
  TextAttributes highlighted = normal;
  highlighted.textColor = UIColor::colorWithWhite(0.5, 1);
  buttons.setTitleTextAttributes(normal, UIControlStateNormal);
  buttons.setTitleTextAttributes(highlighted, UIControlStateHighlighted);
}

void KWMFMailComposeViewController::viewWillDisappear(bool animated) {
  MFMailComposeViewController::viewWillDisappear(animated);
  // From system 7 on restyle isn't called, so the flag stays false and the global styles are left
  // alone.
  if (!getAttr_) return;
  getAttr_ = false;
  // An empty style clears the state: the application had none of its own there.
  UIBarButtonItem::Appearance& buttons = UIBarButtonItem::appearance();
  buttons.setTitleTextAttributes(oldBarBtnTextAttr_.value_or(TextAttributes{}),
                                 UIControlStateNormal);
  buttons.setTitleTextAttributes(oldBarBtnTextAttr1_.value_or(TextAttributes{}),
                                 UIControlStateHighlighted);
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
