// The account: starting a login, the login handler's outcome, logout and the archive.
#include "engine/login/bbs_user.h"

#include <gtest/gtest.h>

#include "login_test_support.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/run_loop.h"

namespace qimu::testing {
namespace {

// Takes a scripted account through login, refusal, logout and archiving; fields such as
// loginSucceeds, siteMessage and loginError set the site's answer. With true as its last argument
// startLoginUser returns once the login has ended; without it the login runs on a thread. Either
// way the callbacks wait for the main loop, so a test runs it before reading a LoginOutcome. The
// block made by record() writes into that record by reference, so it must outlive the login.
struct LoginOutcome {
  int calls = 0;
  bool onMain = false;
  OptString message;
  std::optional<Error> error;
};

// The thread is asked for inside the block, the only place where it can be known. Message and
// error hold the last answer while the count adds up, so a completion that came twice shows as 2.
BBSUser::LoginFinishedBlock record(LoginOutcome& outcome) {
  return [&outcome](const BBSUserPtr&, const OptString& message, const std::optional<Error>& e) {
    ++outcome.calls;
    outcome.onMain = isMainThread();
    outcome.message = message;
    outcome.error = e;
  };
}

// A name or password below two characters, or a missing one, is refused before the account is
// touched: the old name stays and the login hook is not entered.
TEST(BBSUserTest, BadCredentialsAreRefusedWithoutChange) {
  struct Case {
    const char* what;
    OptString name, password;
  };
  const Case cases[] = {
      {"one-character name", "a", "secret"},
      {"one-character password", "alice", "x"},
      {"no name", std::nullopt, "secret"},
      {"no password", "alice", std::nullopt},
      {"empty name", "", "secret"},
      {"one Chinese character as name", "张", "secret"},
      {"one Chinese character as password", "alice", "密"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto user = scriptedUser("keep", "kept");
    Error error;
    EXPECT_FALSE(user->startLoginUser(c.name, c.password, &error, nullptr, true));
    EXPECT_EQ(error.domain, "BBSUserError");
    EXPECT_EQ(error.code, kBBSUserErrorBadInput);
    // The same call without an error to fill in: the pointer is optional and the refusal is the
    // same.
    EXPECT_FALSE(user->startLoginUser(c.name, c.password, nullptr, nullptr, true));
    EXPECT_EQ(user->name(), "keep");
    EXPECT_EQ(user->loginCalls, 0);
  }
}

// The limit is two UTF-16 units. "张" has three bytes but one unit and is too short, while "😀" is
// one visible sign but two units and passes.
TEST(BBSUserTest, CredentialsAreCountedInCharactersNotBytes) {
  struct Case {
    OptString name, password;
    bool usable;
  } const cases[] = {
      {"张三", "密码", true},  // two characters each, six bytes
      {"张", "密码", false},   // one character, three bytes
      {"张三", "密", false},
      {"😀", "secret", true},  // one emoji is two UTF-16 units, as the phone counted it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.name + " / " + *c.password);
    auto user = scriptedUser(c.name, c.password);
    EXPECT_EQ(user->canLogin(), c.usable);
    // The account is logged out, so whether it needs a login depends only on whether its
    // credentials are usable.
    EXPECT_EQ(user->needLogin(), c.usable);
  }
}

TEST(BBSUserTest, SynchronousLoginMergesCookiesAndReportsOnTheMainLoop) {
  ScopedManualClock clock(1800000000);
  auto user = scriptedUser();
  LoginOutcome outcome;
  int successes = 0;
  user->setSucessBlock([&](const BBSUserPtr&) { ++successes; });
  ASSERT_TRUE(user->startLoginUser("alice", "secret", nullptr, record(outcome), true));

  EXPECT_TRUE(user->logined());
  EXPECT_FALSE(user->isLogining());
  EXPECT_EQ(user->name(), "alice");
  EXPECT_EQ(user->cookies()->count(), 1u);
  // Cookies are gathered in a temporary jar during the login and moved to the session's jar at its
  // end; the temporary jar and dictionary are emptied for the next attempt.
  EXPECT_EQ(user->loginTempCookies()->count(), 0u);
  EXPECT_FALSE(user->loginTempDictionary());
  EXPECT_EQ(user->loginTime(), 1800000000);
  // A login counts as a check, so both times get the same stamp and no check is due right
  // afterwards.
  EXPECT_EQ(user->lastCheckLoginTime(), 1800000000);
  ASSERT_TRUE(user->requestCookies());
  // The token handed out for requests is the cookie just merged from the login.
  EXPECT_EQ(user->requestCookies()->front().value(), "token");
  // The completion and the success callback wait for the main loop.
  EXPECT_EQ(outcome.calls, 0);
  RunLoop::main().runPending();
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_TRUE(outcome.onMain);
  EXPECT_FALSE(outcome.message);
  EXPECT_EQ(successes, 1);

  // The same pair again is refused and leaves the session alone; another password logs in.
  Error error;
  EXPECT_FALSE(user->startLoginUser("alice", "secret", &error, nullptr, true));
  EXPECT_EQ(error.code, kBBSUserErrorAlreadyLogined);
  EXPECT_EQ(user->loginCalls, 1);
  // Only the same name and password are refused while logged in; a changed password starts a real
  // login.
  EXPECT_TRUE(user->startLoginUser("alice", "secret2", &error, nullptr, true));
  EXPECT_EQ(user->loginCalls, 2);
  // The success block refers to a local counter, so it has to run before the test returns.
  RunLoop::main().runPending();
}

TEST(BBSUserTest, EachFailedAttemptReportsItsOwnMessage) {
  ScopedManualClock clock(1800000000);
  auto user = scriptedUser();
  user->loginSucceeds = false;
  user->siteMessage = "用户名或密码错误";
  LoginOutcome first;
  ASSERT_TRUE(user->startLoginUser("alice", "wrong1", nullptr, record(first), true));
  RunLoop::main().runPending();
  EXPECT_EQ(first.message, "用户名或密码错误");
  EXPECT_FALSE(user->logined());
  // The time is stamped for a failed attempt as well, so a set login time does not mean that the
  // account is logged in.
  EXPECT_EQ(user->loginTime(), 1800000000);

  // A transfer failure: its own error text, never the earlier site message.
  clock.advance(10);
  // With no site message left, the completion has to fall back on the text of the error.
  user->siteMessage.reset();
  user->loginError = BBSUser::makeError(kBBSUserErrorTransfer, OptString("登录请求失败：超时"));
  LoginOutcome second;
  ASSERT_TRUE(user->startLoginUser("alice", "wrong2", nullptr, record(second), true));
  RunLoop::main().runPending();
  EXPECT_EQ(second.message, "登录请求失败：超时");
  ASSERT_TRUE(second.error);
  EXPECT_EQ(second.error->code, kBBSUserErrorTransfer);
  EXPECT_EQ(user->lastCheckLoginTime(), 1800000010);
}

TEST(BBSUserTest, ASecondStartWhileOneRunsIsRefused) {
  auto user = scriptedUser();
  // Keeps the first login inside its hook, so that it is certain to be running when the second
  // start comes.
  user->hold = true;
  LoginOutcome first, second;
  ASSERT_TRUE(user->startLoginUser("alice", "secret", nullptr, record(first)));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return user->hookEntered.load(); }, 10));
  Error error;
  EXPECT_FALSE(user->startLoginUser("bob", "secret", &error, record(second)));
  EXPECT_EQ(error.code, kBBSUserErrorLoginRunning);
  // The refusal comes before the new name is stored; otherwise the running login would end under
  // the wrong account.
  EXPECT_EQ(user->name(), "alice");
  user->release();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return first.calls == 1; }, 10));
  // The completion can run before the login thread clears its flag, so this is waited for
  // separately.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !user->isLogining(); }, 10));
  RunLoop::main().runPending();
  // A refused start answers by its return value and error; its completion is dropped.
  EXPECT_EQ(second.calls, 0);
  EXPECT_EQ(user->loginCalls, 1);
}

