/*
 * Takes the application from launch through foreground, background and termination, and connects
 * the ad, weather, login, analytics and download services to it. The launch configures ads,
 * prepares the window, starts the services, installs the root screen, and only then does the work
 * that needs that screen. Going to the background and terminating share one saving step;
 * termination also tears the services down. Picture downloads, status messages and network changes
 * come back here as callbacks and end in a tip, a message strip, a mail composer or a refresh. The
 * notification, settings and photo album callbacks hold weak references, so a pending one does not
 * keep the delegate alive.
 */
#include "application/bbs_delegate.h"

#include "common/app/app_utils.h"
#include "common/app/utility.h"
#include "engine/app/ad_center_services.h"
#include "engine/app/app_prompt_center_services.h"
#include "engine/app/cal_weather_services.h"
#include "engine/app/settings.h"
#include "engine/store/favories.h"
#include "engine/store/history.h"
#include "kit/ag_message_view.h"
#include "kit/kw_bbs_tab_bar_controller.h"
#include "kit/kw_mf_mail_compose_view_controller.h"
#include "kit/kw_navigation_controller.h"
#include "kit/kw_status_bar.h"
#include "kit/nl_base_alert.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/services/analytics_service.h"
#include "platform/services/photo_album.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_window.h"
#include "site/login/bbs_login_center.h"

namespace qimu {
namespace {

// The signature under a mailed picture.
constexpr char kMailSignature[] = "\r\n[发自iPhone客户端 • 栖木漫阅]";

// The weather panel's controller, or one log line saying which step goes without it.
std::shared_ptr<CalWeatherServices> weatherFor(const char* step) {
  // Null means the service is not registered: the caller skips the one step named in the log line
  // and goes on. The two helpers below work the same way.
  auto weather = CalWeatherServices::sharedCalWeather();
  if (!weather) qlog(std::string("CalWeather is not registered: ") + step + " skipped");
  return weather;
}

std::shared_ptr<AdCenterServices> adCenterFor(const char* step) {
  auto center = AdCenterServices::defaultCenter();
  if (!center) qlog(std::string("AdCenter is not registered: ") + step + " skipped");
  return center;
}

std::shared_ptr<AppPromptCenterServices> promptCenterFor(const char* step) {
  auto center = AppPromptCenterServices::sharedAppPromptCenter();
  if (!center) qlog(std::string("AppPromptCenter is not registered: ") + step + " skipped");
  return center;
}

}  // namespace

BBSDelegate::BBSDelegate() = default;

BBSDelegate::~BBSDelegate() {
  // The settings object is held weakly, so nothing is removed when it has already gone.
  if (auto settings = observedSettings_.lock()) settings->removeObserver(this, "night");
  NotificationCenter::defaultCenter().removeObserver(this);
  // Observers added without an observer object are not found by removeObserver(this); they have to
  // be removed by their token.
  if (shareObserver_.isValid()) NotificationCenter::defaultCenter().removeObserver(shareObserver_);
  if (userInfoObserver_.isValid()) {
    NotificationCenter::defaultCenter().removeObserver(userInfoObserver_);
  }
}

std::shared_ptr<BBSDelegate> BBSDelegate::self() {
  // Needs a shared_ptr that already owns the delegate: shared_from_this() throws in the
  // constructor and in the destructor.
  return std::static_pointer_cast<BBSDelegate>(shared_from_this());
}

std::shared_ptr<UINavigationController> BBSDelegate::navigationController() const {
  return navigationController_;
}

// ---- Configuration hooks ----
// Placement keys and identifiers of the native-ad networks and the sharing service's key:
// configuration values of the application, in the forms the services expect.

std::optional<std::string> BBSDelegate::nativeInmobiAdCellID() const {
  return "4f0b2d9c81e64a7f93c5d2e8a1b7f036";
}

std::optional<std::string> BBSDelegate::nativeInmobiAdWebID() const {
  return "9a3e6c1d57b24f08a6e9c3d1b2f47e85";
}

std::optional<std::string> BBSDelegate::nativeGDTAppID() const { return "1104872351"; }

std::optional<std::string> BBSDelegate::nativeGDTAdCellID() const { return "5060418270152973"; }

std::optional<std::string> BBSDelegate::nativeGDTAdWebID() const { return "3020715846093184"; }

std::optional<std::string> BBSDelegate::shareSDKAppID() const { return "5e1c0a93b7d4"; }

// ---- Launch ----

bool BBSDelegate::application(UIApplication& application, const Dictionary& launchOptions) {
  // A strong reference for the whole launch, from which the delegate links and the weak captures
  // below are made.
  auto me = self();
  m_productName_ = Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName").stringValue();

  // First of two ad passes: it hands over the identifiers early, before the root screen is
  // installed. initExtention() makes the second pass.
  initAdLoad();
  if (!Utility::IOSVersion70Late()) application.setStatusBarStyle(UIStatusBarStyle::BlackOpaque);
  if (application.isStatusBarHidden()) {
    application.setStatusBarHidden(false, UIStatusBarAnimation::Fade);
  }
  // A window that is already set is kept; only a missing one is made, at the size of the main
  // screen.
  if (!window_) window_ = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());

