#pragma once
// KWMFMailComposeViewController: the mail composer every mail feature presents (the picture
// browser, the reader, the application delegate, the application utilities). On systems
// before 7 it restyles its bar and the global bar-button text style while it is up, and puts
// the application's own style back when it is about to disappear. It turns by the base
// screen's rules (phone portrait, tablet every way).
//
// Code below the kit creates it by its class name (ClassRegistry), which the kit registers.
#include <memory>
#include <optional>
#include <string>

#include "platform/services/mail_compose_view_controller.h"
#include "platform/ui/text_attributes.h"

namespace qimu {

class KWMFMailComposeViewController : public MFMailComposeViewController {
 public:
  KWMFMailComposeViewController() = default;
  static std::shared_ptr<KWMFMailComposeViewController> create() {
    return std::make_shared<KWMFMailComposeViewController>();
  }
  std::string className() const override { return "KWMFMailComposeViewController"; }

  // YES while the saved bar-button styles are held.
  bool getAttr() const { return getAttr_; }
  void setGetAttr(bool held) { getAttr_ = held; }
  // The global bar-button text styles of the normal and the highlighted state as they were
  // before the composer restyled them (nothing for a state without a style).
  const std::optional<TextAttributes>& oldBarBtnTextAttr() const { return oldBarBtnTextAttr_; }
  void setOldBarBtnTextAttr(std::optional<TextAttributes> attributes) {
    oldBarBtnTextAttr_ = std::move(attributes);
  }
  const std::optional<TextAttributes>& oldBarBtnTextAttr1() const { return oldBarBtnTextAttr1_; }
  void setOldBarBtnTextAttr1(std::optional<TextAttributes> attributes) {
    oldBarBtnTextAttr1_ = std::move(attributes);
  }

  void loadView() override;
  void viewDidLoad() override;

  bool isLandscapeMode() const;
  bool shouldAutorotate() const override;
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
  UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override;

 protected:
  void viewWillDisappear(bool animated) override;

 private:
  // Before system 7: the bar in the application's look and the global bar-button style in
  // the composer's, the application's own style saved first.
  void restyle();

  std::optional<TextAttributes> oldBarBtnTextAttr_;
  std::optional<TextAttributes> oldBarBtnTextAttr1_;
  bool getAttr_ = false;
};

}  // namespace qimu
