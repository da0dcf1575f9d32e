#pragma once
// A fake site for the site account's unit tests: answers by method, host and path (the
// query, which carries time values, plays no part) and records what it was sent.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/app/settings.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "support/fake_transport.h"
#include "platform/net/http_cookie_storage.h"
#include "site/login/bbs_login_center.h"
#include "site/login/kiv_bbs_user.h"

namespace qimu::testing {

using SiteAnswer = std::function<FakeResponse(const TransportRequest&)>;

inline FakeResponse answerWith(std::string body, int status = 200,
                               std::string contentType = "text/html") {
  return FakeResponse::text(std::move(body), status, std::move(contentType));
}

// The passport's member page, in ASCII (valid GBK).
inline std::string memberPage(const std::string& uid, const std::string& name) {
  return "<html><body><div class=\"user-info\" id=\"hi_user_info\" uid=\"" + uid +
         "\"><div class=\"username\"> " + name + " </div></div></body></html>";
}

class KivUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpTransport::setCurrent(transport);
    transport->setHandler([this](const TransportRequest& r) -> std::optional<FakeResponse> {
      auto found = answers.find(r.method + " " + r.url.host() + r.url.path());
      if (found == answers.end()) return std::nullopt;
      return found->second(r);
    });
    NotificationCenter::defaultCenter().addObserver(
        kStatusBarMessageNotification, nullptr,
        [this](const Notification& n) { strip.push_back(n.object.stringValue()); });
    user = kivBBSUser::create();
  }
  void TearDown() override { RunLoop::main().runPending(); }

  void answer(const std::string& methodHostPath, SiteAnswer fn) { answers[methodHostPath] = fn; }
  void answer(const std::string& methodHostPath, FakeResponse response) {
    answers[methodHostPath] = [response](const TransportRequest&) { return response; };
  }
  // Answers the passport login for alice with a session cookie, and check-in and union
  // endpoints with nothing of interest.
  void answerLogin() {
    FakeResponse page = answerWith(memberPage("10086", "alice"), 200, "text/html; charset=GBK");
    page.headers = {{"Set-Cookie", "_xs=s1; Domain=.example.com; Path=/"},
                    {"Set-Cookie", "_mu=10086|alice; Domain=.example.com; Path=/"}};
    answer("POST passport.example.com/", page);
  }
  void logIn() {
    answerLogin();
    ASSERT_TRUE(user->startLoginUser("alice", "secret", nullptr, nullptr, true));
    RunLoop::main().runPending();
    ASSERT_TRUE(user->logined());
  }
  std::vector<TransportRequest> sentTo(const std::string& path) const {
    std::vector<TransportRequest> out;
    for (const auto& r : transport->requests()) {
      if (r.url.path() == path) out.push_back(r);
    }
    return out;
  }

  ScopedTestHome home;
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  std::map<std::string, SiteAnswer> answers;
  std::vector<std::string> strip;
  kivBBSUserPtr user;
};

}  // namespace qimu::testing
