/*
 * Makes the context's one login centre on demand and connects it to the settings. The first call
 * of loginCenter creates the centre and hands Settings a bridge, through which the settings then
 * ask for the account, its login state and its cookies. Thread following and verification codes go
 * on to the current account, provided that it is a kivBBSUser.
 */
#include "site/login/bbs_login_center.h"

#include <mutex>

#include "engine/app/settings.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"

namespace qimu {

namespace {

// The context's login centre.
struct SharedCenter {
  // Guards `center`, and is held while the centre is made, so two threads calling at once get the
  // same one.
  std::mutex mutex;
  std::shared_ptr<BBSLoginCenter> center;
};

// What the settings ask of the login centre.
class LoginCenterBridge : public SettingsLoginBridge {
 public:
  // Held weakly, so the bridge given to the settings does not keep the centre alive; once the
  // centre is gone the methods answer null, false or nothing.
  explicit LoginCenterBridge(std::weak_ptr<BBSLoginCenter> center) : center_(std::move(center)) {}
  ObjectPtr currentUser() const override {
    auto center = center_.lock();
    return center ? center->currentUser() : nullptr;
  }
  bool isLogined() const override {
    auto center = center_.lock();
    return center && center->isLogined();
  }
  std::optional<std::vector<HttpCookie>> requestUseCustomCookies() const override {
    auto center = center_.lock();
    return center ? center->mLoginResCookie() : std::nullopt;
  }
  OptString EULA() const override {
    auto center = center_.lock();
    return center ? center->currentUser()->EULA() : std::nullopt;
  }

 private:
  std::weak_ptr<BBSLoginCenter> center_;
};

}  // namespace

void registerSiteLoginClasses() {
  ClassRegistry& registry = ClassRegistry::shared();
  // The name must stay equal to the one bbsuerClass() answers.
  registry.registerClass<kivBBSUser>("kivBBSUser", "BBSUser");
}

std::shared_ptr<BBSLoginCenter> BBSLoginCenter::loginCenter() {
  SharedCenter& shared = AppContext::current().state<SharedCenter>();
  std::lock_guard lock(shared.mutex);
  if (!shared.center) {
    shared.center = std::make_shared<BBSLoginCenter>();
    Settings::setLoginBridge(std::make_shared<LoginCenterBridge>(shared.center));
  }
  return shared.center;
}

bool BBSLoginCenter::isLogined() {
  return currentUser()->logined();
}

// Null when there is no current account or it is of another class, so callers test the result
// before using it.
kivBBSUserPtr BBSLoginCenter::currentSiteUser() {
  return std::dynamic_pointer_cast<kivBBSUser>(currentUser());
}

bool BBSLoginCenter::FocusOption(bool follow, const OptString& threadSID,
                                 const OptString& referer) {
  kivBBSUserPtr user = currentSiteUser();
  if (!user) return false;
  // The completion callback is empty: the caller learns only the returned bool.
  return user->FocusOption(follow, threadSID, referer,
                           [](const kivBBSUserPtr&, int, bool, const std::optional<Error>&) {});
}

OptString BBSLoginCenter::CheckValideCode(bool* cancelled, const OptString& threadSID,
                                          const OptString& referer, const OptString& code) {
  kivBBSUserPtr user = currentSiteUser();
  if (!user) {
    // Nobody can answer a code: the caller treats it as cancelled and sends nothing.
    if (cancelled) *cancelled = true;
    return std::nullopt;
  }
  return user->CheckValideCode(cancelled, threadSID, referer, code);
}

}  // namespace qimu
