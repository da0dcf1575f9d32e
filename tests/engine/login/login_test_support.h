#pragma once
// Test doubles of the account: a BBSUser whose site hooks answer from a script and can be
// held until the test lets them go, and a cookie maker.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "engine/login/bbs_user.h"
#include "platform/foundation/threading.h"
#include "platform/net/http_cookie.h"

namespace qimu::testing {

inline HttpCookie makeCookie(const std::string& name, const std::string& value,
                             const std::string& domain = ".example.com") {
  Dictionary table{{"Name", Value(name)}, {"Value", Value(value)}, {"Domain", Value(domain)},
                   {"Path", Value("/")}};
  return *HttpCookie::fromProperties(table);
}

// The login hook succeeds with the scripted cookies, or fails with the scripted site message
// and error; the check hook answers `checkAnswer`. With `hold` set, each hook waits for
// release() before answering.
class ScriptedUser : public BBSUser {
 public:
  std::string className() const override { return "BBSUser"; }

  bool loginSucceeds = true;
  std::vector<HttpCookie> loginCookies{makeCookie("_xs", "token")};
  OptString siteMessage;
  std::optional<Error> loginError;
  bool checkAnswer = true;
  std::atomic<bool> hold{false};
  std::atomic<int> loginCalls{0}, checkCalls{0}, logoutCalls{0};
  std::atomic<bool> hookEntered{false};

  void release() { gate_.signal(); }

  bool backgroundLoginHandleWithError(std::optional<Error>* error) override {
    ++loginCalls;
    wait();
    if (loginSucceeds) {
      loginTempCookies()->addSessionCookies(loginCookies);
      return true;
    }
    setLatestErrorMessage(siteMessage);
    if (error) *error = loginError;
    return false;
  }
  bool backgroundLoginCheckHandle() override {
    ++checkCalls;
    wait();
    return checkAnswer;
  }
  void backgroundLogout(const std::optional<std::vector<HttpCookie>>& cookies, const OptString&,
                        const OptString&, const std::optional<Dictionary>&) override {
    ++logoutCalls;
    logoutCookies = cookies;
  }
  std::optional<std::vector<HttpCookie>> logoutCookies;

 private:
  void wait() {
    hookEntered = true;
    if (hold) gate_.wait();
  }
  Semaphore gate_;
};

inline std::shared_ptr<ScriptedUser> scriptedUser(OptString name = std::nullopt,
                                                  OptString password = std::nullopt) {
  auto user = std::make_shared<ScriptedUser>();
  user->initWithUser(std::move(name), std::move(password));
  return user;
}

}  // namespace qimu::testing
