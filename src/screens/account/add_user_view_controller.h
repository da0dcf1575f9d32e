#pragma once
// AddUserViewController: the login screen. A user-name and a password field with a login
// button, a button that opens the site's registration page in the in-app browser, and three
// connect-login buttons that open the social web login (WBQQLoginSignInViewController) of the
// instant-messenger platform (type 1), the second microblog service (2) or the microblog
// service (3). The login itself is the current login session's (BBSUser), on its background
// thread; the screen collects the input, starts the login and reports the outcome in the
// message strip, leaving when the user is logged in.
//
// The typed name and password are stored in the settings whatever the outcome; the password
// is kept out of every outbox record from the moment it is typed, and no log line names it.
// Built from the interface file "AddUserViewController" (or "AddUserViewController_ex", the
// same screen). Main thread.
#include <memory>
#include <optional>
#include <string>

#include "engine/login/bbs_user.h"
#include "kit/download_view_controller.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_text_field.h"
#include "screens/account/wbqq_login_sign_in_view_controller.h"

namespace qimu {

class AddUserViewController : public DownloadViewController,
                              public NavigationPopedViewControllerDelegate,
                              public WBQQLoginInViewControllerDelegate {
 public:
  static constexpr char kInterfaceFile[] = "AddUserViewController";
  static constexpr char kInterfaceFileEx[] = "AddUserViewController_ex";
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  static constexpr char kTitle[] = "用户登陆";
  static constexpr char kLoginDoneText[] = "登录成功";
  static constexpr char kLoginFailedText[] = "登录失败!";
  static constexpr char kUnsupportedText[] = "暂时不支持此登录！";
  enum : long {
    kTitleLabelTag = 51701,
    kUserFieldTag,
    kPasswordFieldTag,
    kLoginButtonTag,
    kRegButtonTag,
    kUserImageTag,
    kPasswordImageTag,
    kLine1Tag,
    kLine2Tag,
    kQQButtonTag,
    kQQWeiboButtonTag,
    kSinaWeiboButtonTag,
  };

  AddUserViewController() : AddUserViewController(kInterfaceFile) {}
  explicit AddUserViewController(std::string nibName);
  ~AddUserViewController() override;
  std::string className() const override { return "AddUserViewController"; }

  // The current login session (the login centre's current account); null without one.
  std::shared_ptr<BBSUser> currentUser() const;

  // ---- Actions ----
  void login(const ObjectPtr& sender);
  void reg(const ObjectPtr& sender);
  // Opens the address in the in-app browser (desktop User-Agent as this screen asks).
  void webWillRequestURL(const std::string& address);
  // Opens the social web login of the type.
  void loginType(int type);
  void qqBtnAction(const ObjectPtr&) { loginType(1); }
  void qqWeiboBtnAction(const ObjectPtr&) { loginType(2); }
  void sinaBtnAction(const ObjectPtr&) { loginType(3); }
  void rightBtnAction(const ObjectPtr&) { loginType(2); }
  // An alert without title with the text and "确定".
  void showMsg(const std::string& text);

  // ---- The web login's answer ----
  bool WBQQLoginInViewController(WBQQLoginSignInViewController& screen,
                                 const std::shared_ptr<HttpRequest>& request,
                                 std::optional<std::string>* message) override;

  // ---- The browser or the web login closing ----
  using NavigationPopedViewControllerDelegate::DidPopNavViewController;
  using NavigationPopedViewControllerDelegate::willPopNavViewController;
  void DidPopNavViewController(UIViewController& controller) override;
  void DidDissModalViewController(UIViewController& controller) override;

  // ---- Appearance ----
  CGRect MBFrame() override;
  void updateBtn(UIButton& button);
  void updateBackground();

  // ---- Life cycle ----
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- Outlets (null before the view is loaded) ----
  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<UITextField>& txtUser() const { return txtUser_; }
  const std::shared_ptr<UITextField>& txtPwd() const { return txtPwd_; }
  const std::shared_ptr<UIButton>& loginButton() const { return loginButton_; }
  const std::shared_ptr<UIButton>& regButton() const { return regButton_; }
  const std::shared_ptr<UIImageView>& userImg() const { return userImg_; }
  const std::shared_ptr<UIImageView>& pwdImg() const { return pwdImg_; }
  const std::shared_ptr<UIView>& line1() const { return line1_; }
  const std::shared_ptr<UIView>& line2() const { return line2_; }
  const std::shared_ptr<UIButton>& qqloginbtn() const { return qqloginbtn_; }
  const std::shared_ptr<UIButton>& qqwbloginbtn() const { return qqwbloginbtn_; }
  const std::shared_ptr<UIButton>& sinaweibologinbtn() const { return sinaweibologinbtn_; }

 private:
  std::shared_ptr<AddUserViewController> selfPtr() {
    return std::static_pointer_cast<AddUserViewController>(shared_from_this());
  }
  // Shows a screen the way the browser and the web login are shown.
  void showScreen(const std::shared_ptr<BaseModalViewController>& screen);
  void closedScreen(UIViewController& controller);
  void wire(const std::shared_ptr<UIButton>& button, const char* action,
            void (AddUserViewController::*method)(const ObjectPtr&));

  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UITextField> txtUser_;
  std::shared_ptr<UITextField> txtPwd_;
  std::shared_ptr<UIButton> loginButton_;
  std::shared_ptr<UIButton> regButton_;
  std::shared_ptr<UIImageView> userImg_;
  std::shared_ptr<UIImageView> pwdImg_;
  std::shared_ptr<UIView> line1_;
  std::shared_ptr<UIView> line2_;
  std::shared_ptr<UIButton> qqloginbtn_;
  std::shared_ptr<UIButton> qqwbloginbtn_;
  std::shared_ptr<UIButton> sinaweibologinbtn_;
};

}  // namespace qimu
