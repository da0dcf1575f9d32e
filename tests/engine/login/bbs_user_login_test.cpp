// The login manager: restoring and saving the account, its callbacks and its questions.
#include "engine/login/bbs_user_login.h"

#include <gtest/gtest.h>

#include "engine/app/settings.h"
#include "login_test_support.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"

namespace qimu::testing {
namespace {

// The account class the test manager asks for: a scripted account of its own name.
class ManagedUser : public ScriptedUser {
 public:
  // Has to be the same name that start() registers and bbsuerClass() returns, since the manager
  // finds its account class by that name and refuses a stored account of another.
  std::string className() const override { return "ManagedUser"; }
};

class TestManager : public BBSUserLogin {
 public:
  std::string bbsuerClass() const override { return "ManagedUser"; }
};

// Each test begins as a first start in an empty temporary home. Accounts reach the manager through
// callbacks on the main loop, so a test runs the loop after a login before it looks at what was
// saved. After restart() a new manager has to be made, which reads the account back from the
// stored defaults; managers and accounts from before belong to the old process.
class BBSUserLoginTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { RunLoop::main().runPending(); }
  // The test's classes and the status-bar messages in the current context.
  void start() {
    ClassRegistry::shared().registerClass<ManagedUser>("ManagedUser", "BBSUser");
    // Collects the status-bar texts in order. The list belongs to the fixture, so a restart does
    // not empty it.
    NotificationCenter::defaultCenter().addObserver(
        kStatusBarMessageNotification, nullptr,
        [this](const Notification& n) { messages.push_back(n.object.stringValue()); });
  }
  // A new process on the same home.
  void restart() {
    // The home goes first: the classes and the observer have to be registered in the context it
    // creates, not in the one it ends.
    home.restart();
    start();
  }
  // Gives null when the account is of another class, so a plain truth check in the tests also
  // checks the class.
  std::shared_ptr<ManagedUser> managedUser(const std::shared_ptr<BBSUserLogin>& manager) {
    return std::dynamic_pointer_cast<ManagedUser>(manager->currentUser());
  }

