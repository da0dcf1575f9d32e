#pragma once
// BBSLoginCenter: the site's login manager and the only one the application makes. Its
// accounts are kivBBSUser; it forwards following a thread and the verification-code wait to
// the account. On creation it answers the settings' questions about the login (the current
// account, the logged-in state and the session cookies every page request sends).
#include <memory>

#include "engine/login/bbs_user_login.h"
#include "site/login/kiv_bbs_user.h"

namespace qimu {

class BBSLoginCenter : public BBSUserLogin {
 public:
  // The application context's login centre, made on its first call.
  static std::shared_ptr<BBSLoginCenter> loginCenter();

  std::string className() const override { return "BBSLoginCenter"; }
  std::string bbsuerClass() const override { return "kivBBSUser"; }
  // Reads the flag without the manager's lock.
  bool isLogined() override;
  kivBBSUserPtr currentSiteUser();

  bool FocusOption(bool follow, const OptString& threadSID, const OptString& referer);
  // Asks the current site user for a verification code (the panel); without one, nothing is
  // answered and `cancelled` is set.
  OptString CheckValideCode(bool* cancelled, const OptString& threadSID, const OptString& referer,
                            const OptString& code);
};

// Registers the account classes with ClassRegistry (the archive decoder creates them by
// name). The site library's context set-up calls it; again is harmless.
void registerSiteLoginClasses();

}  // namespace qimu
