// The login screen against the sample site: a wrong password, then the right one; input too
// short; the stored name and password; no password in a log line; the connect-login buttons
// (a type the site does not configure, the web login they open); the registration page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "support/test_context.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/view_controller_by_name.h"
#include "reader/inside_web_view_controller.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/sample_site_fixture.h"
#include "screens/account/add_user_view_controller.h"
#include "site/login/bbs_login_center.h"

namespace qimu {
namespace {

const std::string kName(sample::kSampleMemberName);
const std::string kPassword(sample::kSampleMemberPassword);

class AccountLoginTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    // The site must be up first, since the context below is built from its connection.
    SampleSiteTest::SetUp();
    // The login endpoints are installed before the client context exists, so no request from it
    // can arrive ahead of them.
    sample::installMemberEndpoints(site);
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
    // Called for its effect, with the result dropped: the login center is in place before a screen
    // opens. The restart further down repeats the call for the same reason.
    BBSLoginCenter::loginCenter();
    NotificationCenter::defaultCenter().addObserver(
        this, kStatusBarMessageNotification, nullptr,
        [this](const Notification& n) { strip.push_back(n.object.stringValue()); });
  }
  // Taken down in the reverse order: observer, screens, queued work, context, and the site last,
  // because the context is connected to it.
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(this);
    window.reset();
    navigation.reset();
    screen.reset();
    RunLoop::main().runPending();
    context.reset();
    SampleSiteTest::TearDown();
  }
  // The login screen pushed over a first screen, as the reader and the settings open it.
  void open(const char* nib = AddUserViewController::kInterfaceFile) {
    screen = std::dynamic_pointer_cast<AddUserViewController>(
        viewControllerNamed("AddUserViewController", nib));
    ASSERT_TRUE(screen);
    // A successful login leaves its screen, so there must be one beneath to return to; the tests
    // also use it to recognise that return.
    below = std::make_shared<UIViewController>();
    navigation = std::make_shared<UINavigationController>(below);
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(screen, false);
    RunLoop::main().runPending();
  }
  void type(const std::string& name, const std::string& password) {
    // Both fields are cleared first, because the screen fills them from the stored name and
    // password.
    screen->txtUser()->setText(std::nullopt);
    screen->txtPwd()->setText(std::nullopt);
    // Typed text goes to the view that has the focus, so each field is made first responder before
    // its text is sent, and the pending input is worked off before the focus moves.
    ASSERT_TRUE(screen->txtUser()->becomeFirstResponder());
    TouchInjector::typeText(name);
    TouchInjector::runUntilIdle();
    ASSERT_TRUE(screen->txtPwd()->becomeFirstResponder());
    TouchInjector::typeText(password);
    TouchInjector::runUntilIdle();
  }
  void tap(const std::shared_ptr<UIButton>& button) {
    ASSERT_TRUE(button);
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  }
  bool overlayShown() const {
    const auto& overlay = screen->mShowView();
    // The overlay counts as shown only if it exists, sits in a parent view and is not hidden, so
    // either way of dismissing it is accepted.
    return overlay && overlay->superview() && !overlay->isHidden();
  }
  // Taps login and waits for the login and what follows it.
  void logIn() {
    // The user is held here because the screen may leave while the wait is still running.
    std::shared_ptr<BBSUser> user = screen->currentUser();
    tap(screen->loginButton());
    // Checked before the run loop turns, so the overlay has to appear within the tap itself and
    // not with the answer.
    EXPECT_TRUE(overlayShown());
    // Waits for both a message and the end of the login. A message left from an earlier attempt
    // would already fulfil the first half, so strip must be empty before this helper is called
    // again.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !strip.empty() && !user->isLogining(); }, 20));
  }
  bool waitFor(const std::function<bool()>& condition) {
    return RunLoop::main().runUntil(condition, 10);
  }

  std::unique_ptr<TestContext> context;
  std::shared_ptr<AddUserViewController> screen;
  std::shared_ptr<UIViewController> below;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
  std::vector<std::string> strip;
};

