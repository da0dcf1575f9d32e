// The social web login: the authorisation addresses of each type, which navigations count as
// the code answer, the Referer kept, and the whole round trip against the sample site (the
// platform's page, the redirect with the code, the passport's login cookies), with a wrong
// code and a second answer while the first is fetched.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/settings.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/curl_transport.h"
#include "support/test_context.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/view_controller_by_name.h"
#include "platform/web/web_document.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/sample_site_fixture.h"
#include "sample-site/social_login_endpoints.h"
#include "screens/account/add_user_view_controller.h"
#include "screens/account/wbqq_login_sign_in_view_controller.h"
#include "site/login/bbs_login_center.h"

namespace qimu {
namespace {

// The redirect address carries a query of its own, so a code is added to it with "&code=" and not
// "?code=". Its colons, slashes, question mark and ampersands make it a good test value for the
// escaping.
constexpr char kRedirect[] =
    "http://passport.example.com/connect/callback?connectType=tencent&connectSource=inner&url="
    "http://bbs2.example.com/";

TEST(AccountSocialLoginAddressTest, EachTypeHasItsPageWithTheAddressesEscapedAsValues) {
  TestContext context;
  WBQQLoginSignInViewController screen;
  EXPECT_EQ(screen.loginType(), 1);
  screen.setAppId(std::string("100001"));
  screen.setRedirectURI(std::string(kRedirect));
  // Within another address the redirect must be one single value. Each ":" becomes %3A, "/" %2F,
  // "?" %3F, "=" %3D and "&" %26; left plain, its "&connectSource=inner" would be read as a
  // parameter of the authorise address itself.
  const std::string escaped =
      "http%3A%2F%2Fpassport.example.com%2Fconnect%2Fcallback%3FconnectType%3Dtencent%26"
      "connectSource%3Dinner%26url%3Dhttp%3A%2F%2Fbbs2.example.com%2F";
  EXPECT_EQ(screen.authorizeRequestURL(),
            "https://graph.im.example.com/oauth2.0/authorize?client_id=100001&response_type=code"
            "&redirect_uri=" + escaped);
  // Setting a token moves type 1 to a different address: the app id now goes as oauth_consumer_key
  // and the redirect as oauth_callback. The space in "tok en" checks that the token is escaped as
  // well.
  screen.setOauth_token(std::string("tok en"));
  EXPECT_EQ(screen.authorizeRequestURL(),
            "https://openapi.im.example.com/oauth/qzoneoauth_authorize?oauth_consumer_key=100001"
            "&oauth_token=tok%20en&oauth_callback=" + escaped);
  // Unlike the authorise address, this one holds the redirect unescaped and names client_id and
  // redirect_uri twice. The whole string is compared, so a change in the order or the escaping
  // fails here.
  EXPECT_EQ(screen.refURL(),
            std::string("https://openapi.im.example.com/oauth/show?which=Login&display=pc&client_id="
                        "100001&redirect_uri=") + kRedirect + "&response_type=code&redirect_uri=" +
                kRedirect + "&client_id=100001");
  // The token set above is still there, yet the addresses of types 2 and 3 do not carry it.
  screen.setLoginType(2);
  EXPECT_EQ(screen.authorizeRequestURL(),
            "https://open.t.example.com/cgi-bin/oauth2/authorize?client_id=100001"
            "&response_type=code&redirect_uri=" + escaped);
  screen.setLoginType(3);
  EXPECT_EQ(screen.authorizeRequestURL(),
            "https://api.microblog.example.com/oauth2/authorize?client_id=100001"
            "&response_type=code&with_offical_account=1&redirect_uri=" + escaped);
  EXPECT_EQ(screen.refURL(), std::nullopt);
  // Type 4 has no page: both addresses come back as nullopt and not as an empty string, so a
  // caller can tell that there is nothing to load.
  screen.setLoginType(4);
  EXPECT_EQ(screen.authorizeRequestURL(), std::nullopt);
  EXPECT_EQ(screen.refURL(), std::nullopt);
}

// The platforms are reached over https; a host whose plain http connections go to a site
// standing in for them (the sample site, `qimu --site`) is asked over http, as that site speaks.
TEST(AccountSocialLoginAddressTest, TheSchemeFollowsWhereTheConnectionsGo) {
  TestContext context;
  WBQQLoginSignInViewController screen;
  screen.setAppId(std::string("100001"));
  screen.setRedirectURI(std::string(kRedirect));
  struct Case {
    std::vector<std::string> connectTo;
    int loginType;
    const char* origin;
  } cases[] = {
      {{}, 1, "https://graph.im.example.com/"},
      {{"::127.0.0.1:9"}, 1, "http://graph.im.example.com/"},
      {{"::127.0.0.1:9"}, 3, "http://api.microblog.example.com/"},
      {{"graph.im.example.com:80:127.0.0.1:9"}, 1, "http://graph.im.example.com/"},
      {{"graph.im.example.com:80:127.0.0.1:9"}, 3, "https://api.microblog.example.com/"},
      {{"graph.im.example.com:443:127.0.0.1:9"}, 1, "https://graph.im.example.com/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connectTo.empty() ? std::string("no map") : c.connectTo[0]);
    // One screen serves all the cases, so the scheme has to be worked out from the current map at
    // each call; an address kept from an earlier case would fail the next one.
    setConnectToEntries(c.connectTo);
    screen.setLoginType(c.loginType);
    const auto address = screen.authorizeRequestURL();
    ASSERT_TRUE(address);
    // With position 0, rfind can match at the very start alone, which makes this a test for a
    // prefix.
    EXPECT_EQ(address->rfind(c.origin, 0), 0u) << *address;
  }
  // The configured scheme goes for every host.
  setConnectToEntries({"::127.0.0.1:9"});
  // The map just set would give http, as in the second case above, so https here shows that the
  // variable wins over it. The variable and the map both outlive this test's screen, hence the two
  // resets at the end.
  setenv("QIMU_SOCIAL_SCHEME", "https", 1);
  screen.setLoginType(1);
  const std::string configured = screen.authorizeRequestURL().value_or("");
  EXPECT_EQ(configured.rfind("https://graph.im.example.com/", 0), 0u) << configured;
  unsetenv("QIMU_SOCIAL_SCHEME");
  setConnectToEntries({});
}

TEST(AccountSocialLoginAddressTest, OnlyTheRedirectAddressWithACodeIsTheAnswer) {
  TestContext context;
  WBQQLoginSignInViewController screen;
  screen.setRedirectURI(std::string(kRedirect));
  const std::string redirect = kRedirect;
  struct Case {
    std::string address;
    bool caught;
  };
  // An answer must begin with the full redirect address, its query included, and bring a code of
  // at least two characters: "AB" counts, "A" and the empty code do not. A redirect that merely
  // stands inside another address is refused, and so is the bare callback path without the
  // redirect's own query.
  const Case cases[] = {
      {redirect + "&code=AB", true},
      {redirect + "&code=A1B2C3&state=x", true},
      {redirect + "&code=", false},
      {redirect + "&code=A", false},
      {redirect + "&error=access_denied", false},
      {"https://graph.im.example.com/oauth2.0/authorize?code=ABCDEF", false},
      {"http://evil.example.org/?next=" + redirect + "&code=AB", false},
      {"http://passport.example.com/connect/callback?code=ABCD", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(screen.isCodeAnswer(c.address), c.caught);
  }
}

class AccountSocialLoginTest : public sample::SampleSiteTest {
 protected:
  // The order matters: the site has to be up before the context is made, because the context's
  // connections are mapped with the site's connectToSpec().
  void SetUp() override {
    SampleSiteTest::SetUp();
    sample::installMemberEndpoints(site);
    // The sample site plays the platforms on plain loopback, as it does for `qimu`: the pages
    // are asked over http because the connect-to map sends their hosts to it.
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
    BBSLoginCenter::loginCenter();
    alerts = std::make_shared<ScriptedAlertResponder>(0);
    scopedAlerts = std::make_unique<ScopedAlertResponder>(alerts);
  }
  // The screens go first, then the work they left on the main loop is run while the alert
  // responder and the context still exist. The site stops last, after everything that could still
  // ask it for something.
  void TearDown() override {
    window.reset();
    navigation.reset();
    login.reset();
    RunLoop::main().runPending();
    scopedAlerts.reset();
    context.reset();
    SampleSiteTest::TearDown();
  }
  // Answers are handled on the main loop, so a test has to keep that loop running while it waits.
  // The result is false when the limit of 10 passes first, which is why callers assert on it.
  bool waitFor(const std::function<bool()>& condition) {
    return RunLoop::main().runUntil(condition, 10);
  }
  // The login screen pushed over a first screen, and its web login of the instant-messenger
  // platform (or of the microblog, `sina`) open on the platform's page.
  std::shared_ptr<WBQQLoginSignInViewController> openWebLogin(bool sina = false) {
    login = std::dynamic_pointer_cast<AddUserViewController>(
        viewControllerNamed("AddUserViewController", AddUserViewController::kInterfaceFile));
    below = std::make_shared<UIViewController>();
    navigation = std::make_shared<UINavigationController>(below);
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(login, false);
    RunLoop::main().runPending();
    if (sina) {
      login->sinaBtnAction(nullptr);
    } else {
      login->qqBtnAction(nullptr);
    }
    // The cast gives null if the button presented nothing or some other screen; callers check for
    // that before they use the result.
    auto web = std::dynamic_pointer_cast<WBQQLoginSignInViewController>(
        login->presentedViewController());
    if (!web) return nullptr;
    // This title is the sign that the platform's page is there. Without the wait, authorize()
    // could look for its link in a document that has not loaded yet.
    EXPECT_TRUE(waitFor([&] { return web->title() == std::optional<std::string>("授权登录"); }));
    return web;
  }
  // The user taps the platform page's authorise link.
  void authorize(WBQQLoginSignInViewController& web) {
    // The link is taken from the loaded page and clicked in the web view, so the redirect with the
    // code passes through the screen's navigation check just as a person's tap would. An ASSERT
    // that fails here leaves this helper only, not the test that called it.
    const auto links = web.webView()->document()->valuesForXPath("//a[@id='authorize']/@href");
    ASSERT_EQ(links.size(), 1u);
    web.webView()->clickLink(links[0]);
  }
  // Only the path is compared, so tests check the host themselves. The site's record keeps growing
  // during a test: a page opened and then refreshed counts as two requests.
  std::vector<sample::RecordedRequest> requestsTo(const std::string& path) {
    std::vector<sample::RecordedRequest> found;
    for (const auto& r : site.requests()) {
      if (r.path == path) found.push_back(r);
    }
    return found;
  }

  std::unique_ptr<TestContext> context;
  std::shared_ptr<ScriptedAlertResponder> alerts;
  std::unique_ptr<ScopedAlertResponder> scopedAlerts;
  std::shared_ptr<AddUserViewController> login;
  // The screen under the login. When it is on top of the navigation again, the login screen has
  // closed.
  std::shared_ptr<UIViewController> below;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
};

TEST_F(AccountSocialLoginTest, TheRoundTripLogsInAndClosesBothScreens) {
  auto web = openWebLogin();
  ASSERT_TRUE(web);
  auto pages = requestsTo("/oauth2.0/authorize");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].host, "graph.im.example.com");
  EXPECT_EQ(pages[0].param("redirect_uri"), login->currentUser()->QQRedirectURI());
  EXPECT_EQ(pages[0].param("client_id"), login->currentUser()->QQAppId());
  // The platform's page is asked for with the user agent of a desktop browser.
  EXPECT_NE(pages[0].header("User-Agent").find("Macintosh"), std::string::npos)
      << pages[0].header("User-Agent");

  authorize(*web);
  ASSERT_TRUE(waitFor([&] { return BBSLoginCenter::loginCenter()->isLogined(); }));
  // The screen stops the web view from loading the redirect and fetches that address itself, so
  // exactly one callback request must arrive.
  auto callbacks = requestsTo("/connect/callback");
  ASSERT_EQ(callbacks.size(), 1u);
  EXPECT_EQ(callbacks[0].host, "passport.example.com");
  // The Referer sent is the oauth/show address that refURL() builds, not the authorise page that
  // was really open. It starts with http because the connect-to map leads its host to the sample
  // site.
  EXPECT_EQ(callbacks[0].header("Referer").rfind("http://openapi.im.example.com/oauth/show?", 0), 0u);
  EXPECT_EQ(callbacks[0].header("Accept-Encoding"), "sdch");
  // The login state changes before the screens have closed, so the closing needs a wait of its
  // own.
  EXPECT_TRUE(waitFor([&] { return navigation->topViewController() == below; }));
  EXPECT_FALSE(login->presentedViewController());
  EXPECT_EQ(login->currentUser()->name(), std::string(sample::kSocialMemberName));
  EXPECT_TRUE(alerts->askedTitles().empty());
}

TEST_F(AccountSocialLoginTest, TheMicroblogsRoundTripLogsInToo) {
  auto web = openWebLogin(/*sina=*/true);
  ASSERT_TRUE(web);
  // The microblog's path is /oauth2/authorize, while the messenger's is /oauth2.0/authorize, so
  // this count cannot pick up the other platform's page.
  auto pages = requestsTo("/oauth2/authorize");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].host, "api.microblog.example.com");
  EXPECT_EQ(pages[0].param("redirect_uri"), login->currentUser()->SinaWeiboRedirectURI());

