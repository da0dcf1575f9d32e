// The session check, the sub-request list and the replay filter of the account.
#include <gtest/gtest.h>

#include "engine/login/bbs_user.h"
#include "login_test_support.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "platform/net/http_request.h"

namespace qimu::testing {
namespace {

// Tests the account's background session check, its list of sub-requests and the replay's address
// filter. A check runs on its own thread, so a test starts it, runs the main loop until
// isCheckLogining() drops or a report arrives, and only then reads the results. The tests that
// depend on age set a manual clock to kStart and place the login and check times relative to it.
// hold and release() stop a check inside its hook, so that a logout or a new login can overtake
// it.
constexpr double kStart = 1800000000;

// Uses EXPECT, not ASSERT, because ASSERT returns without a value and does not compile in a
// function that returns one.
std::shared_ptr<ScriptedUser> loggedInUser() {
  auto user = scriptedUser();
  EXPECT_TRUE(user->startLoginUser("alice", "secret", nullptr, nullptr, true));
  // The login runs on its own thread: wait for its end, and forget that its hook was entered,
  // so a test waiting for the check's hook does not see the login's.
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return !user->isLogining() && user->logined(); }, 10));
  user->hookEntered = false;
  return user;
}

bool waitForCheckEnd(const std::shared_ptr<ScriptedUser>& user) {
  return RunLoop::main().runUntil([&] { return !user->isCheckLogining(); }, 10);
}

// A check is skipped only while both ages are below an hour: 600 and 60 seconds skip it, and
// either one at 3600 brings it about, so the limit itself already counts as old.
TEST(BBSUserCheckTest, TheOneHourRule) {
  struct Case {
    const char* what;
    double loginAge, checkAge;
    bool checked;
  };
  const Case cases[] = {
      {"login and check fresh", 600, 60, false},
      {"login an hour old, check a minute old", 3600, 60, true},
      {"check an hour old", 1200, 3600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedManualClock clock(kStart);
    auto user = loggedInUser();
    // The ages are set after the login, which stamps both times with the current clock and would
    // overwrite them.
    user->setLoginTime(kStart - c.loginAge);
    user->setLastCheckLoginTime(kStart - c.checkAge);
    LogCapture log;
    user->startbackgroundLoginCheck();
    ASSERT_TRUE(waitForCheckEnd(user));
    EXPECT_EQ(user->checkCalls, c.checked ? 1 : 0);
    // The log line proves that the check was skipped by the rule; a zero count alone could also
    // mean that it was never considered.
    EXPECT_EQ(log.contains("不用校验登陆状态！"), !c.checked);
  }
  // A restored account whose login time is below one second is always checked.
  ScopedManualClock clock(kStart);
  auto user = loggedInUser();
  user->setLoginTime(0.5);
  user->startbackgroundLoginCheck();
  ASSERT_TRUE(waitForCheckEnd(user));
  EXPECT_EQ(user->checkCalls, 1);
}

TEST(BBSUserCheckTest, AFailedCheckLogsOutAndReportsOnTheMainLoop) {
  ScopedManualClock clock(kStart);
  auto user = loggedInUser();
  // A login two hours old makes the check due even though the last check is fresh.
  user->setLoginTime(kStart - 7200);
  user->checkAnswer = false;
  int reports = 0;
  bool onMain = false;
  user->setCheckFinishedBlock([&](const BBSUserPtr&) {
    ++reports;
    onMain = isMainThread();
  });
  // Moves the clock off the login's own stamp, so that kStart + 5 can come only from this check.
  clock.advance(5);
  user->startbackgroundLoginCheck();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return reports == 1; }, 10));
  EXPECT_TRUE(onMain);
  EXPECT_FALSE(user->logined());
  EXPECT_EQ(user->lastCheckLoginTime(), kStart + 5);
  // A failed check keeps the jar.
  EXPECT_EQ(user->cookies()->count(), 1u);
  // A logged-out account is not checked (the check thread clears its flag just after the
  // report is posted).
  ASSERT_TRUE(waitForCheckEnd(user));
  user->startbackgroundLoginCheck();
  EXPECT_FALSE(user->isCheckLogining());
}