  auto settings = Settings::defaultSetting();
  if (auto weather = weatherFor("InitWeatherData")) {
    weather->InitWeatherData();
    // GPS is used only when weather is switched on: with hasWeather() false the stored GPS choice
    // is not even read.
    weather->setIsOpenGPS(settings->hasWeather() ? settings->useGPSToLocalCity() : false);
    weather->willStart();
  }

  auto monitor = KWNetWorkMode::defaultCenter();
  monitor->registerForNetworkReachabilityNotifications();
  monitor->setNwDelegate(std::static_pointer_cast<KWNetWorkChangeDelegate>(me));
  if (auto queue = DownloadImage::defaultCenter()) {
    queue->setMDelegate(std::static_pointer_cast<DownloadImageDelegate>(me));
  }

  std::weak_ptr<BBSDelegate> weak = me;
  auto& center = NotificationCenter::defaultCenter();
  // This observer and the next are registered under `this`, so the destructor drops both with a
  // single removeObserver(this).
  center.addObserver(this, kAppStatusBarMessageNotification, nullptr,
                     [weak](const Notification& n) {
                       if (auto d = weak.lock()) d->popAppStatusBarMessage(n);
                     });
  center.addObserver(this, kInmobiNativeAdsClickNotification, nullptr,
                     [weak](const Notification& n) {
                       if (auto d = weak.lock()) d->inmobiNativeAdsClick(n);
                     });

  initializePlat();

  // The tab bar becomes the only, and so the bottom, screen of the navigation stack before the
  // window shows that stack.
  if (navigationController_ && tabBarController_) {
    navigationController_->setViewControllers({tabBarController_});
  }
  // Has to come before initExtention(), which passes the window's root controller to the ad
  // center, and before addUpdateMode(), so the window is up first.
  applicationHandleLuanchUI(launchOptions);

  AppUtils::sharedAppUtils().ShowRatingInfo(appID());

  initExtention();

  settings->addObserver("night", this, [weak](const Value&, const Value&) {
    auto d = weak.lock();
    if (d) d->observeValueForKeyPath("night", *Settings::defaultSetting());
  });
  // Remembered so that the destructor unregisters from the very object observed here.
  observedSettings_ = settings;
  // Applies the present colour; the observer above takes care of later changes.
  updateBackground();

  addUpdateMode();

  if (!UIDevice::isMultitaskingSupported()) {
    trackEventWithCategory(Value(kLaunchCountCategory), Value(), Value(), Value());
  }

  // Registered by token rather than under `this`, so applicationWillTerminate() can end this one
  // observer and leave the others.
  shareObserver_ = center.addObserver(kShareSDKNotification, nullptr,
                                      [weak](const Notification& n) {
                                        if (auto d = weak.lock()) d->shareSDKNotification(n);
                                      });

  // Asking starts the review switch's check; the answer is not needed here.
  (void)Utility::isInReview();

  applicationShow();
  return true;
}

void BBSDelegate::applicationHandleLuanchUI(const Dictionary& launchOptions) {
  (void)launchOptions;
  // Without a window there is nothing to show. Without a navigation controller the window is still
  // shown, with whatever root it already has.
  if (!window_) return;
  if (navigationController_) window_->setRootViewController(navigationController_);
  window_->makeKeyAndVisible();
}