  authorize(*web);
  ASSERT_TRUE(waitFor([&] { return BBSLoginCenter::loginCenter()->isLogined(); }));
  EXPECT_TRUE(waitFor([&] { return navigation->topViewController() == below; }));
  EXPECT_EQ(login->currentUser()->name(), std::string(sample::kSocialMemberName));
  EXPECT_TRUE(alerts->askedTitles().empty());
}

TEST_F(AccountSocialLoginTest, AWrongCodeSaysWhyAndKeepsTheScreenForAnotherTry) {
  auto web = openWebLogin();
  ASSERT_TRUE(web);
  // The code is long enough to count as an answer, so the fetch really starts; it is the site that
  // turns it down, having never issued this code.
  web->webView()->clickLink(std::string(kRedirect) + "&code=notissued");
  ASSERT_TRUE(waitFor([&] { return !alerts->askedTitles().empty(); }));
  EXPECT_EQ(alerts->askedTitles(), std::vector<std::string>{"错误"});
  const auto shown = UIAlertView::shownAlerts();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().message, std::optional<std::string>("获取用户信息失败"));
  EXPECT_EQ(shown.back().buttonTitles, std::vector<std::string>{"确认"});
  EXPECT_FALSE(BBSLoginCenter::loginCenter()->isLogined());
  // After a failure the web login stays presented, the refresh button can be seen and no request
  // is left over, so the next answer starts from a clean state.
  EXPECT_EQ(login->presentedViewController(), web);
  EXPECT_FALSE(web->refreshBtn()->isHidden());
  EXPECT_FALSE(web->loginRequest());

  // The page again, and this time the code the platform gave.
  web->refresh(nullptr);
  // The first opening is already in the record, so the refreshed page makes two. The site records
  // a request before the page has loaded, hence the second wait, for loading to end, before the
  // link is looked up.
  ASSERT_TRUE(waitFor([&] { return requestsTo("/oauth2.0/authorize").size() == 2; }));
  ASSERT_TRUE(waitFor([&] { return !web->webView()->isLoading(); }));
  authorize(*web);
  EXPECT_TRUE(waitFor([&] { return BBSLoginCenter::loginCenter()->isLogined(); }));
}