TEST_F(AccountLoginTest, AWrongPasswordKeepsTheScreenThenTheRightOneLogsInAndLeaves) {
  // Starts before the first login so that the lines of both attempts are captured.
  LogCapture log;
  open();
  EXPECT_EQ(screen->title(), std::optional<std::string>("用户登陆"));
  EXPECT_TRUE(screen->txtPwd()->isSecureTextEntry());
  type(kName, "wrong-pass");
  logIn();
  // The whole vector is compared, so a second message for the same failure would be noticed too.
  EXPECT_EQ(strip, std::vector<std::string>{"用户名或密码错误，请重新输入"});
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_FALSE(overlayShown());
  EXPECT_FALSE(BBSLoginCenter::loginCenter()->isLogined());
  EXPECT_EQ(Settings::defaultSetting()->username(), kName);
  // Name and password are stored even when the login fails, so the screen can offer them again.
  EXPECT_EQ(Settings::defaultSetting()->password(), std::string("wrong-pass"));

  // Blanks and control characters around the input are dropped.
  strip.clear();
  // Set directly instead of typed, so that the tab and the line ending reach the field as
  // characters.
  screen->txtUser()->setText("  " + kName + "\t");
  screen->txtPwd()->setText(kPassword + "\r\n");
  logIn();
  EXPECT_EQ(strip.back(), "登录成功");
  EXPECT_TRUE(BBSLoginCenter::loginCenter()->isLogined());
  // The message and the end of the login come before the screen has left, so its departure is
  // waited for separately.
  EXPECT_TRUE(waitFor([&] { return navigation->topViewController() == below; }));
  // The stored values equal the bare name and password, so the trimming happens before storing and
  // not just before sending.
  EXPECT_EQ(Settings::defaultSetting()->username(), kName);
  EXPECT_EQ(Settings::defaultSetting()->password(), kPassword);
  // The wrong password is searched for as well, since the failing path may log different lines
  // from the successful one.
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    EXPECT_EQ(line.find("wrong-pass"), std::string::npos) << line;
  }

  // A new start fills the fields from the stored values.
  window.reset();
  navigation.reset();
  screen.reset();
  RunLoop::main().runPending();
  // The screens are released first, so that none from the old start is left using the context
  // while it restarts.
  context->restart();
  BBSLoginCenter::loginCenter();
  // The second interface file is used this time, so the stored values have to reach the fields of
  // that layout too.
  open(AddUserViewController::kInterfaceFileEx);
  EXPECT_EQ(screen->txtUser()->text(), kName);
  EXPECT_EQ(screen->txtPwd()->text(), kPassword);
}

TEST_F(AccountLoginTest, InputTooShortStartsNothingAndShowsNothing) {
  open();
  // The password is the right one, so the one-letter name alone is what stops the login.
  type("h", kPassword);
  tap(screen->loginButton());
  RunLoop::main().runPending();
  EXPECT_TRUE(strip.empty());
  EXPECT_FALSE(overlayShown());
  EXPECT_FALSE(screen->currentUser()->isLogining());
  EXPECT_EQ(navigation->topViewController(), screen);
  // The list is tested for being empty first, because back() on an empty vector is undefined.
  // Requests to other hosts are allowed; the last one just must not have gone to the login host.
  EXPECT_TRUE(site.requests().empty() ||
              site.requests().back().host != "passport.example.com");
}

TEST_F(AccountLoginTest, ConnectButtonsOpenTheWebLoginOrSayTheTypeIsNotSupported) {
  open();
  // The site configures no second microblog service.
  tap(screen->qqwbloginbtn());
  // An unsupported type is answered by a message alone, and the next line checks that no web login
  // was presented.
  EXPECT_EQ(strip, std::vector<std::string>{"暂时不支持此登录！"});
  EXPECT_FALSE(screen->presentedViewController());

  // Each button is paired with the login type it must hand over: 1 for the first and 3 for the
  // second. The type then selects which of the user's app ids and redirect addresses is expected.
  for (auto [button, type] : {std::pair{screen->qqloginbtn(), 1},
                              std::pair{screen->sinaweibologinbtn(), 3}}) {
    tap(button);
    auto web = std::dynamic_pointer_cast<WBQQLoginSignInViewController>(
        screen->presentedViewController());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->loginType(), type);
    std::shared_ptr<BBSUser> user = screen->currentUser();
    EXPECT_EQ(web->appId(), type == 1 ? user->QQAppId() : user->SinaWeiboAppId());
    EXPECT_EQ(web->redirectURI(), type == 1 ? user->QQRedirectURI() : user->SinaWeiboRedirectURI());
    // The web login reports back to the login screen, so the delegate must be this very screen.
    EXPECT_EQ(web->sidelegate(), screen);
    // Closing the web login without a login leaves the login screen open.
    web->backAction(nullptr);
    // The next round reads presentedViewController() again, so the old web login must be gone by
    // then or it would be taken for the new one.
    EXPECT_TRUE(waitFor([&] { return !screen->presentedViewController(); }));
    EXPECT_EQ(navigation->topViewController(), screen);
  }
}

TEST_F(AccountLoginTest, RegistrationOpensTheSitesPageInTheBrowserWithTheDesktopAgent) {
  open();
  tap(screen->regButton());
  auto browser = std::dynamic_pointer_cast<InsideWebViewController>(screen->presentedViewController());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->url(), std::optional<std::string>("http://passport.example.com/register"));
  // This flag belongs to the browser screen, so the address and the desktop agent are checked
  // separately.
  EXPECT_TRUE(browser->mPCUserAgent());
  browser->backAction(nullptr);
  // Dismissal finishes only after further turns of the run loop, hence the wait instead of a
  // direct check.
  EXPECT_TRUE(waitFor([&] { return !screen->presentedViewController(); }));
}

}  // namespace
}  // namespace qimu
