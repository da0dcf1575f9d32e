// End to end against the sample site: log in, restart, check the session, check in, join a
// union, follow a thread, answer a captcha and log out, all through the login centre.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "code_panel_typist.h"
#include "engine/app/settings.h"
#include "engine/login/bbs_simulate.h"
#include "engine/net/kw_mutable_url_request.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/net/http_transport.h"
#include "support/test_context.h"
#include "support/wait_on_main_loop.h"
#include "sample-site/hosts.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/sample_site_fixture.h"
#include "site/login/bbs_login_center.h"
#include "site/model/kiv_union_bbs_topic.h"
#include "social_login_round.h"

namespace qimu {
namespace {

const std::string kName(sample::kSampleMemberName);
const std::string kPassword(sample::kSampleMemberPassword);

class MemberEndToEndTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    sample::installMemberEndpoints(site);
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
    watchStrip();
  }
  void TearDown() override {
    if (driver) driver->invalidate();
    RunLoop::main().runPending();
    context.reset();
    SampleSiteTest::TearDown();
  }
  void watchStrip() {
    NotificationCenter::defaultCenter().addObserver(
        kStatusBarMessageNotification, nullptr,
        [this](const Notification& n) { strip.push_back(n.object.stringValue()); });
  }
  // What a new process sees: the stored defaults, no login centre yet, no shared cookies.
  void restart() {
    context->restart();
    watchStrip();
  }
  kivBBSUserPtr account() { return BBSLoginCenter::loginCenter()->currentSiteUser(); }

  // Logs in on the login thread and waits for the completion and the follow-up requests.
  OptString logIn(const std::string& password) {
    kivBBSUserPtr user = account();
    bool finished = false;
    OptString message;
    Error error;
    EXPECT_TRUE(user->startLoginUser(kName, password, &error,
                                     [&](const BBSUserPtr&, const OptString& m,
                                         const std::optional<Error>&) {
                                       finished = true;
                                       message = m;
                                     }));
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return finished && !user->isLogining(); }, 20));
    RunLoop::main().runPending();
    return message;
  }

  std::unique_ptr<TestContext> context;
  std::vector<std::string> strip;
  std::shared_ptr<Timer> driver;
};

TEST_F(MemberEndToEndTest, AWrongPasswordShowsTheSitesMessage) {
  OptString message = logIn("not-it");
  EXPECT_FALSE(BBSLoginCenter::loginCenter()->isLogined());
  EXPECT_EQ(message, "用户名或密码错误，请重新输入");
}

// A member who logged in through a social platform, logged out and logged in with a password is
// a password member: once that session ends, the synchronous login (the new-topic composer's)
// logs the member in again with the stored name and password.
TEST_F(MemberEndToEndTest, APasswordLoginAfterASocialOneCanBeRunAgainSynchronously) {
  testing::logInThroughSocialPlatform();
  EXPECT_EQ(account()->userType(), 1);
  BBSLoginCenter::loginCenter()->logOut();
  Settings::defaultSetting()->setUsername(kName);
  Settings::defaultSetting()->setPassword(kPassword);
  EXPECT_FALSE(logIn(kPassword));
  ASSERT_TRUE(BBSLoginCenter::loginCenter()->isLogined());
  EXPECT_EQ(account()->userType(), 0);
  BBSLoginCenter::loginCenter()->logOut();
  EXPECT_TRUE(BBSLoginCenter::loginCenter()->synRunLogin());
  EXPECT_EQ(account()->name(), kName);
}