  ScopedTestHome home;
  std::vector<std::string> messages;
};

TEST_F(BBSUserLoginTest, AFirstStartGivesALoggedOutAccountOfTheManagersClass) {
  auto manager = std::make_shared<TestManager>();
  auto user = managedUser(manager);
  ASSERT_TRUE(user);
  EXPECT_FALSE(manager->isLogined());
  EXPECT_FALSE(manager->mLoginResCookie());
  // Asking again gives the same object, so blocks and state set on it are not lost.
  EXPECT_EQ(manager->currentUser(), user);

  // An account of another class in the store is refused and replaced.
  auto foreign = BBSUser::create("bob", "secret");
  // Stored the way the manager stores its own account, as an archive under the same key, so only
  // the class is wrong.
  UserDefaults::standard().setObject(Value(*archivedDataWithRootObject(Value(ObjectPtr(foreign)))),
                                     kCurrentUserDefaultsKey);
  auto second = std::make_shared<TestManager>();
  ASSERT_TRUE(managedUser(second));
  // No name means a new account was made; nothing of "bob" was carried over.
  EXPECT_FALSE(second->currentUser()->name());
  // Unreadable data likewise.
  UserDefaults::standard().setObject(Value(dataFromString("garbage")), kCurrentUserDefaultsKey);
  EXPECT_TRUE(managedUser(std::make_shared<TestManager>()));
}

// The three stored values fail at different steps: the bytes do not decode, the decoded object has
// the wrong class, and the last value is not data at all. All of them must be copied aside before
// the key is written again.
TEST_F(BBSUserLoginTest, AnUnusableStoredAccountIsKeptAsideBeforeTheNextSave) {
  const Value foreign(*archivedDataWithRootObject(Value(ObjectPtr(BBSUser::create("bob", "pw")))));
  struct Case {
    const char* what;
    Value stored;
  } const cases[] = {
      {"an archive that cannot be decoded", Value(dataFromString("garbage"))},
      {"an archive of another class", foreign},
      {"a value that is no archive", Value("bob")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the copy left by the case before, which could otherwise satisfy the check below.
    UserDefaults::standard().removeObjectForKey("_bbs_currentUser_.corrupt");
    UserDefaults::standard().setObject(c.stored, kCurrentUserDefaultsKey);
    auto manager = std::make_shared<TestManager>();
    auto user = managedUser(manager);
    ASSERT_TRUE(user);
    EXPECT_FALSE(user->name());
    // The next save writes the new account; the old record is still there to recover.
    ASSERT_TRUE(user->startLoginUser("alice", "secret", nullptr, nullptr, true));
    // The save hangs on the success callback, which waits for the main loop; without this the
    // restart would come before it.
    RunLoop::main().runPending();
    restart();
    // Read after the restart, so the copy must have reached the home and not just memory.
    EXPECT_EQ(UserDefaults::standard().objectForKey("_bbs_currentUser_.corrupt"), c.stored);
    EXPECT_TRUE(UserDefaults::standard().dataForKey(kCurrentUserDefaultsKey));
  }
}

TEST_F(BBSUserLoginTest, ASuccessfulLoginIsSavedWithTheSettingsAndRestored) {
  auto manager = std::make_shared<TestManager>();
  // Old values are set first, so the checks below show that a login overwrites the settings.
  Settings::defaultSetting()->setUsername(std::string("old"));
  Settings::defaultSetting()->setPassword(std::string("old-pass"));
  auto user = managedUser(manager);
  ASSERT_TRUE(user->startLoginUser("alice", "secret", nullptr, nullptr, true));
  RunLoop::main().runPending();
  EXPECT_EQ(Settings::defaultSetting()->username(), "alice");
  EXPECT_EQ(Settings::defaultSetting()->password(), "secret");

  restart();
  EXPECT_EQ(Settings::defaultSetting()->username(), "alice");
  auto restarted = std::make_shared<TestManager>();
  auto restored = managedUser(restarted);
  ASSERT_TRUE(restored);
  EXPECT_TRUE(restarted->isLogined());
  EXPECT_EQ(restored->name(), "alice");
  // The session cookies came back with the account, so it can go on without a new login.
  ASSERT_TRUE(restarted->mLoginResCookie());

  // Member data changes are saved at once; a logout is saved too.
  restored->setUserInfoKey("uid", Value("7"));
  restored->dataChanged();
  restarted->logOut();
  restart();
  auto again = managedUser(std::make_shared<TestManager>());
  EXPECT_FALSE(again->logined());
  // The logout ended the session but kept the member data, and both were stored.
  EXPECT_EQ(again->getUserInfoObjectForKey("uid").stringValue(), "7");
}

TEST_F(BBSUserLoginTest, AnExpiredSessionIsToldAfterATenthOfASecond) {
  ScopedManualClock clock(1800000000);
  auto manager = std::make_shared<TestManager>();
  auto user = managedUser(manager);
  ASSERT_TRUE(user->startLoginUser("alice", "secret", nullptr, nullptr, true));
  RunLoop::main().runPending();
  // Makes the check due, whatever the clock says.
  user->setLoginTime(0);
  user->checkAnswer = false;
  manager->backGroundRunLogin();
  // Two waits are needed: the check ends on its own thread, and its report then has to run on the
  // main loop.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !user->isCheckLogining(); }, 10));
  RunLoop::main().runPending();
  // The report has arrived but its message is delayed, and with a manual clock no time passes by
  // itself.
  EXPECT_TRUE(messages.empty());
  // Advancing the clock runs the delayed message directly; no turn of the loop follows.
  clock.advance(0.1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], kSessionExpiredMessage);
  restart();
  auto restored = managedUser(std::make_shared<TestManager>());
  ASSERT_TRUE(restored);
  // The forced logout was saved too, so a restart does not bring the expired session back.
  EXPECT_FALSE(restored->logined());
}

TEST_F(BBSUserLoginTest, CallbacksOfAnotherAccountChangeNothing) {
  auto manager = std::make_shared<TestManager>();
  manager->currentUser();
  // A second manager's account reports to its own manager only.
  auto other = std::make_shared<TestManager>();
  auto stray = managedUser(other);
  // The manager goes while its account lives on in stray, so the account's callbacks must cope
  // with a manager that no longer exists.
  other.reset();
  ASSERT_TRUE(stray->startLoginUser("mallory", "secret", nullptr, nullptr, true));
  RunLoop::main().runPending();
  // A reported login would show in two places, the stored account and the settings; both must be
  // untouched.
  EXPECT_FALSE(UserDefaults::standard().dataForKey(kCurrentUserDefaultsKey));
  EXPECT_FALSE(Settings::defaultSetting()->username());
}

// The name and password come from the settings at each call, so changing them between calls is
// enough. A one-character password is refused before any login runs.
TEST_F(BBSUserLoginTest, SynchronousLoginUsesTheSettings) {
  auto manager = std::make_shared<TestManager>();
  Settings::defaultSetting()->setUsername(std::string("alice"));
  Settings::defaultSetting()->setPassword(std::string("x"));
  EXPECT_FALSE(manager->synRunLogin());
  Settings::defaultSetting()->setPassword(std::string("secret"));
  EXPECT_TRUE(manager->synRunLogin());
  // The same pair again is refused; the answer is still the logged-in state.
  EXPECT_TRUE(manager->synRunLogin());
  // Three calls led to one real login: the first was refused for its password, the last because
  // that pair was already logged in.
  EXPECT_EQ(managedUser(manager)->loginCalls, 1);
}

// An empty text, a number and a null value are dropped without a notification. The one that passes
// is delivered during the call, so the loop need not run.
TEST_F(BBSUserLoginTest, OnlyNonEmptyTextsReachTheStrip) {
  BBSUserLogin::showStatusBarMessage(Value(""));
  BBSUserLogin::showStatusBarMessage(Value(3));
  BBSUserLogin::showStatusBarMessage(Value());
  BBSUserLogin::showStatusBarMessage(Value("好"));
  EXPECT_EQ(messages, std::vector<std::string>{"好"});
}

}  // namespace
}  // namespace qimu::testing