// Passes the identifiers to the ad center in both passes. With false, the root controller is
// passed only if there is one, and nothing is loaded. With true, the root is passed even when
// null, and the native ads are then initialized and loaded. Both callers check adCenterID() first.
// For example, when the launch had to make its own window, the first pass finds no root and sets
// identifiers only; the second finds the navigation controller and loads.
void BBSDelegate::configureAdCenter(bool rootControllersAlways) {
  // The flag also tells which caller is running, so the log line can name the skipped step.
  auto center = adCenterFor(rootControllersAlways ? "initExtention" : "initAdLoad");
  if (!center) return;
  center->setMGLicense(adCenterID());
  center->setCellAdsID(nativeInmobiAdCellID());
  center->setWebAdsID(nativeInmobiAdWebID());
  center->setGdtAppId(nativeGDTAppID());
  center->setGdtCellAdsId(nativeGDTAdCellID());
  center->setGdtWebAdsId(nativeGDTAdWebID());
  auto root = rootViewController();
  if (rootControllersAlways || root) {
    center->setAppRootViewController(root);
    center->setRootViewController(root);
  }
  if (rootControllersAlways) {
    center->initMoGoNativeAds();
    center->load();
  }
}

void BBSDelegate::initAdLoad() {
  if (!adCenterID()) return;
  configureAdCenter(false);
}

void BBSDelegate::initExtention() {
  // Ads and analytics are independent: a missing ad identifier does not stop the tracker from
  // starting.
  if (adCenterID()) configureAdCenter(true);
  startGoogleTracker();
}

void BBSDelegate::startGoogleTracker() {
  const auto trackingId = trackerWithTrackingId();
  // Without a tracking id tracker_ stays null, which later turns event sending and the opt-out
  // refresh into no-ops.
  if (!trackingId) return;
  auto& defaults = UserDefaults::standard();
  // Registered before the key is read below, as the fallback for a user who never chose: nothing
  // stored reads as true, so opt-out is false; a stored false gives opt-out true.
  defaults.registerDefaults(Dictionary{{kAllowTrackingDefaultsKey, Value(true)}});
  auto& analytics = AnalyticsService::shared();
  analytics.setOptOut(!defaults.boolForKey(kAllowTrackingDefaultsKey));
  analytics.setTrackUncaughtExceptions(true);
  analytics.setDispatchInterval(dispatchInterval());
  const auto name = trackerName();
  // A named tracker when trackerName() gives a name, otherwise one found by the tracking id alone.
  tracker_ = name ? analytics.trackerWithName(*name, *trackingId)
                  : analytics.trackerWithTrackingId(*trackingId);
  tracker_->send(AnalyticsHitBuilder::createAppView());
}

void BBSDelegate::addUpdateMode() {
  auto center = promptCenterFor("addUpdateMode");
  if (!center) return;
  // The prompt is started from the navigation controller, or from the tab bar when there is none.
  // Each return to the foreground calls this again, because going to the background ends the
  // prompt center.
  std::shared_ptr<UIViewController> from = navigationController_;
  if (!from) from = tabBarController_;
  center->start(from, appID());
}

void BBSDelegate::removeUpdateMode() {
  if (auto center = promptCenterFor("removeUpdateMode")) center->end();
}

void BBSDelegate::updateBackground() {
  if (window_) window_->setBackgroundColor(Settings::defaultSetting()->backgroundColor2());
}

void BBSDelegate::observeValueForKeyPath(const std::string& keyPath, const Object& object) {
  // Both the key and the object's identity must match, so the same key on another object changes
  // nothing.
  if (keyPath == "night" && &object == Settings::defaultSetting().get()) updateBackground();
}

std::shared_ptr<UIViewController> BBSDelegate::rootViewController() const {
  // Null until the window exists and has been given a root; callers must allow for that.
  return window_ ? window_->rootViewController() : nullptr;
}

// ---- Life cycle ----