TEST(BBSUserTest, ConnectLoginAccountsDoNotLogInSynchronously) {
  auto user = scriptedUser();
  user->setUserType(3);
  Error error;
  EXPECT_FALSE(user->synStartLoginUser("alice", "secret", &error, nullptr));
  // This refusal leaves the error as it was, so the caller has nothing but the return value to go
  // by.
  EXPECT_TRUE(error.domain.empty());
  EXPECT_EQ(user->loginCalls, 0);
}

// Logging out clears the session (times, user id, cookies) but keeps the name, password and member
// data for the next login.
TEST(BBSUserTest, LogoutEndsTheSessionAndKeepsTheCredentials) {
  auto user = scriptedUser();
  ASSERT_TRUE(user->startLoginUser("alice", "secret", nullptr, nullptr, true));
  user->setUserid("42");
  user->setUserInfoKey("uid", Value("42"));
  int logouts = 0;
  user->setLogoutBlock([&](const BBSUserPtr&) { ++logouts; });
  user->logout();
  EXPECT_FALSE(user->logined());
  EXPECT_EQ(user->loginTime(), 0);
  EXPECT_EQ(user->lastCheckLoginTime(), 0);
  EXPECT_FALSE(user->userid());
  EXPECT_EQ(user->cookies()->count(), 0u);
  EXPECT_EQ(user->name(), "alice");
  EXPECT_EQ(user->password(), "secret");
  EXPECT_EQ(user->getUserInfoObjectForKey("uid").stringValue(), "42");
  EXPECT_EQ(user->logoutCalls, 1);
  ASSERT_TRUE(user->logoutCookies);
  // The hook gets the cookies as they were before the jar was emptied: one here, while the jar
  // already counts 0.
  EXPECT_EQ(user->logoutCookies->size(), 1u);
  RunLoop::main().runPending();
  EXPECT_EQ(logouts, 1);

  // A logged-out account: the times and jars are reset again, but nobody is told.
  user->setLoginTime(5);
  user->logout();
  RunLoop::main().runPending();
  EXPECT_EQ(user->loginTime(), 0);
  EXPECT_EQ(logouts, 1);
  EXPECT_EQ(user->logoutCalls, 1);

  // Goes further than logout(): the name and password are dropped as well.
  user->clear();
  EXPECT_FALSE(user->name());
  EXPECT_FALSE(user->password());
}