TEST(BBSUserCheckTest, ACheckOvertakenByLogoutOrLoginChangesNothing) {
  for (bool byLogin : {false, true}) {
    SCOPED_TRACE(byLogin ? "a new login" : "a logout");
    auto user = loggedInUser();
    // A login time of zero makes the check due at once.
    user->setLoginTime(0);
    user->hold = true;
    int reports = 0;
    user->setCheckFinishedBlock([&](const BBSUserPtr&) { ++reports; });
    user->startbackgroundLoginCheck();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return user->hookEntered.load(); }, 10));
    // No second check while one runs.
    user->startbackgroundLoginCheck();
    if (byLogin) {
      // The overtaken check is set to fail: if its answer still counted, it would end the new
      // session.
      user->checkAnswer = false;
      // Logins pass through the same hook as checks, so the new login would be held as well.
      user->hold = false;
      ASSERT_TRUE(user->startLoginUser("alice", "other", nullptr, nullptr, true));
    } else {
      user->logout();
    }
    user->release();
    ASSERT_TRUE(waitForCheckEnd(user));
    RunLoop::main().runPending();
    EXPECT_EQ(reports, 0);
    // One call shows that the second start above was refused while the first check was held.
    EXPECT_EQ(user->checkCalls, 1);
    EXPECT_EQ(user->logined(), byLogin);
  }
}

TEST(BBSUserCheckTest, ClearingTheSubRequestsCancelsEachOnce) {
  auto transport = std::make_shared<FakeTransport>();
  HttpTransport::setCurrent(transport);
  transport->respond("*", "http://bbs.example.com/hang", FakeResponse::hang());
  auto user = scriptedUser();
  // Clearing an empty list is allowed and leaves it empty.
  user->clearSubTasks();
  EXPECT_EQ(user->subTaskRequestList().count(), 0u);

  std::vector<std::shared_ptr<HttpRequest>> requests;
  int failures = 0;
  for (int i = 0; i < 3; ++i) {
    auto request = HttpRequest::requestWithURL(*URL::parse("http://bbs.example.com/hang"));
    request->setFailedBlock([&](HttpRequest&) { ++failures; });
    request->startAsynchronous();
    user->addSubTask(request);
    // Adding the same request again has no effect: three requests added twice each give a count of
    // 3, not 6.
    user->addSubTask(request);
    requests.push_back(request);
  }
  RunLoop::main().runPending();
  EXPECT_EQ(user->subTaskRequestList().count(), 3u);
  user->removeSubTask(requests[0]);
  // Taken out and put back, the request is in the list once and is cancelled once, so the total is
  // still 3.
  user->addSubTask(requests[0]);
  user->clearSubTasks();
  RunLoop::main().runPending();
  EXPECT_EQ(user->subTaskRequestList().count(), 0u);
  EXPECT_EQ(transport->cancelCount(), 3u);
  // Requests ended by clearing do not call their failed blocks.
  EXPECT_EQ(failures, 0);
  // Unsets the scripted transport, so that later tests do not send their requests to it.
  HttpTransport::setCurrent(nullptr);
}

// The ending of the path decides, without regard to case and with the query left out: "a.PNG" and
// "a.jpeg?x=1" are both refused. A missing address and a path without a file name are allowed.
TEST(BBSUserCheckTest, ReplayFilterRefusesPicturesAndMedia) {
  struct Case {
    OptString url;
    bool allowed;
  };
  const Case cases[] = {
      {std::nullopt, true},
      {"http://bbs.example.com/thread/1.html", true},
      {"http://bbs.example.com/a/", true},
      {"http://img.example.com/a.PNG", false},
      {"http://img.example.com/a.jpeg?x=1", false},
      {"http://v.example.com/clip.mp4", false},
      {"http://v.example.com/player.swf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.value_or("nil"));
    EXPECT_EQ(BBSUser::simulateWebURLRequest(c.url), c.allowed);
  }
}

}  // namespace
}  // namespace qimu::testing
