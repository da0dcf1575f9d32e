/*
 * Holds the application's current account: the first call that needs it restores it from the user
 * defaults, or builds a fresh one of the class bbsuerClass() names, and saving writes it back as a
 * keyed archive. The login, check and logout entries forward to that account. Its outcomes return
 * through callbacks attached here, which save the archive and, after a login or a check, the
 * settings before it.
 */
#include "engine/login/bbs_user_login.h"

#include "engine/app/settings.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/threading.h"
#include "platform/foundation/user_defaults.h"

namespace qimu {

namespace {

constexpr double kDelayedMessageSeconds = 0.1;

// A stored account that cannot be used is copied aside before anything may save over it, so
// the login it holds is never lost; the key is cleared only once the copy is safe.
void keepStoredAccountAside(const std::string& reason) {
  UserDefaults& defaults = UserDefaults::standard();
  if (std::optional<std::string> kept = defaults.keepValueAside(kCurrentUserDefaultsKey)) {
    defaults.removeObjectForKey(kCurrentUserDefaultsKey);
    qlog("the stored account cannot be used (" + reason + "); it is kept as \"" + *kept + "\"");
  } else {
    qlog("the stored account cannot be used (" + reason + ") nor kept aside");
  }
}

}  // namespace

// Reads the field directly, since currentUser() could restore an account and call
// shared_from_this() on a manager already being destroyed.
BBSUserLogin::~BBSUserLogin() {
  if (currentUser_) currentUser_->clearSubTasks();
}

BBSUserPtr BBSUserLogin::currentUser() {
  if (currentUser_) return currentUser_;
  BBSUserPtr user;
  UserDefaults& defaults = UserDefaults::standard();
  Value stored = defaults.objectForKey(kCurrentUserDefaultsKey);
  // An absent value is the ordinary first start, so nothing is kept aside; the three failures
  // below all fall through to a fresh account.
  if (!stored.isAbsent()) {
    if (const Data* data = stored.data()) {
      if (auto root = unarchiveObjectWithData(*data)) {
        auto account = root->objectAs<BBSUser>();
        // The archive decides which class is decoded, so an account of another class is refused
        // here: its overridden hooks would not be those bbsuerClass() stands for.
        if (account && account->isKindOfClass(bbsuerClass())) {
          user = account;
        } else {
          keepStoredAccountAside("it holds another class");
        }
      } else {
        keepStoredAccountAside(root.error().localizedDescription());
      }
    } else {
      keepStoredAccountAside("it is not an archive");
    }
  }
  if (!user) {
    user = std::dynamic_pointer_cast<BBSUser>(ClassRegistry::shared().create(bbsuerClass()));
    if (!user) user = std::make_shared<BBSUser>();
    user->initWithUser(std::nullopt, std::nullopt);
  }
  // Set before anything can save: saveCurrentUser() calls currentUser() again, and the callbacks
  // act only for the account held here.
  currentUser_ = user;
  attachCallbacks(user);
  return user;
}

bool BBSUserLogin::isCurrent(const BBSUserPtr& user) {
  return user && user == currentUser_;
}

void BBSUserLogin::attachCallbacks(const BBSUserPtr& user) {
  // The manager owns the account and the account owns these callbacks, so a strong pointer would
  // keep both alive forever. shared_from_this() needs a manager already owned by a shared_ptr,
  // which rules out calling currentUser() from its constructor.
  std::weak_ptr<BBSUserLogin> weak =
      std::static_pointer_cast<BBSUserLogin>(shared_from_this());
  // Arrives on the main thread, and only for a check that was neither cancelled nor overtaken, so
  // a false logined() here means the check itself failed.
  user->setCheckFinishedBlock([weak](const BBSUserPtr& account) {
    auto manager = weak.lock();
    if (!manager || !manager->isCurrent(account)) return;
    Settings::defaultSetting()->saveSetting();
    manager->saveCurrentUser();
    if (!account->logined()) delayShowStatusBarMessage(Value(kSessionExpiredMessage));
  });
  user->setSucessBlock([weak](const BBSUserPtr& account) {
    auto manager = weak.lock();
    if (!manager || !manager->isCurrent(account)) return;
    std::shared_ptr<Settings> settings = Settings::defaultSetting();
    OptString name = account->name();
    if (!settings->username() || settings->username() != name) settings->setUsername(name);
    OptString password = account->password();
    if (!(settings->password() && settings->password() == password)) {
      settings->setPassword(password);
    }
    settings->saveSetting();
    manager->saveCurrentUser();
  });
  auto save = [weak](const BBSUserPtr& account) {
    auto manager = weak.lock();
    if (manager && manager->isCurrent(account)) manager->saveCurrentUser();
  };
  user->setLogoutBlock(save);
  user->setChangedBlock(save);
}

void BBSUserLogin::saveCurrentUser() {
  UserDefaults& defaults = UserDefaults::standard();
  BBSUserPtr user = currentUser();
  auto data = archivedDataWithRootObject(Value(ObjectPtr(user)));
  if (data && !data->empty()) {
    defaults.setObject(Value(*data), kCurrentUserDefaultsKey);
  } else {
    // With the key removed, the next start gets a fresh account instead of an older archive.
    qlog("the account cannot be archived: " +
         (data ? std::string("the archive is empty") : data.error().localizedDescription()));
    defaults.removeObjectForKey(kCurrentUserDefaultsKey);
  }
  defaults.synchronize();
}

bool BBSUserLogin::isLogined() {
  ObjectLock lock(this);
  return currentUser()->logined();
}

bool BBSUserLogin::isLogining() {
  return currentUser()->isLogining();
}

bool BBSUserLogin::isLoginCheck() {
  return currentUser()->isCheckLogining();
}

std::optional<std::vector<HttpCookie>> BBSUserLogin::mLoginResCookie() {
  return currentUser()->requestCookies();
}

// Starts a check, not a login, and the account may decline it: logged in 3000 seconds ago and
// checked 600 seconds ago, both are under 3600, so nothing runs unless needCheck() answers true.
void BBSUserLogin::backGroundRunLogin() {
  currentUser()->startbackgroundLoginCheck();
}

bool BBSUserLogin::synRunLogin() {
  std::shared_ptr<Settings> settings = Settings::defaultSetting();
  BBSUserPtr user = currentUser();
  Error error;
  bool started = user->synStartLoginUser(
      settings->username(), settings->password(), &error,
      [](const BBSUserPtr& account, const OptString&, const std::optional<Error>& failure) {
        if (!account->logined() && failure) qlog(failure->localizedDescription());
      });
  // A connect-login account declines without filling the error, so an empty domain means there is
  // nothing to log.
  if (!started && !error.domain.empty()) qlog(error.localizedDescription());
  // The account's state is the answer, not whether a login started: one refused because the
  // account is already logged in still gives true.
  return user->logined();
}

void BBSUserLogin::logOut() {
  currentUser()->logout();
  saveCurrentUser();
}

void BBSUserLogin::showStatusBarMessage(const Value& message) {
  BBSUser::showStatusBarMessage(message);
}

void BBSUserLogin::delayShowStatusBarMessage(const Value& message) {
  // The message is captured by value because the block runs after the caller has returned.
  RunLoop::main().performAfter(kDelayedMessageSeconds, nullptr,
                               [message] { showStatusBarMessage(message); });
}

}  // namespace qimu
