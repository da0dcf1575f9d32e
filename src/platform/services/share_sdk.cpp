/*
 * Keeps the sharing service's registration, platform connections, current sheet and taken URLs in
 * one ShareState behind one mutex, and hands out copies of them. Registration comes first: while
 * the key is empty, connections are dropped, no sheet opens, and authorize and handleOpenURL
 * return false. A sheet opened here is held in the state until it reports back through
 * sheetClosed. The mutex is not recursive, so the methods that lock it call one another only after
 * releasing it.
 */
#include "platform/services/share_sdk.h"

#include <algorithm>
#include <map>

#include "platform/foundation/app_context.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/ss_share_sheet.h"

namespace qimu {

namespace {

struct ShareState {
  // Guards all the fields below; std::mutex must not be locked twice by the same thread.
  std::mutex mutex;
  std::string appKey;
  // A vector and not a map, because defaultPlatforms offers the platforms in this order. Holds at
  // most one entry per platform.
  std::vector<std::pair<ShareType, Dictionary>> connections;  // in connection order
  // An owning reference: it keeps an open sheet alive even when the caller drops the pointer it
  // was given.
  std::shared_ptr<SSShareSheet> sheet;
  std::vector<std::string> handledURLs;
};

ShareState& shareState() {
  return AppContext::current().state<ShareState>();
}

// A value that is not a string reads as empty, which callbackScheme treats as having no scheme.
std::string credential(const Dictionary& credentials, std::string_view key) {
  const Value& value = credentials.get(key);
  return value.isString() ? value.stringValue() : std::string();
}

// The part of a URL before "://" (or ":"), lower-cased.
std::string schemeOf(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return std::string();
  return asciiLowercase(std::string_view(url).substr(0, colon));
}

}  // namespace

// Registering again replaces the key and leaves the connections in place; an empty key makes the
// service count as unregistered.
void ShareSDK::registerApp(const std::string& appKey) {
  std::lock_guard lock(shareState().mutex);
  shareState().appKey = appKey;
}

std::string ShareSDK::appKey() {
  std::lock_guard lock(shareState().mutex);
  return shareState().appKey;
}

void ShareSDK::connectPlatform(ShareType platform, Dictionary credentials) {
  std::lock_guard lock(shareState().mutex);
  // Reads the field directly: isRegistered() would lock the mutex already held here.
  if (shareState().appKey.empty()) {
    qlog("ShareSDK: connecting " + platformName(platform) + " before registration, ignored");
    return;
  }
  auto& connections = shareState().connections;
  auto found = std::find_if(connections.begin(), connections.end(),
                            [&](const auto& entry) { return entry.first == platform; });
  if (found != connections.end()) {
    // Replaced in place, so a platform connected again keeps its position in the default sheet.
    found->second = std::move(credentials);
  } else {
    connections.emplace_back(platform, std::move(credentials));
  }
}

bool ShareSDK::isConnected(ShareType platform) { return credentials(platform).has_value(); }

std::optional<Dictionary> ShareSDK::credentials(ShareType platform) {
  std::lock_guard lock(shareState().mutex);
  for (const auto& [type, credentials] : shareState().connections) {
    // The copy is made under the lock, so the caller can read it while another thread reconnects
    // the platform.
    if (type == platform) return credentials;
  }
  return std::nullopt;
}

std::optional<std::string> ShareSDK::callbackScheme(ShareType platform) {
  std::optional<Dictionary> c = credentials(platform);
  if (!c) return std::nullopt;
  std::string key = credential(*c, "appKey");
  std::string id = credential(*c, "appId");
  std::string scheme;
  // With appKey "12AB", SinaWeibo gives "sinaweibosso.12ab" and TencentWeibo "wb12ab"; with appId
  // "77", QQ and QQSpace both give "tencent77". The WeChat platforms use the bare appId. A missing
  // credential leaves the scheme empty instead of returning a prefix alone, which could match a
  // foreign URL.
  switch (platform) {
    case ShareType::SinaWeibo: scheme = key.empty() ? "" : "sinaweibosso." + key; break;
    case ShareType::TencentWeibo: scheme = key.empty() ? "" : "wb" + key; break;
    case ShareType::QQSpace:
    case ShareType::QQ: scheme = id.empty() ? "" : "tencent" + id; break;
    case ShareType::WeChatSession:
    case ShareType::WeChatTimeline: scheme = id; break;
    default: break;
  }
  if (scheme.empty()) return std::nullopt;
  // Lower-cased like the result of schemeOf, since handleOpenURL compares the two exactly.
  return asciiLowercase(scheme);
}

ObserverToken ShareSDK::addNotification(const std::string& name, const void* owner,
                                        NotificationCenter::Callback callback) {
  return NotificationCenter::defaultCenter().addObserver(owner, name, nullptr,
                                                         std::move(callback));
}

bool ShareSDK::authorize(ShareType platform, Dictionary user) {
  if (!isRegistered() || !isConnected(platform)) return false;
  // The closure owns the account dictionary, so the post does not depend on this call's locals.
  // The platform travels as its integer code.
  dispatchMain([platform, user = std::move(user)] {
    NotificationCenter::defaultCenter().post(Notification{
        kUserInfoUpdateNotification, Value(),
        Dictionary{{kPlatformKey, static_cast<int>(platform)}, {kUserKey, user}}});
  });
  return true;
}

std::vector<ShareType> ShareSDK::defaultPlatforms() {
  std::vector<ShareType> platforms;
  {
    std::lock_guard lock(shareState().mutex);
    for (const auto& entry : shareState().connections) platforms.push_back(entry.first);
  }
  // A unit that was itself connected keeps its connected position and is not repeated: connections
  // SMS, QQ give SMS, QQ, Mail, Copy.
  for (ShareType unit : {ShareType::Mail, ShareType::SMS, ShareType::Copy}) {
    if (std::find(platforms.begin(), platforms.end(), unit) == platforms.end()) {
      platforms.push_back(unit);
    }
  }
  return platforms;
}

std::shared_ptr<SSShareSheet> ShareSDK::showShareActionSheet(SSPublishContent content,
                                                             std::vector<ShareType> platforms,
                                                             SSShareResultHandler result) {
  if (!isRegistered()) {
    qlog("ShareSDK: share asked before registration, no sheet");
    return nullptr;
  }
  // An empty list asks for the default platforms. This runs before the lock below, because
  // defaultPlatforms takes the same mutex.
  if (platforms.empty()) platforms = defaultPlatforms();
  auto sheet = std::make_shared<SSShareSheet>(std::move(content), std::move(platforms),
                                              std::move(result));
  std::shared_ptr<SSShareSheet> replaced;
  {
    std::lock_guard lock(shareState().mutex);
    // The new sheet is stored before the old one is cancelled, so the old one's sheetClosed no
    // longer matches and leaves the new one in place. The cancel waits until the lock is released,
    // as it locks again through sheetClosed and runs the old share's result handler.
    replaced = std::exchange(shareState().sheet, sheet);
  }
  // One sheet at a time: an older one still open is closed as cancelled.
  if (replaced && replaced->isShowing()) replaced->cancel();
  sheet->show();
  return sheet;
}

std::shared_ptr<SSShareSheet> ShareSDK::currentSheet() {
  std::lock_guard lock(shareState().mutex);
  return shareState().sheet;
}

void ShareSDK::sheetClosed(const SSShareSheet* sheet) {
  // Declared before the lock so that it is destroyed after it: if this was the last reference, the
  // sheet's destructor runs with the mutex free.
  std::shared_ptr<SSShareSheet> released;
  std::lock_guard lock(shareState().mutex);
  // The comparison lets a replaced sheet close without clearing its successor.
  if (shareState().sheet.get() == sheet) released = std::exchange(shareState().sheet, nullptr);
}

bool ShareSDK::handleOpenURL(const std::string& url, const void* delegate) {
  (void)delegate;  // the chat platform answers its requests through it; none come headless
  if (!isRegistered()) return false;
  std::string scheme = schemeOf(url);
  if (scheme.empty()) return false;
  // The platforms are copied out first, because callbackScheme locks the mutex itself through
  // credentials().
  std::vector<ShareType> connected;
  {
    std::lock_guard lock(shareState().mutex);
    for (const auto& entry : shareState().connections) connected.push_back(entry.first);
  }
  for (ShareType platform : connected) {
    // A platform without a callback scheme yields nullopt, which equals no string. The first match
    // returns, so a URL that fits both QQ and QQSpace is recorded once.
    if (callbackScheme(platform) == scheme) {
      std::lock_guard lock(shareState().mutex);
      shareState().handledURLs.push_back(url);
      return true;
    }
  }
  return false;
}

std::vector<std::string> ShareSDK::handledURLs() {
  std::lock_guard lock(shareState().mutex);
  return shareState().handledURLs;
}

// These names go into outbox records, log lines and error texts. Takes no lock, so connectPlatform
// may call it while holding the mutex.
std::string ShareSDK::platformName(ShareType platform) {
  switch (platform) {
    case ShareType::SinaWeibo: return "SinaWeibo";
    case ShareType::TencentWeibo: return "TencentWeibo";
    case ShareType::QQSpace: return "QQSpace";
    case ShareType::Mail: return "Mail";
    case ShareType::SMS: return "SMS";
    case ShareType::Copy: return "Copy";
    case ShareType::WeChatSession: return "WeChatSession";
    case ShareType::WeChatTimeline: return "WeChatTimeline";
    case ShareType::QQ: return "QQ";
    case ShareType::Any: return "Any";
  }
  return "Unknown";
}


}  // namespace qimu
