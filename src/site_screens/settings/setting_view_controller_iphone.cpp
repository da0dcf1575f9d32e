/*
 * Connects the settings tab to the login centre: one method turns the current account into an
 * author object, the other supplies the login screen.
 */
#include "site_screens/settings/setting_view_controller_iphone.h"

#include "platform/ui/view_controller_by_name.h"
#include "screens/account/add_user_view_controller.h"
#include "site/login/bbs_login_center.h"
#include "site/model/kiv_bbs_author.h"

namespace qimu {

BBSAuthorPtr SettingViewController_iPhone::getCurrentAuthor() {
  std::shared_ptr<BBSLoginCenter> center = BBSLoginCenter::loginCenter();
  if (!center || !center->isLogined()) return nullptr;
  std::shared_ptr<BBSUser> user = center->currentUser();
  if (!user) return nullptr;
  // A new object is filled on each call, so it is a snapshot: later changes to the account's name
  // or id do not reach an author already handed out.
  auto author = std::make_shared<kivBBSAuthor>();
  author->author_name = user->name();
  author->author_id = user->userid();
  author->author_login = true;
  return author;
}

UIViewControllerPtr SettingViewController_iPhone::getAddUserViewController() {
  // The login screen logs the login centre's account in.
  BBSLoginCenter::loginCenter();
  return viewControllerNamed("AddUserViewController", AddUserViewController::kInterfaceFileEx);
}

}  // namespace qimu
