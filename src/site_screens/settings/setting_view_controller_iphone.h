#pragma once
// SettingViewController_iPhone: the site's settings tab. The logged-in member is made from
// the login centre's account (a kivBBSAuthor with its name and id), and the login screen comes
// from the interface file "AddUserViewController_ex". Main thread.
#include <string>

#include "screens/settings/setting_view_controller.h"

namespace qimu {

class SettingViewController_iPhone : public SettingViewController {
 public:
  SettingViewController_iPhone() = default;
  explicit SettingViewController_iPhone(std::string nibName)
      : SettingViewController(std::move(nibName)) {}
  std::string className() const override { return "SettingViewController_iPhone"; }

  // Nothing when the login centre is not logged in or has no account.
  BBSAuthorPtr getCurrentAuthor() override;
  UIViewControllerPtr getAddUserViewController() override;
};

}  // namespace qimu
