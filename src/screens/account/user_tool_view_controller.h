#pragma once
// UserToolViewController: the user centre's tool page. "Log out" ends the current login
// session; "remove account" also forgets the stored name and password. Either way the user
// centre (the top screen of `nav`) closes. Built from its interface file
// "UserToolViewController". Main thread.
#include <memory>
#include <string>

#include "engine/model/bbs_author.h"
#include "kit/base_modal_view_controller.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_navigation_controller.h"
#include "screens/account/user_centre_page.h"

namespace qimu {

class UserToolViewController : public BaseModalViewController, public UserCentrePage {
 public:
  static constexpr char kInterfaceFile[] = "UserToolViewController";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  enum : long { kLogoutButtonTag = 51911, kRemoveButtonTag, kRegButtonTag };

  UserToolViewController() : UserToolViewController(kInterfaceFile) {}
  explicit UserToolViewController(std::string nibName)
      : BaseModalViewController(std::move(nibName)) {}
  std::string className() const override { return "UserToolViewController"; }

  const std::shared_ptr<BBSAuthor>& author() const { return author_; }
  void setAuthor(std::shared_ptr<BBSAuthor> author) override { author_ = std::move(author); }
  // The navigation controller the user centre is on (not retained).
  UINavigationController* nav() const;
  void setNav(const std::shared_ptr<UINavigationController>& nav) override { nav_ = nav; }

  // Logs the current user out and closes the user centre.
  void logout(const ObjectPtr& sender);
  // Clears the current user and the stored name and password, and closes the user centre.
  void remove(const ObjectPtr& sender);

  void updateBtn(UIButton& button);
  void updateBackground();

  void loadView() override;
  void viewWillAppear(bool animated) override;

  const std::shared_ptr<UIButton>& btnLogin() const { return btnLogin_; }
  const std::shared_ptr<UIButton>& btnDel() const { return btnDel_; }
  const std::shared_ptr<UIButton>& btnReg() const { return btnReg_; }

 private:
  std::shared_ptr<BBSAuthor> author_;
  std::weak_ptr<UINavigationController> nav_;
  std::shared_ptr<UIButton> btnLogin_;
  std::shared_ptr<UIButton> btnDel_;
  std::shared_ptr<UIButton> btnReg_;
};

}  // namespace qimu
