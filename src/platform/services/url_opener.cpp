/*
 * Decides by scheme whether an address can be opened and, if so, records it instead of launching
 * anything. An accepted address goes to the opened list under the state's mutex, then to the
 * outbox and the browser hand-offs after the lock is released. SystemURLOpener forwards the
 * application's calls to the same static methods.
 */
#include "platform/services/url_opener.h"

#include <map>
#include <mutex>

#include "platform/foundation/ustring.h"
#include "platform/services/outbox.h"
#include "platform/services/platform_services.h"
#include "platform/services/service_states.h"
#include "platform/ui/browser_hand_offs.h"
#include "platform/ui/ui_application.h"

namespace qimu {
namespace {

using OpenerState = URLOpenerState;

OpenerState& openerState() { return PlatformServices::shared().urlOpener(); }

// The caller holds the mutex, which lets openURL test and record under one lock.
bool canOpenLocked(OpenerState& s, const URL& url) {
  if (url.isEmpty() || url.scheme().empty()) return false;
  auto it = s.schemes.find(url.scheme());
  // A scheme with no entry can be opened; an entry blocks it when its value is false.
  return it == s.schemes.end() || it->second;
}

// The system's opener as the application sees it.
class SystemURLOpener : public ApplicationURLOpener {
 public:
  bool canOpenURL(const URL& url) override { return URLOpener::canOpenURL(url); }
  bool openURL(const URL& url) override { return URLOpener::openURL(url); }
};

}  // namespace

void URLOpener::installIntoApplication() {
  UIApplication::sharedApplication()->setURLOpener(std::make_shared<SystemURLOpener>());
}

bool URLOpener::canOpenURL(const URL& url) {
  OpenerState& s = openerState();
  std::lock_guard lock(s.mutex);
  return canOpenLocked(s, url);
}

bool URLOpener::openURL(const URL& url) {
  OpenerState& s = openerState();
  {
    std::lock_guard lock(s.mutex);
    if (!canOpenLocked(s, url)) return false;
    s.opened.push_back(url.absoluteString());
  }
  Outbox::shared().record("open-url", Dictionary{{"url", url.absoluteString()}});
  BrowserHandOffs::note(url);
  return true;
}

void URLOpener::setCanOpenScheme(std::string_view scheme, bool canOpen) {
  OpenerState& s = openerState();
  std::lock_guard lock(s.mutex);
  // Keys are lower case, so "TEL" and "tel" set the same entry.
  s.schemes[lowercaseString(scheme)] = canOpen;
}

std::vector<std::string> URLOpener::openedURLs() {
  OpenerState& s = openerState();
  std::lock_guard lock(s.mutex);
  return s.opened;
}


}  // namespace qimu