void BBSDelegate::applicationDidBecomeActive(UIApplication& application) {
  (void)application;
  // The user may have changed the permission while the application was inactive, so it is read
  // again before the event below is sent.
  if (tracker_) {
    AnalyticsService::shared().setOptOut(
        !UserDefaults::standard().boolForKey(kAllowTrackingDefaultsKey));
  }
  // Sent at each activation, not just the first; only the category is set.
  trackEventWithCategory(Value(kLaunchCountCategory), Value(), Value(), Value());
  startAd();
  startWall();
}

void BBSDelegate::startAd() {
  if (auto center = adCenterFor("startAd")) center->startAdRequest();
}

void BBSDelegate::applicationWillEnterForeground(UIApplication& application) {
  (void)application;
  auto settings = Settings::defaultSetting();
  if (settings->hasWeather()) {
    if (auto weather = weatherFor("willStart")) weather->willStart();
  }
  // The weather refresh and the background login both need the network, so offline they are
  // skipped; the prompt, rating and display steps below run anyway.
  if (isHaveNetWork()) {
    if (settings->hasWeather()) {
      if (auto weather = weatherFor("updateAllCityWeather")) weather->updateAllCityWeather();
    }
    BBSLoginCenter::loginCenter()->backGroundRunLogin();
  }
  // Restarts what applicationDidEnterBackground() ended through removeUpdateMode().
  addUpdateMode();
  AppUtils::sharedAppUtils().ShowRatingInfo(appID());
  (void)Utility::isInReview();
  applicationShow();
}

void BBSDelegate::applicationDidEnterBackground(UIApplication& application) {
  (void)application;
  // Hidden before it is released; resetting the pointer also makes a second pass through here
  // harmless.
  if (statusBarWindow_) {
    statusBarWindow_->hideTips();
    statusBarWindow_.reset();
  }
  Utility::resetConf();
  removeUpdateMode();
  // Saves now because the system may end a suspended application without calling
  // applicationWillTerminate().
  willTernimate();
}

// Runs at each move to the background and again at termination, so whatever is added here must
// bear repeating and must not release anything the application needs when it returns.
void BBSDelegate::willTernimate() {
  Settings::defaultSetting()->didChangeUpdate();
  if (auto weather = weatherFor("willExit")) weather->willExit();
  Favories::defaultFavories()->saveFavories();
  History::defaultHistory()->saveHistory();
}

void BBSDelegate::applicationWillTerminate(UIApplication& application) {
  (void)application;
  if (shareObserver_.isValid()) {
    NotificationCenter::defaultCenter().removeObserver(shareObserver_);
    // An empty token is not valid, so the destructor does not remove this observer a second time.
    shareObserver_ = ObserverToken();
  }
  removeUpdateMode();
  // State is saved before ExitClear(), which releases the weather data that willExit() still works
  // with.
  willTernimate();
  ExitClear();
}

void BBSDelegate::ExitClear() {
  if (auto weather = weatherFor("ReleaseWeatherData")) weather->ReleaseWeatherData();
  // The delegate is detached before the queue is cleared, and likewise from the network monitor
  // before it unsubscribes.
  if (auto queue = DownloadImage::defaultCenter()) queue->setMDelegate({});
  DownloadImage::ExistClear();
  auto monitor = KWNetWorkMode::defaultCenter();
  monitor->setNwDelegate({});
  monitor->unsubscribeFromNetworkReachabilityNotifications();
  Settings::defaultSetting()->didChangeUpdate();
  if (auto center = adCenterFor("releaseCenter")) center->releaseCenter();
}

std::optional<UIInterfaceOrientationMask> BBSDelegate::application(UIApplication& application,
                                                                   UIWindow* window) {
  (void)application;
  (void)window;
  // Tablets may turn to all four orientations, other devices to all but upside down. The answer is
  // the same for whichever window asks.
  return UIDevice::userInterfaceIdiom() == UserInterfaceIdiom::Pad
             ? UIInterfaceOrientationMaskAll
             : UIInterfaceOrientationMaskAllButUpsideDown;
}

// ---- Network ----

bool BBSDelegate::isHaveNetWork() const {
  // One positive answer from the monitor is enough; the checks stop at the first.
  auto monitor = KWNetWorkMode::defaultCenter();
  return monitor->isNetworkReachable() || monitor->isNetworkReachableViaWWAN() ||
         monitor->isNetworkReachableViaWIFI() || monitor->isNetworkReachableApple();
}

