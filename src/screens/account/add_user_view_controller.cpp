/*
 * Runs the login form: name and password, registration, and three connect logins through a web
 * screen. loadView finds the form's views by tag in the tree from buildLoginInterface and wires
 * the buttons, and updateBackground colours them from the settings. login hands the typed name and
 * password to the current user and waits for its callback, while loginType opens a web login whose
 * request comes back through WBQQLoginInViewController. Screens opened from here report their
 * closing to closedScreen, which leaves the form after a successful connect login. Views may be
 * missing and the user may be null, so code checks both before use.
 */
#include "screens/account/add_user_view_controller.h"

#include "common/app/utility.h"
#include "common/drawing/uicolor_ex.h"
#include "common/text/nsstring_filter.h"
#include "engine/app/settings.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/services/outbox.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_screen.h"
#include "reader/inside_web_view_controller.h"

namespace qimu {
namespace {

// After a connect login the login screen leaves this long after the web login went away.
constexpr double kLeaveAfterConnectLogin = 0.35;

// Sets no colours, as those depend on the theme and come from updateBackground. The tag is what
// ties the button to its member in loadView.
std::shared_ptr<UIButton> loginFormButton(long tag, const CGRect& frame, const std::string& title) {
  auto button = std::make_shared<UIButton>(UIButtonType::Custom, frame);
  button->setTag(tag);
  button->setTitle(title, UIControlStateNormal);
  button->layer()->setCornerRadius(4);
  return button;
}

// The form: the title line, the name and password rows with their icons and separators, the
// login and registration buttons, and the three connect-login buttons.
std::vector<ObjectPtr> buildLoginInterface() {
  // Positions are worked out from the screen's size when the form is built. Later width changes
  // stretch the root, the text fields and the separators, which have a flexible width; the title
  // and the buttons have no such mask.
  const CGRect bounds = UIScreen::mainScreen()->bounds();
  const double w = bounds.size.width;
  auto root = std::make_shared<UIView>(bounds);
  root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

  auto title = std::make_shared<UILabel>(CGRectMake(20, 20, w - 40, 24));
  title->setTag(AddUserViewController::kTitleLabelTag);
  title->setText(std::string(AddUserViewController::kTitle));
  title->setFont(UIFont::boldSystemFontOfSize(17));
  root->addSubview(title);

  // Adds one input row whose top is y: the field is 40 high, the icon is centred beside it and the
  // separator lies 4 below. With y = 60 the icon spans 70 to 90, the field 60 to 100 and the line
  // sits at 104. The lambda captures by reference, so it is only usable inside this function.
  auto row = [&](double y, long imageTag, long fieldTag, long lineTag, const char* placeholder) {
    auto icon = std::make_shared<UIImageView>(CGRectMake(20, y + 10, 20, 20));
    icon->setTag(imageTag);
    root->addSubview(icon);
    auto field = std::make_shared<UITextField>(CGRectMake(48, y, w - 68, 40));
    field->setTag(fieldTag);
    field->setPlaceholder(std::string(placeholder));
    field->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    field->layer()->setBorderWidth(1);
    field->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    root->addSubview(field);
    auto line = std::make_shared<UIView>(CGRectMake(20, y + 44, w - 40, 1));
    line->setTag(lineTag);
    line->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    root->addSubview(line);
  };
  row(60, AddUserViewController::kUserImageTag, AddUserViewController::kUserFieldTag,
      AddUserViewController::kLine1Tag, "用户名");
  row(112, AddUserViewController::kPasswordImageTag, AddUserViewController::kPasswordFieldTag,
      AddUserViewController::kLine2Tag, "密码");

  // Two buttons share the width left by 20 at each side and 10 between. For w = 320, half is 135:
  // the first spans 20 to 155, the second 165 to 300.
  const double half = (w - 50) / 2;
  root->addSubview(
      loginFormButton(AddUserViewController::kLoginButtonTag, CGRectMake(20, 176, half, 40), "登录"));
  root->addSubview(loginFormButton(AddUserViewController::kRegButtonTag,
                                   CGRectMake(30 + half, 176, half, 40), "注册"));
  // Three buttons, so 20 at each side plus two gaps of 10 make 60. For w = 320, third is about
  // 86.7 and the buttons start at 20, 116.7 and 213.3, the last ending at 300.
  const double third = (w - 60) / 3;
  root->addSubview(loginFormButton(AddUserViewController::kQQButtonTag,
                                   CGRectMake(20, 240, third, 40), "QQ登录"));
  root->addSubview(loginFormButton(AddUserViewController::kQQWeiboButtonTag,
                                   CGRectMake(30 + third, 240, third, 40), "腾讯微博"));
  root->addSubview(loginFormButton(AddUserViewController::kSinaWeiboButtonTag,
                                   CGRectMake(40 + 2 * third, 240, third, 40), "新浪微博"));
  return {root};
}

}  // namespace

std::vector<ObjectPtr> AddUserViewController::interfaceFileObjects() {
  return buildLoginInterface();
}

AddUserViewController::AddUserViewController(std::string nibName)
    : DownloadViewController(std::move(nibName)) {
  // The handler holds a bare this, so it must not be called once the screen is destroyed.
  addActionHandler(kRightBtnAction, [this](const ObjectPtr& sender) { rightBtnAction(sender); });
}

AddUserViewController::~AddUserViewController() {
  // Drops the delayed backAction that closedScreen may have scheduled under this object's address.
  RunLoop::main().cancelPerforms(this);
}

// Null when the settings hold no user or one that is not a BBSUser, so callers check the result.
// It is read again at each use and not kept, so a change of user in the settings is picked up.
std::shared_ptr<BBSUser> AddUserViewController::currentUser() const {
  return std::dynamic_pointer_cast<BBSUser>(Settings::defaultSetting()->currentUser());
}

// ---- Views ----

void AddUserViewController::wire(const std::shared_ptr<UIButton>& button, const char* action,
                                 void (AddUserViewController::*method)(const ObjectPtr&)) {
  // A button missing from the interface file is passed over, leaving the other buttons working.
  if (!button) return;
  std::weak_ptr<AddUserViewController> weak = selfPtr();
  button->addTarget(TargetAction(weak, action,
                                 [weak, method](const ObjectPtr& sender) {
                                   // The target is held weakly, so a tap after the screen has gone
                                   // calls nothing. method is called on the locked object, which
                                   // stays alive for the length of the call.
                                   if (auto self = weak.lock()) ((*self).*method)(sender);
                                 }),
                    UIControlEventTouchUpInside);
}

// The base call has to come first, since the tag lookups search the view it loads. The tags must
// match those given in buildLoginInterface; a member whose tag is not found stays null, and later
// code tests for that.
void AddUserViewController::loadView() {
  DownloadViewController::loadView();
  const UIViewPtr& root = view();
  titleLabel_ = viewWithTag<UILabel>(root, kTitleLabelTag);
  txtUser_ = viewWithTag<UITextField>(root, kUserFieldTag);
  txtPwd_ = viewWithTag<UITextField>(root, kPasswordFieldTag);
  loginButton_ = viewWithTag<UIButton>(root, kLoginButtonTag);
  regButton_ = viewWithTag<UIButton>(root, kRegButtonTag);
  userImg_ = viewWithTag<UIImageView>(root, kUserImageTag);
  pwdImg_ = viewWithTag<UIImageView>(root, kPasswordImageTag);
  line1_ = viewWithTag<UIView>(root, kLine1Tag);
  line2_ = viewWithTag<UIView>(root, kLine2Tag);
  qqloginbtn_ = viewWithTag<UIButton>(root, kQQButtonTag);
  qqwbloginbtn_ = viewWithTag<UIButton>(root, kQQWeiboButtonTag);
  sinaweibologinbtn_ = viewWithTag<UIButton>(root, kSinaWeiboButtonTag);
  // Only logged: the screen still opens, and login treats a missing field as empty text.
  if (!txtUser_ || !txtPwd_) qlog("The login screen's interface file has no name or password field");
  if (txtPwd_) txtPwd_->setSecureTextEntry(true);
  wire(loginButton_, "login:", &AddUserViewController::login);
  wire(regButton_, "reg:", &AddUserViewController::reg);
  wire(qqloginbtn_, "qqBtnAction:", &AddUserViewController::qqBtnAction);
  wire(qqwbloginbtn_, "qqWeiboBtnAction:", &AddUserViewController::qqWeiboBtnAction);
  wire(sinaweibologinbtn_, "sinaBtnAction:", &AddUserViewController::sinaBtnAction);
}

// Fills the fields with the name and password that login last stored, then applies the theme. It
// relies on loadView having set the members.
void AddUserViewController::viewDidLoad() {
  DownloadViewController::viewDidLoad();
  setTitle(std::string(kTitle));
  auto settings = Settings::defaultSetting();
  if (txtUser_) txtUser_->setText(settings->username());
  if (txtPwd_) txtPwd_->setText(settings->password());
  updateBackground();
}

void AddUserViewController::viewWillAppear(bool animated) {
  DownloadViewController::viewWillAppear(animated);
  UINavigationController* navigation = navigationController();
  if (navigation && navigation->isNavigationBarHidden()) {
    navigation->setNavigationBarHidden(false, true);
  }
  setUpImageBackButton(*this);
  std::shared_ptr<BBSUser> user = currentUser();
  // A login may already be running when the screen appears. The busy display is then put back up,
  // as viewWillDisappear takes it down, and the keyboard is not called up.
  if (user && user->isLogining()) {
    showMBActive();
  } else if (txtUser_) {
    txtUser_->becomeFirstResponder();
  }
}

void AddUserViewController::viewDidAppear(bool animated) {
  DownloadViewController::viewDidAppear(animated);
  // The platform makes a view first responder only once it is in a window.
  std::shared_ptr<BBSUser> user = currentUser();
  // Second try at the focus asked for in viewWillAppear. It is skipped during a login, and when
  // either field already has the focus, so that a user typing the password is not thrown back to
  // the name.
  if (txtUser_ && !(user && user->isLogining()) && !txtUser_->isFirstResponder() &&
      !(txtPwd_ && txtPwd_->isFirstResponder())) {
    txtUser_->becomeFirstResponder();
  }
}

void AddUserViewController::viewWillDisappear(bool animated) {
  DownloadViewController::viewWillDisappear(animated);
  // Takes the busy display down even if a login is still running; the login itself is not
  // cancelled, and its callback may hide the display again.
  hideMBActive();
  if (txtUser_ && txtUser_->canResignFirstResponder()) txtUser_->resignFirstResponder();
  if (txtPwd_ && txtPwd_->canResignFirstResponder()) txtPwd_->resignFirstResponder();
}

CGRect AddUserViewController::MBFrame() {
  return view()->bounds();
}

void AddUserViewController::updateBtn(UIButton& button) {
  const bool night = Settings::defaultSetting()->night();
  button.setBackgroundColor(kw_colorWithString(night ? "251D16FF" : "FFE25AFF"));
  button.setTitleColor(kw_colorWithString(night ? "846936FF" : "784E2CFF"), UIControlStateNormal);
}

// Applies the theme to whichever views were found. It reads the settings afresh and only sets
// properties, so it can be run again after a theme change.
void AddUserViewController::updateBackground() {
  auto settings = Settings::defaultSetting();
  const bool night = settings->night();
  if (line1_) line1_->setBackgroundColor(settings->borderColor());
  if (line2_) line2_->setBackgroundColor(settings->borderColor());
  if (titleLabel_) titleLabel_->setTextColor(settings->frontColor());
  for (const auto& field : {txtUser_, txtPwd_}) {
    if (!field) continue;
    field->setTextColor(settings->frontColor());
    field->layer()->setBorderColor(settings->borderColor());
    field->setKeyboardAppearance(static_cast<UIKeyboardAppearance>(settings->keyboardAppearance()));
  }
  view()->setBackgroundColor(settings->backgroundColor2());
  // The registration button is left out of this list because it has its own, greyer colours below.
  for (const auto& button : {loginButton_, qqloginbtn_, qqwbloginbtn_, sinaweibologinbtn_}) {
    if (button) updateBtn(*button);
  }
  if (regButton_) {
    regButton_->setBackgroundColor(kw_colorWithString(night ? "272727FF" : "E0E0E0FF"));
    regButton_->setTitleColor(kw_colorWithString("717171FF"), UIControlStateNormal);
  }
  // The pictures with "_nt" are the day theme's here.
  if (userImg_) userImg_->setImage(imageNamed(night ? "bbs_txt_user.png" : "bbs_txt_user_nt.png"));
  if (pwdImg_) pwdImg_->setImage(imageNamed(night ? "bbs_txt_pwd.png" : "bbs_txt_pwd_nt.png"));
}

// ---- Name and password ----

void AddUserViewController::login(const ObjectPtr&) {
  std::shared_ptr<BBSUser> user = currentUser();
  if (!user) {
    qlog("The login screen has no login session");
    return;
  }
  // One login at a time: a second tap while one is running is ignored, before anything is stored.
  if (user->isLogining()) return;
  // Both texts are filtered once here, and the same filtered values are stored and sent, so what
  // viewDidLoad shows next time is what was used to log in.
  const std::string name = filterAllWarningString(txtUser_ ? txtUser_->text() : std::string());
  const std::string password = filterAllWarningString(txtPwd_ ? txtPwd_->text() : std::string());
  // Done before the password is stored or handed to the login.
  Outbox::shared().registerSecret(password);
  auto settings = Settings::defaultSetting();
  // Stored before the outcome is known, so a failed login also leaves its name and password to be
  // filled in next time.
  settings->setUsername(name);
  settings->setPassword(password);
  settings->saveSetting();

  // The login can outlast the screen, so its callback holds the screen weakly and does nothing if
  // it has closed.
  std::weak_ptr<AddUserViewController> weak = selfPtr();
  Error error;
  const bool started = user->startLoginUser(
      name, password, &error,
      [weak](const std::shared_ptr<BBSUser>& account, const OptString& message,
             const std::optional<Error>& failure) {
        auto self = weak.lock();
        if (!self) return;
        self->hideMBActive();
        // An account alone is not success; it must also say it is logged in. Only then does the
        // screen show the done text and leave.
        if (account && account->logined()) {
          self->showStatusBarMessage(Value(kLoginDoneText));
          self->backAction(nullptr);
          return;
        }
        // The login's own message is shown if it has any text. With no message, or an empty one,
        // kLoginFailedText is shown instead, and the form stays open for another try.
        self->showStatusBarMessage(
            Value(message && !message->empty() ? *message : std::string(kLoginFailedText)));
        if (failure) qlog("The login failed: " + failure->localizedDescription());
      });
  // The busy display goes up only for a login that began, because the callback is what takes it
  // down. One that did not begin is just logged.
  if (started) {
    showMBActive();
  } else {
    qlog("The login did not start: " + error.localizedDescription());
  }
}

// ---- Registration and the browser ----

void AddUserViewController::reg(const ObjectPtr&) {
  std::shared_ptr<BBSUser> user = currentUser();
  // No user and a user without a registration address end the same way: a log line and no browser.
  const OptString link = user ? user->userRegLinker() : std::nullopt;
  if (!link) {
    qlog("reg url is nil");
    return;
  }
  webWillRequestURL(*link);
}

// Opens a screen in one of two ways and sets the delegate that fits: pushed on an iPad with a
// navigation controller, otherwise presented modally. The closing arrives at
// DidPopNavViewController or DidDissModalViewController, and both pass it to closedScreen. The
// delegate is set before the screen is shown and held weakly.
void AddUserViewController::showScreen(const std::shared_ptr<BaseModalViewController>& screen) {
  UINavigationController* navigation = navigationController();
  if (navigation && Utility::isiPad()) {
    screen->setNavDelegate(std::weak_ptr<NavigationPopedViewControllerDelegate>(selfPtr()));
    navigation->pushViewController(screen, true);
    return;
  }
  screen->setDissDelegate(std::weak_ptr<BaseModalViewControllerDelegate>(selfPtr()));
  kwPresentModalViewController(screen, true);
}

void AddUserViewController::webWillRequestURL(const std::string& address) {
  // Made by class name through the registry, so the result can be null if no such class can be
  // created.
  auto browser =
      ClassRegistry::shared().createAs<InsideWebViewController>("InsideWebViewController");
  if (!browser) {
    qlog("The in-app browser cannot be made");
    return;
  }
  browser->setUrl(address);
  browser->setMPCUserAgent(userPCUserAgent());
  showScreen(browser);
}

// ---- Connect login ----

void AddUserViewController::loginType(int type) {
  // Starts a connect login of type 1, 2 or 3. Nothing happens without a user or while a login is
  // running.
  std::shared_ptr<BBSUser> user = currentUser();
  if (!user || user->isLogining()) return;
  OptString appId, redirect;
  switch (type) {
    case 1:
      appId = user->QQAppId();
      redirect = user->QQRedirectURI();
      break;
    case 2:
      appId = user->QQWeiboAppId();
      redirect = user->QQWeiboRedirectURI();
      break;
    case 3:
      appId = user->SinaWeiboAppId();
      redirect = user->SinaWeiboRedirectURI();
      break;
    // Another type leaves both values unset and so ends at the unsupported text, like a known type
    // whose id or redirect address is missing.
    default:
      break;
  }
  if (!appId || !redirect) {
    showStatusBarMessage(Value(kUnsupportedText));
    return;
  }
  auto screen = std::make_shared<WBQQLoginSignInViewController>(
      WBQQLoginSignInViewController::kInterfaceFile);
  // The web screen calls back through this delegate, where WBQQLoginInViewController reads the
  // login type set on the next line. Both have to be set before the screen is shown.
  screen->setSidelegate(std::weak_ptr<WBQQLoginInViewControllerDelegate>(selfPtr()));
  screen->setLoginType(type);
  screen->setAppId(appId);
  screen->setRedirectURI(redirect);
  screen->setOauth_token(user->QQOATokenId());
  showScreen(screen);
}

bool AddUserViewController::WBQQLoginInViewController(WBQQLoginSignInViewController& screen,
                                                      const std::shared_ptr<HttpRequest>& request,
                                                      std::optional<std::string>* message) {
  // Passes the web screen's request to the user together with the type that screen was opened
  // with. Without a user it answers false and leaves message untouched.
  std::shared_ptr<BBSUser> user = currentUser();
  if (!user) return false;
  return user->OtherLogin(screen.loginType(), request, message);
}

// ---- Screens closing ----

void AddUserViewController::closedScreen(UIViewController& controller) {
  std::shared_ptr<BBSUser> user = currentUser();
  // True only when the screen that closed is the web login and the user is now logged in. A web
  // login given up, or the browser closing, takes the plain animated dismissal at the end and
  // leaves the form open.
  if (dynamic_cast<WBQQLoginSignInViewController*>(&controller) && user && user->logined()) {
    std::weak_ptr<AddUserViewController> weak = selfPtr();
    // Leaving waits 0.35 s, so that the dismissal below, made without animation, comes first. The
    // call is scheduled under this object, which lets the destructor cancel it, and the block also
    // holds the screen weakly.
    RunLoop::main().performAfter(kLeaveAfterConnectLogin, this, "backAction:", [weak] {
      if (auto self = weak.lock()) self->backAction(nullptr);
    });
    dismissViewControllerAnimated(false);
    return;
  }
  dismissViewControllerAnimated(true);
}

void AddUserViewController::DidPopNavViewController(UIViewController& controller) {
  closedScreen(controller);
}

void AddUserViewController::DidDissModalViewController(UIViewController& controller) {
  closedScreen(controller);
}

void AddUserViewController::showMsg(const std::string& text) {
  UIAlertView::create(std::nullopt, text, {}, std::string("确定"))->show();
}

}  // namespace qimu
