#pragma once
// The social sharing service: the application registers under its key and connects the
// platforms it shares to (each with its own credentials); the share sheet then offers those
// platforms with the mail, text-message and copy units, and the service answers each share
// with a result. The service posts "ssnUserInfoUpdate" ({"sskPlat": platform code, "sskUser":
// account dictionary with "uid" and "nickname"}) when a person authorises an account on a
// platform, and takes back the URLs a platform opens the application with.
//
// Nothing leaves the machine: a share to a connected platform is recorded in the outbox
// ("share"); mail and text messages go through the system's composers. Without registration
// no sheet opens and no URL is taken. Main thread; the records are thread-safe.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/value.h"
#include "platform/services/ss_publish_content.h"

namespace qimu {

class SSShareSheet;

// The service's platform codes.
enum class ShareType : int {
  Any = 0,  // no one platform (a sheet closed without a pick)
  SinaWeibo = 1,
  TencentWeibo = 2,
  QQSpace = 6,
  Mail = 18,
  SMS = 19,
  Copy = 21,
  WeChatSession = 22,
  WeChatTimeline = 23,
  QQ = 24,
};

enum class SSResponseState : int { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };

// The answer to a share: the platform, its state, the error of a failure and whether this is
// the share's last answer.
using SSShareResultHandler =
    std::function<void(ShareType, SSResponseState, const std::optional<Error>&, bool end)>;

class ShareSDK {
 public:
  ShareSDK() = delete;

  static constexpr const char* kUserInfoUpdateNotification = "ssnUserInfoUpdate";
  static constexpr const char* kPlatformKey = "sskPlat";
  static constexpr const char* kUserKey = "sskUser";

  static void registerApp(const std::string& appKey);
  // The registered key (empty before registration).
  static std::string appKey();
  static bool isRegistered() { return !appKey().empty(); }

  // Connects a platform with its credentials ("appKey"/"appId", "appSecret", "redirectUri" ...).
  // Ignored before registration. A second connection replaces the first.
  static void connectPlatform(ShareType platform, Dictionary credentials);
  static bool isConnected(ShareType platform);
  static std::optional<Dictionary> credentials(ShareType platform);
  // The URL scheme a connected platform opens the application with.
  static std::optional<std::string> callbackScheme(ShareType platform);

  // Observes one of the service's notifications.
  static ObserverToken addNotification(const std::string& name, const void* owner,
                                       NotificationCenter::Callback callback);

  // A person authorised an account on a connected platform: "ssnUserInfoUpdate" is posted on
  // the main loop. False (nothing posted) before registration or for a platform not connected.
  static bool authorize(ShareType platform, Dictionary user);

  // The platforms a sheet offers by default: the connected ones, then mail, text message and copy.
  static std::vector<ShareType> defaultPlatforms();

  // Opens the share sheet for the content (no anchor view: it covers the screen). Null, and no
  // answer ever, before registration.
  static std::shared_ptr<SSShareSheet> showShareActionSheet(
      SSPublishContent content, std::vector<ShareType> platforms, SSShareResultHandler result);
  // The sheet on screen, if any.
  static std::shared_ptr<SSShareSheet> currentSheet();

  // A URL the system opened the application with: taken (true) when its scheme is a connected
  // platform's callback scheme; `delegate` is the one the chat platform answers.
  static bool handleOpenURL(const std::string& url, const void* delegate = nullptr);
  static std::vector<std::string> handledURLs();

  static std::string platformName(ShareType platform);


 private:
  friend class SSShareSheet;
  static void sheetClosed(const SSShareSheet* sheet);
};

}  // namespace qimu