TEST_F(MemberEndToEndTest, LoginRestartCheckInUnionsAndLogout) {
  EXPECT_FALSE(logIn(kPassword));
  std::shared_ptr<BBSLoginCenter> center = BBSLoginCenter::loginCenter();
  ASSERT_TRUE(center->isLogined());
  kivBBSUserPtr user = account();
  EXPECT_EQ(user->getUserInfoObjectForKey("uid").stringValue(), sample::kSampleMemberId);
  EXPECT_EQ(user->punchState(), kPunchStateOpen);
  EXPECT_TRUE(user->isAddedUnionId(std::string("301")));
  EXPECT_EQ(Settings::defaultSetting()->username(), kName);
  ASSERT_TRUE(Settings::defaultSetting()->requestUseCustomCookies());

  // A restart restores the account from the store, and the site still knows the session.
  restart();
  center = BBSLoginCenter::loginCenter();
  user = account();
  ASSERT_TRUE(center->isLogined());
  EXPECT_EQ(user->userid(), sample::kSampleMemberId);
  EXPECT_TRUE(user->isAddedUnionId(std::string("301")));
  user->setLoginTime(user->loginTime() - 7200);
  double before = user->lastCheckLoginTime();
  center->backGroundRunLogin();
  ASSERT_TRUE(RunLoop::main().runUntil(
      [&] { return !center->isLoginCheck() && user->lastCheckLoginTime() != before; }, 20));
  RunLoop::main().runPending();
  EXPECT_TRUE(center->isLogined());
  EXPECT_EQ(user->punchState(), kPunchStateOpen);

  // Check in: once a day.
  int calls = 0;
  bool checkedIn = false;
  auto checkIn = [&](const kivBBSUserPtr&, int, bool ok, const std::optional<Error>&) {
    ++calls;
    checkedIn = ok;
  };
  user->setUserPunchCallBack(checkIn);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return calls == 1; }, 20));
  EXPECT_TRUE(checkedIn);
  EXPECT_EQ(user->punchState(), kPunchStateDone);
  EXPECT_EQ(strip, std::vector<std::string>{"打卡成功"});
  user->setUserPunchCallBack(checkIn);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return calls == 2; }, 20));
  EXPECT_FALSE(checkedIn);

  // Join a union; the site's own list then shows it too.
  bool joined = false;
  bool answered = false;
  user->JoinUnionOption(true, BBSTopic::initWithValueIndex<kivUnionBBSTopic>("摄影联盟", "302"),
                        [&](const kivBBSUserPtr&, int, bool ok, const std::optional<Error>&) {
                          answered = true;
                          joined = ok;
                        });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return answered; }, 20));
  EXPECT_TRUE(joined);
  EXPECT_TRUE(user->isAddedUnionId(std::string("302")));
  answered = false;
  user->backgroundGetUnionList(false, [&](const kivBBSUserPtr&, int, bool ok,
                                          const std::optional<Error>&) { answered = ok; });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return answered; }, 20));
  ASSERT_EQ(user->userUnions().size(), 2u);
  EXPECT_EQ(user->userUnions()[1]->name, "摄影联盟");

  // Follow a thread through the centre (its outcome goes nowhere); the site saw the session.
  center->FocusOption(true, std::string("1001"), std::string("http://bbs.example.com/1001.html"));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return user->subTaskRequestList().count() == 0; }, 20));

  // Log out: the stored account is logged out too.
  center->logOut();
  EXPECT_FALSE(center->isLogined());
  EXPECT_FALSE(Settings::defaultSetting()->requestUseCustomCookies());
  restart();
  EXPECT_FALSE(BBSLoginCenter::loginCenter()->isLogined());
  EXPECT_EQ(account()->name(), kName);
  EXPECT_TRUE(account()->isAddedUnionId(std::string("302")));
}

TEST_F(MemberEndToEndTest, TheCaptchaCodeIsCheckedByTheSite) {
  EXPECT_FALSE(logIn(kPassword));
  kivBBSUserPtr user = account();
  auto typed = std::make_shared<int>(0);
  // First a wrong code, then the right one once the panel has fetched a new image.
  driver = Timer::scheduled(0.01, true, [user, typed](Timer&) {
    testing::typeWrongThenRightCode(user->topView(), *typed);
  });
  bool cancelled = false;
  OptString code = BBSLoginCenter::loginCenter()->CheckValideCode(
      &cancelled, std::string("f1"), std::string("http://bbs.example.com/1001.html"),
      std::nullopt);
  EXPECT_EQ(code, sample::kSampleCaptchaCode);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(user->checkResultVCString(), std::string(sample::kSampleCaptchaAnswerPrefix) + "f1");
  EXPECT_EQ(*typed, 2);
}