void BBSDelegate::netWorkChangedVialidWifi(bool viaWifi, bool viaWWAN) {
  // Both flags false means the connection was lost, and there is nothing to refresh. With (false,
  // true), a change to mobile data, the login runs again and the weather is updated if it is
  // switched on.
  if (!viaWifi && !viaWWAN) return;
  BBSLoginCenter::loginCenter()->backGroundRunLogin();
  if (Settings::defaultSetting()->hasWeather()) {
    if (auto weather = weatherFor("updateAllCityWeather")) weather->updateAllCityWeather();
  }
}

// ---- Message strip ----

void BBSDelegate::popAppStatusBarMessage(const Notification& notification) {
  // The message travels as the notification's object; anything but a non-empty string is ignored.
  const std::string* text = notification.object.string();
  if (!text || text->empty()) return;
  if (!isMainThread()) {
    // A login thread may post a message; the strip is shown on the main thread.
    std::weak_ptr<BBSDelegate> weak = self();
    // The text is copied into the task: `text` points into the notification, which may be gone by
    // the time the main thread runs this.
    dispatchMain([weak, message = *text] {
      if (auto d = weak.lock()) d->popAppMessageStatusBar(message);
    });
    return;
  }
  popAppMessageStatusBar(*text);
}

void BBSDelegate::popAppMessageStatusBar(const std::optional<std::string>& text) {
  // The short forms fill in the rest: the strip hides itself, after 2 seconds unless a delay is
  // given.
  popAppMessageStatusBar(text, 2.0);
}

void BBSDelegate::popAppMessageStatusBar(const std::optional<std::string>& text, double delay) {
  showAppMessageStatusBar(text, true, delay);
}

void BBSDelegate::showAppMessageStatusBar(const std::optional<std::string>& text, bool delayHide,
                                          double delay) {
  // No text shows nothing and does not load the view. The view is loaded on first use and then
  // reused; after a failed load the next message tries again.
  if (!text) return;
  if (!messageView_) messageView_ = Utility::loadNib<AGMessageView>("AGMessageView");
  if (!messageView_) {
    qlog("The message strip cannot be loaded: \"" + *text + "\" is not shown");
    return;
  }
  messageView_->showMessage(*text, delayHide, delay);
}

void BBSDelegate::hideAppMessageStatusBar() {
  // Does not load the strip merely to hide it.
  if (messageView_) messageView_->hideUI();
}

std::shared_ptr<UIWindow> BBSDelegate::appFirstWindow() const {
  const auto windows = UIApplication::sharedApplication()->windows();
  // Falls back to the delegate's own window, which may itself be null before launch.
  return windows.empty() ? window_ : windows.front();
}

CGRect BBSDelegate::appWindowScreenRect() const {
  // Tries the first window, then the main screen, then an empty rectangle, so callers get a usable
  // value even before there is a window.
  if (auto first = appFirstWindow()) return first->bounds();
  if (auto screen = UIScreen::mainScreen()) return screen->bounds();
  return CGRectZero;
}

// ---- Analytics ----

void BBSDelegate::trackEventWithCategory(const Value& category, const Value& action,
                                         const Value& label, const Value& value) {
  // An event with all four parts nil carries nothing and is dropped; one set part is enough, as
  // with the launch count.
  if (category.isNil() && action.isNil() && label.isNil() && value.isNil()) return;
  if (!tracker_) return;  // analytics is not configured
  tracker_->send(AnalyticsHitBuilder::createEvent(category, action, label, value));
  // Sends at once instead of waiting for the dispatch interval set in startGoogleTracker().
  AnalyticsService::shared().dispatch();
}

void BBSDelegate::trackCategory(const std::string& category) {
  trackEventWithCategory(Value(category), Value("UIShow"), Value("View"), Value());
}

void BBSDelegate::trackNativeAdClick() {
  trackEventWithCategory(Value("inmobi_native_ads"), Value("Click"), Value("View"), Value());
}

void BBSDelegate::inmobiNativeAdsClick(const Notification& notification) {
  (void)notification;
  trackNativeAdClick();
}

