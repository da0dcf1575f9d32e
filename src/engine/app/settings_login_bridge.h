#pragma once
// What the settings ask of the login manager: the settings forward a few questions about the
// current account to it. The login manager installs its bridge with
// Settings::setLoginBridge; until one is installed (and in the base class) every answer is
// nothing or NO.
#include <memory>
#include <optional>
#include <vector>

#include "engine/model/bbs_author.h"
#include "engine/model/record_coding.h"
#include "platform/foundation/object.h"
#include "platform/net/http_cookie.h"

namespace qimu {

class SettingsLoginBridge {
 public:
  virtual ~SettingsLoginBridge() = default;

  // The login centre's current account.
  virtual ObjectPtr currentUser() const { return nullptr; }
  // That account's member record (its showAuthor).
  virtual BBSAuthorPtr currentUserAuthor() const { return nullptr; }
  // That account's logged-in state.
  virtual bool isLogined() const { return false; }
  // The login session's cookies (the login centre's mLoginResCookie); nothing when nobody is
  // logged in.
  virtual std::optional<std::vector<HttpCookie>> requestUseCustomCookies() const {
    return std::nullopt;
  }
  // The current account's user-agreement page.
  virtual OptString EULA() const { return std::nullopt; }
};

}  // namespace qimu
