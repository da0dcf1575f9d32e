#pragma once
// BBSDelegate: the framework's application delegate. It owns the window and the navigation
// and tab bar controllers that the main interface file connects to it, runs the launch
// sequence, answers every life-cycle event, reacts to network changes, shows short texts in
// the floating message strip, drives the analytics service and the ad centre, is the bridge
// to the social sharing service (bbs_delegate_sharing.cpp), and finishes the picture
// downloads a reader asked to save to the photo album or to mail.
//
// A site's delegate (AppDelegate) subclasses it and overrides the hooks that supply the
// site's identifiers. The weather panel, the ad centre and the prompt centre sit beside the
// application's other libraries: they are found by class name, and while one is not
// registered its steps log one line each and the launch goes on.
//
// Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/application_delegate.h"
#include "engine/net/download_image.h"
#include "engine/net/kw_net_work_mode.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/object.h"
#include "platform/services/mail_compose_view_controller.h"
#include "platform/services/share_sdk.h"
#include "platform/services/ss_publish_content.h"

namespace qimu {

class AGMessageView;
class AnalyticsTracker;
class KWBBSTabBarController;
class KWNavigationController;
class KWStatusBar;
class Settings;
class UIWindow;

// The user-defaults key of the user's consent to analytics (registered default YES).
inline constexpr char kAllowTrackingDefaultsKey[] = "allowTracking";
// The notification any part posts with a text for the message strip.
inline constexpr char kAppStatusBarMessageNotification[] = "APP_STATUES_BAR_MESSAGENOTIFICATION";
// The first native-ad network's click notification.
inline constexpr char kInmobiNativeAdsClickNotification[] = "_CLICK_INMOBI_NATIVE_ADS_";
// A share request (Part of the sharing bridge).
inline constexpr char kShareSDKNotification[] = "kw_share_sdk_notification";
// The analytics event of a launch.
inline constexpr char kLaunchCountCategory[] = "启动次数";

class BBSDelegate : public Object,
                    public ApplicationDelegate,
                    public MFMailComposeViewControllerDelegate,
                    public KWNetWorkChangeDelegate,
                    public DownloadImageDelegate {
 public:
  BBSDelegate();
  ~BBSDelegate() override;
  BBSDelegate(const BBSDelegate&) = delete;
  BBSDelegate& operator=(const BBSDelegate&) = delete;

  std::string className() const override { return "BBSDelegate"; }

  // ---- Properties ----
  std::shared_ptr<UIWindow> window() const { return window_; }
  void setWindow(std::shared_ptr<UIWindow> window) { window_ = std::move(window); }
  std::shared_ptr<KWStatusBar> statusBarWindow() const { return statusBarWindow_; }
  void setStatusBarWindow(std::shared_ptr<KWStatusBar> window) {
    statusBarWindow_ = std::move(window);
  }
  std::shared_ptr<UINavigationController> navigationController() const override;
  std::shared_ptr<KWNavigationController> kwNavigationController() const {
    return navigationController_;
  }
  // The main interface file's outlet.
  void setNavigationController(std::shared_ptr<KWNavigationController> controller) {
    navigationController_ = std::move(controller);
  }
  std::shared_ptr<KWBBSTabBarController> tabBarController() const { return tabBarController_; }
  void setTabBarController(std::shared_ptr<KWBBSTabBarController> controller) {
    tabBarController_ = std::move(controller);
  }
  // The bundle's "CFBundleDisplayName", read once.
  const std::string& productName() const { return m_productName_; }
  std::shared_ptr<AnalyticsTracker> tracker() const { return tracker_; }
  ObjectPtr bbsObject() const override { return bbsObject_; }
  void setBbsObject(ObjectPtr object) { bbsObject_ = std::move(object); }
  // The message strip; null until its first use.
  std::shared_ptr<AGMessageView> messageView() const { return messageView_; }

  // ---- Hooks a site's delegate overrides ----
  std::optional<std::string> appID() const override { return std::nullopt; }
  virtual std::optional<std::string> trackerWithTrackingId() const { return std::nullopt; }
  std::optional<std::string> adCenterID() const override { return std::nullopt; }
  std::optional<std::string> nativeInmobiAdCellID() const override;
  std::optional<std::string> nativeInmobiAdWebID() const override;
  std::optional<std::string> nativeGDTAppID() const override;
  std::optional<std::string> nativeGDTAdCellID() const override;
  std::optional<std::string> nativeGDTAdWebID() const override;
  virtual std::optional<std::string> shareSDKAppID() const;
  virtual std::optional<std::string> trackerName() const { return m_productName_; }
  virtual double dispatchInterval() const { return 120.0; }
  // Called last in the launch and on every return to the foreground; nothing in the framework.
  virtual void applicationShow() {}
  // Called when the application becomes active; nothing in the framework.
  virtual void startWall() {}
  // Nothing in the framework; the site's delegate opens the new-topic editor.
  void postNewThread(const ObjectPtr& sender) override { (void)sender; }
  // Nothing in the framework.
  void willPresendThreadWithItem(const BBSItemPtr& item) override { (void)item; }
  // Sharing is set up exactly when the sharing service has a key.
  bool enableShareSDKSSO() const { return shareSDKAppID().has_value(); }

  // ---- Life cycle (the platform's callbacks) ----
  bool application(UIApplication& application, const Dictionary& launchOptions) override;
  void applicationDidBecomeActive(UIApplication& application) override;
  void applicationWillEnterForeground(UIApplication& application) override;
  void applicationDidEnterBackground(UIApplication& application) override;
  void applicationWillTerminate(UIApplication& application) override;
  std::optional<UIInterfaceOrientationMask> application(UIApplication& application,
                                                        UIWindow* window) override;
  // `application:openURL:sourceApplication:annotation:` (the sharing bridge).
  bool application(UIApplication& application, const URL& url,
                   const std::string& sourceApplication, const Value& annotation) override;
  // `application:handleOpenURL:` (the sharing bridge).
  bool handleOpenURL(UIApplication& application, const URL& url);
  // The observer of the settings' "night".
  void observeValueForKeyPath(const std::string& keyPath, const Object& object);

  // ---- Steps of the launch and the life cycle ----
  void initAdLoad();
  void initExtention();
  void startGoogleTracker();
  // Takes the launch options and ignores them.
  void applicationHandleLuanchUI(const Dictionary& launchOptions);
  void addUpdateMode();
  void removeUpdateMode();
  void willTernimate();
  void ExitClear();
  void updateBackground();
  void startAd();
  std::shared_ptr<UIViewController> rootViewController() const override;

  // ---- Network ----
  bool isHaveNetWork() const override;
  void netWorkChangedVialidWifi(bool viaWifi, bool viaWWAN) override;

  // ---- Message strip ----
  void popAppStatusBarMessage(const Notification& notification);
  void popAppMessageStatusBar(const std::optional<std::string>& text);
  void popAppMessageStatusBar(const std::optional<std::string>& text, double delay);
  void showAppMessageStatusBar(const std::optional<std::string>& text, bool delayHide,
                               double delay);
  void hideAppMessageStatusBar();
  // The application's first window, else `window`.
  std::shared_ptr<UIWindow> appFirstWindow() const;
  // The bounds of appFirstWindow, else of the main screen, else the zero rectangle.
  CGRect appWindowScreenRect() const;

  // ---- Analytics ----
  void trackEventWithCategory(const Value& category, const Value& action, const Value& label,
                              const Value& value);
  void trackCategory(const std::string& category) override;
  void trackNativeAdClick();
  void inmobiNativeAdsClick(const Notification& notification);

  // ---- Sharing (bbs_delegate_sharing.cpp) ----
  void initializePlat();
  void userInfoUpdateHandler(const Notification& notification);
  void shareSDKNotification(const Notification& notification);
  // The short entry.
  void shareSDKWithView(const std::shared_ptr<UIView>& view, CGRect rect, uint32_t arrowDirect,
                        const std::optional<std::string>& content,
                        const std::optional<std::string>& url,
                        const std::optional<UIImage>& image) override;
  // The middle entry.
  void shareSDKWithView(const std::shared_ptr<UIView>& view, CGRect rect, uint32_t arrowDirect,
                        const std::optional<std::string>& content,
                        const std::optional<std::string>& url,
                        const std::optional<UIImage>& image, bool isGif,
                        const std::optional<std::string>& imagePath,
                        SSPublishContentMediaType mediaType);
  // The full share operation.
  void shareSDKWithView(const std::shared_ptr<UIView>& view, CGRect rect, uint32_t arrowDirect,
                        const std::optional<std::string>& title,
                        const std::optional<std::string>& content,
                        const std::optional<std::string>& description,
                        const std::optional<std::string>& url,
                        const std::optional<UIImage>& image, bool isGif,
                        const std::optional<std::string>& imagePath,
                        SSPublishContentMediaType mediaType, bool isHTML);
  // A share 1 s later (the form without a title passes none).
  void delayShareSDKWithView(const std::shared_ptr<UIView>& view, CGRect rect,
                             uint32_t arrowDirect, const std::optional<std::string>& title,
                             const std::optional<std::string>& content,
                             const std::optional<std::string>& url,
                             const std::optional<UIImage>& image);
  void delayShareSDKWithView(const std::shared_ptr<UIView>& view, CGRect rect,
                             uint32_t arrowDirect, const std::optional<std::string>& content,
                             const std::optional<std::string>& url,
                             const std::optional<UIImage>& image);
  // What a share's result shows in the message strip; nothing for a share that began or
  // was cancelled.
  void shareResult(ShareType platform, SSResponseState state, const std::optional<Error>& error);

  // ---- Pictures ----
  void WOptionResult(HttpRequest& request, const SharedData& result,
                     const std::optional<Error>& error) override;
  void saveImageToPhotoAlbum(const UIImage& image);
  void imageSavedToPhotosAlbum(const UIImage& image, const std::optional<Error>& error);
  void sendImageFromEmail(const UIImage& image);
  void mailComposeController(MFMailComposeViewController& controller, MFMailComposeResult result,
                             const std::optional<Error>& error) override;
  void cancelAllImageDownload();

  // The maker's web site: the default link of a share and the first microblog's redirect.
  static constexpr const char* kMakerSiteAddress = "http://www.qimu.example.com";
  // The title of a share that has neither title nor content.
  static constexpr const char* kDefaultShareTitle = "溪鸣大杂烩";

 private:
  std::shared_ptr<BBSDelegate> self();
  void configureAdCenter(bool rootControllersAlways);

  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<KWStatusBar> statusBarWindow_;
  std::shared_ptr<KWNavigationController> navigationController_;
  std::shared_ptr<KWBBSTabBarController> tabBarController_;
  std::string m_productName_;
  std::shared_ptr<AnalyticsTracker> tracker_;
  ObjectPtr bbsObject_;
  std::shared_ptr<AGMessageView> messageView_;
  std::weak_ptr<Settings> observedSettings_;
  std::shared_ptr<SSShareSheet> shareSheet_;
  ObserverToken shareObserver_;
  ObserverToken userInfoObserver_;
};

}  // namespace qimu