TEST_F(AccountSocialLoginTest, ASecondAnswerCancelsTheFirstFetchAndShortAddressesKeepTheReferer) {
  auto web = openWebLogin();
  ASSERT_TRUE(web);
  const auto referer = web->webLastRequestURLString();
  ASSERT_TRUE(referer);
  EXPECT_EQ(referer->rfind("http://graph.im.example.com/oauth2.0/authorize?", 0), 0u);
  NSMutableURLRequest blank(*URL::parse("about:blank"));
  EXPECT_TRUE(web->webView(*web->webView(), blank, UIWebViewNavigationType::Other));
  NSMutableURLRequest shortOne(*URL::parse("http://a.b/c"));
  EXPECT_TRUE(web->webView(*web->webView(), shortOne, UIWebViewNavigationType::Other));
  EXPECT_EQ(web->webLastRequestURLString(), referer);

  // The site holds its answer to the first code until the second is given (else, on a busy
  // machine, the first fetch may be over before the second answer comes).
  std::promise<void> answerFirst;
  // A shared future can be copied into the observer, which std::function requires, and can be
  // waited on more than once.
  std::shared_future<void> firstAnswered = answerFirst.get_future().share();
  site.setRequestObserver([firstAnswered](const sample::RecordedRequest& request) {
    if (request.query.find("code=first") != std::string::npos) firstAnswered.wait();
  });
  // The promise is set in this destructor and nowhere else, so the first answer is held until the
  // test's scope ends. That also covers an ASSERT that returns early; otherwise the site would
  // wait on the held request for good. The guard is declared after the promise, so it is destroyed
  // first and its reference is still valid.
  struct Release {
    std::promise<void>& promise;
    ~Release() { promise.set_value(); }
  } releaseAtTheLatest{answerFirst};

  NSMutableURLRequest first(*URL::parse(std::string(kRedirect) + "&code=first"));
  // False keeps the web view from following the redirect; the screen starts its own fetch instead,
  // which loginRequest() then holds.
  EXPECT_FALSE(web->webView(*web->webView(), first, UIWebViewNavigationType::Other));
  auto firstFetch = web->loginRequest();
  ASSERT_TRUE(firstFetch);
  EXPECT_FALSE(web->needHide());
  NSMutableURLRequest second(*URL::parse(std::string(kRedirect) + "&code=second"));
  EXPECT_FALSE(web->webView(*web->webView(), second, UIWebViewNavigationType::Other));
  // The second answer cancels the fetch in progress and puts a new one in its place, so two logins
  // never compete.
  EXPECT_TRUE(firstFetch->isCancelled());
  EXPECT_NE(web->loginRequest(), firstFetch);
  ASSERT_TRUE(waitFor([&] { return !alerts->askedTitles().empty(); }));
  // The second code is refused too and raises this one alert. A cancelled fetch that still
  // reported its end would make it two.
  EXPECT_EQ(alerts->askedTitles().size(), 1u) << "only the second answer is reported";
}

}  // namespace
}  // namespace qimu