// ---- Pictures ----

void BBSDelegate::WOptionResult(HttpRequest& request, const SharedData& result,
                                const std::optional<Error>& error) {
  if (error) {
    NLBaseAlert::ShowTipMessage("下载图片失败！");
    return;
  }
  // The request says what its picture is for: "use" 0 saves it to the album, 1 mails it. A missing
  // or different value ends here without a tip.
  const Value& use = request.userInfo().get("use");
  if (use.isNil()) return;
  const int32_t kind = use.intValue();
  if (kind != 0 && kind != 1) return;
  // An empty answer and data that is not a picture both leave `image` unset and give the same tip
  // as a failed download.
  std::optional<UIImage> image = result ? UIImage::fromData(result) : std::nullopt;
  if (!image) {
    NLBaseAlert::ShowTipMessage("下载图片失败！");
    return;
  }
  if (kind == 0) {
    saveImageToPhotoAlbum(*image);
  } else {
    sendImageFromEmail(*image);
  }
}

void BBSDelegate::saveImageToPhotoAlbum(const UIImage& image) {
  // Saving finishes later through the callback; if the delegate has gone by then, no tip is shown.
  std::weak_ptr<BBSDelegate> weak = self();
  UIImageWriteToSavedPhotosAlbum(image, [weak](const UIImage& saved,
                                               const std::optional<Error>& error) {
    if (auto d = weak.lock()) d->imageSavedToPhotosAlbum(saved, error);
  });
}

void BBSDelegate::imageSavedToPhotosAlbum(const UIImage& image,
                                          const std::optional<Error>& error) {
  (void)image;
  NLBaseAlert::ShowTipMessage(error ? error->localizedDescription() : "图片已经保存到相册！");
}

void BBSDelegate::sendImageFromEmail(const UIImage& image) {
  // Checked first, so a device without a mail account gets its own message and no PNG is made for
  // nothing.
  if (!MFMailComposeViewController::canSendMail()) {
    NLBaseAlert::ShowTipMessage("你不能发送邮件,请检查你的配置");
    return;
  }
  auto visible = navigationController_ ? navigationController_->visibleViewController() : nullptr;
  auto png = UIImagePNGRepresentation(image);
  // Both the presenting screen and the PNG are needed; the log tells which was missing, while the
  // user sees one general tip.
  if (!visible || !png) {
    qlog(!visible ? "No screen to present the mail composer from: the picture is not mailed"
                  : "The picture has no PNG form: it is not mailed");
    NLBaseAlert::ShowTipMessage("发送失败，请检查你的配置");
    return;
  }
  auto composer = KWMFMailComposeViewController::create();
  // The delegate link is what closes the composer: mailComposeController() dismisses it when the
  // user is done.
  composer->setMailComposeDelegate(std::static_pointer_cast<MFMailComposeViewControllerDelegate>(self()));
  composer->setSubject("");
  // The signature starts with a line break of its own, so the body opens with two, leaving room to
  // write above it. False marks the body as plain text, not HTML.
  composer->setMessageBody(std::string("\r\n") + kMailSignature, false);
  // The PNG bytes are moved out; `png` must not be used after this.
  composer->addAttachmentData(std::move(*png), "application/imag", "image.png");
  visible->presentViewController(composer, true);
}

void BBSDelegate::mailComposeController(MFMailComposeViewController& controller,
                                        MFMailComposeResult result,
                                        const std::optional<Error>& error) {
  (void)error;
  // The composer does not close by itself, so it is dismissed whatever the result, through the
  // screen that presented it.
  if (auto presenter = controller.presentingViewController()) {
    presenter->dismissViewControllerAnimated(true);
  }
  // Only sending and failing give a tip; a cancelled or saved draft closes silently.
  if (result == MFMailComposeResult::Sent) {
    NLBaseAlert::ShowTipMessage("发送完成!");
  } else if (result == MFMailComposeResult::Failed) {
    NLBaseAlert::ShowTipMessage("发送失败，请检查你的配置");
  }
}

void BBSDelegate::cancelAllImageDownload() {
  if (auto queue = DownloadImage::defaultCenter()) queue->cancelAllNetWorkRequest();
}

}  // namespace qimu