TEST_F(MemberEndToEndTest, TheReplayBringsThePagesCookiesAndALogoutCancelsIt) {
  EXPECT_FALSE(logIn(kPassword));
  std::shared_ptr<BBSLoginCenter> center = BBSLoginCenter::loginCenter();
  kivBBSUserPtr user = account();
  ASSERT_TRUE(center->isLogined());
  site.clearRequests();

  // The member home, loaded as a browser loads it: the page's cookie and its frame's join
  // the session's jar; the avatar is never fetched.
  user->simulateWebURL(std::string("http://my.example.com/session.html"), user->requestCookies());
  ASSERT_TRUE(RunLoop::main().runUntil(
      [&] {
        return user->cookies()->isContainCookieName(std::string("_mh")) &&
               user->cookies()->isContainCookieName(std::string("_ps"));
      },
      20));
  EXPECT_TRUE(user->cookies()->isContainCookieName(std::string("_xs")));
  std::vector<sample::RecordedRequest> home, frame, avatar;
  for (const auto& r : site.requests()) {
    if (r.path == "/session.html") home.push_back(r);
    if (r.path == "/session-frame.html") frame.push_back(r);
    if (r.path.starts_with("/avatar/")) avatar.push_back(r);
  }
  ASSERT_EQ(home.size(), 1u);
  EXPECT_TRUE(home[0].cookie("_xs"));
  EXPECT_EQ(home[0].header("User-Agent"), KWMutableURLRequest::PCUserAgent());
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_TRUE(frame[0].cookie("_mh"));
  EXPECT_EQ(frame[0].header("User-Agent"), KWMutableURLRequest::PCUserAgent());
  EXPECT_TRUE(avatar.empty());

  // A replay still loading when the member logs out gives nothing back, ever. The site holds
  // its answer until the test lets it go, after the logout.
  auto letGo = std::make_shared<std::promise<void>>();
  std::shared_future<void> answerLetGo = letGo->get_future().share();
  site.route("GET", std::string(sample::hosts::kMember), "/late.html", [answerLetGo](const auto&) {
    answerLetGo.wait_for(std::chrono::seconds(20));
    sample::Response r;
    r.contentType = "text/html; charset=UTF-8";
    r.body = "<html></html>";
    r.headers.emplace_back("Set-Cookie", "_late=1; Domain=.example.com; Path=/");
    return r;
  });
  user->simulateWebURL(std::string("http://my.example.com/late.html"), user->requestCookies());
  ASSERT_TRUE(RunLoop::main().runUntil(
      [&] {
        for (const auto& r : site.requests()) {
          if (r.path == "/late.html") return true;
        }
        return false;
      },
      20));
  center->logOut();
  EXPECT_FALSE(BBSSimulate::shareSimuate()->web()->isLoading());
  letGo->set_value();
  // A request made after the late answer was let go, to the same site, is answered: by then
  // the late answer has come too, had anything still waited for it.
  auto after = HttpRequest::requestWithURL(*URL::parse("http://my.example.com/session.html"));
  after->startAsynchronous();
  ASSERT_TRUE(waitOnMainLoop([&] { return after->isFinished(); })) << "the site did not answer";
  ASSERT_TRUE(waitForQueuedMainWork());
  EXPECT_FALSE(user->cookies()->isContainCookieName(std::string("_late")));
  for (const HttpCookie& c :
       HttpCookieStorage::sharedStorage().cookiesForURL(*URL::parse("http://my.example.com/"))) {
    EXPECT_NE(c.name(), "_late");
  }
}

}  // namespace
}  // namespace qimu