// Sends an account through the keyed archive and back and compares the fields that a restart has
// to preserve.
TEST(BBSUserTest, ArchiveRoundTripAndTheLoggedInRule) {
  auto user = scriptedUser();
  ASSERT_TRUE(user->startLoginUser("alice", "secret", nullptr, nullptr, true));
  user->setUserid("42");
  user->setUserInfoKey("name", Value("爱丽丝"));
  RunLoop::main().runPending();

  std::optional<Data> data = archivedDataWithRootObject(Value(ObjectPtr(user)));
  ASSERT_TRUE(data);
  std::optional<Value> root = unarchiveObjectWithData(*data);
  ASSERT_TRUE(root);
  auto restored = root->objectAs<BBSUser>();
  ASSERT_TRUE(restored);
  EXPECT_TRUE(restored->logined());
  EXPECT_EQ(restored->name(), "alice");
  EXPECT_EQ(restored->password(), "secret");
  EXPECT_EQ(restored->userid(), "42");
  EXPECT_EQ(restored->loginTime(), user->loginTime());
  EXPECT_EQ(restored->cookies()->count(), 1u);
  EXPECT_EQ(restored->getUserInfoObjectForKey("name").stringValue(), "爱丽丝");

  // "logined" YES without cookies restores a logged-out account.
  user->cookies()->removeAllObjects();
  auto emptied = unarchiveObjectWithData(*archivedDataWithRootObject(Value(ObjectPtr(user))))
                     ->objectAs<BBSUser>();
  ASSERT_TRUE(emptied);
  EXPECT_FALSE(emptied->logined());
}

TEST(BBSUserTest, DatesAreNoneUntilSet) {
  auto user = scriptedUser();
  EXPECT_FALSE(user->loginDate());
  user->setLoginTime(1.0);
  // A time of 1.0 still counts as not set; the date appears for larger values, such as the 100
  // below.
  EXPECT_FALSE(user->loginDate());
  user->setLoginTime(100);
  EXPECT_EQ(user->loginDate(), 100);
}

}  // namespace
}  // namespace qimu::testing
