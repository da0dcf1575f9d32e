#pragma once
// BBSUserLogin: the login manager. It owns the one account the application works with
// (created on first use from the archive under "_bbs_currentUser_", else new and logged out),
// saves it whenever its state changes, and answers the rest of the system's questions about
// it. The site's subclass (BBSLoginCenter) names the account class and adds the site's
// forwarding commands. Used from the main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/login/bbs_user.h"
#include "platform/foundation/object.h"

namespace qimu {

// The user-defaults key of the stored account.
inline constexpr char kCurrentUserDefaultsKey[] = "_bbs_currentUser_";
// The strip message after a session check that ended logged out.
inline constexpr char kSessionExpiredMessage[] = "登陆失败或则已经过期,请重新登陆！";

class BBSUserLogin : public Object {
 public:
  BBSUserLogin() = default;
  ~BBSUserLogin() override;
  BBSUserLogin(const BBSUserLogin&) = delete;
  BBSUserLogin& operator=(const BBSUserLogin&) = delete;

  std::string className() const override { return "BBSUserLogin"; }

  // The account class: which stored account is accepted and which class a new one gets.
  virtual std::string bbsuerClass() const { return "BBSUser"; }
  BBSUserPtr currentUser();
  void saveCurrentUser();
  virtual bool isLogined();
  bool isLogining();
  bool isLoginCheck();
  std::optional<std::vector<HttpCookie>> mLoginResCookie();
  virtual void backGroundRunLogin();
  // Logs in with the settings' name and password on this thread; the account's logged-in
  // state afterwards.
  virtual bool synRunLogin();
  virtual void logOut();
  OptString getUserCenterUrl() const { return std::nullopt; }
  static void showStatusBarMessage(const Value& message);
  // The same 0.1 s later on the run loop.
  static void delayShowStatusBarMessage(const Value& message);

 private:
  void attachCallbacks(const BBSUserPtr& user);
  // Whether the callback's account is still the current one.
  bool isCurrent(const BBSUserPtr& user);

  BBSUserPtr currentUser_;
};

}  // namespace qimu
