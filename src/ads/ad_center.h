#pragma once
// AdCenter: the one object through which the application shows advertising. It owns the
// mediation service's banner (placed in a container view the thread reader shows at the
// bottom of the screen while its bars are hidden), the mediation service's native ads
// (reloaded every 60 s under the show-rate rule and handed out one per ad row of the topic
// lists) and the factories of the two native-ad networks' objects; its full-screen and
// splash routes exist but nothing switches them on.
//
// Without a mediation key nothing is requested. Main thread.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_item_obj.h"
#include "engine/app/ad_center_services.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/object.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/mg_banner_view.h"
#include "platform/services/mg_native_ads.h"
#include "platform/services/mg_splash.h"
#include "platform/ui/geometry.h"

namespace qimu {

class IMNativeExtended;
class UIWindow;

inline constexpr char kAdGetRemoveNotification[] = "__AD_GET_REMOVE_NOTIFICATION__";

class AdCenter : public Object,
                 public AdCenterServices,
                 public MGBannerViewDelegate,
                 public MGBrowserDelegate,
                 public MGAnimationDelegate,
                 public MGNativeAdsDelegate,
                 public MGSplashDelegate {
 public:
  AdCenter();
  ~AdCenter() override;
  std::string className() const override { return "AdCenter"; }

  // The application context's centre, made on first use; `+releaseCenter` forgets it.
  static std::shared_ptr<AdCenter> defaultCenter();
  static void ReleaseCenter();
  // The process-wide banner state: -1 at start and after the container left the screen, 1
  // once a banner was placed.
  static int bannerState();

  // ---- Configuration ----
  void setMGLicense(const std::optional<std::string>& key) override { license_MG_ = key; }
  void setCellAdsID(const std::optional<std::string>& key) override { cellAdsID_ = key; }
  void setWebAdsID(const std::optional<std::string>& key) override { webAdsID_ = key; }
  void setGdtAppId(const std::optional<std::string>& id) override { gdtAppId_ = id; }
  void setGdtCellAdsId(const std::optional<std::string>& id) override { gdtCellAdsId_ = id; }
  void setGdtWebAdsId(const std::optional<std::string>& id) override { gdtWebAdsId_ = id; }
  void setAppRootViewController(const std::shared_ptr<UIViewController>& controller) override {
    appRootViewController_ = controller;
  }
  void setRootViewController(const std::shared_ptr<UIViewController>& controller) override {
    rootViewController_ = controller;
  }
  const std::optional<std::string>& MGLicenseKey() const { return license_MG_; }
  std::shared_ptr<UIViewController> adRootViewController() const { return rootViewController_; }
  std::shared_ptr<UIViewController> adAppRootViewController() const {
    return appRootViewController_;
  }
  void initMoGoNativeAds() override;
  void load() override { startAdsUpdate(); }
  void releaseCenter() override { ReleaseCenter(); }

  // ---- Banner ----
  void startAdRequest() override;
  std::shared_ptr<UIView> getContainerView() override;
  bool isLoadAd() override;
  bool isHaveAdOk() const { return MG_load_; }
  CGSize getContainerViewSize() const;
  CGSize requestAdOfSize() const { return size_MG_; }
  void setMGSize(CGSize size);
  void enableMG(bool enable) { enableMG_ = enable; }
  void enableMGFULLAD(bool enable) { MGFULLAD_ = enable; }
  int MGRequestViewType() const;
  void MGRequestAd();
  bool showAD(const std::shared_ptr<UIView>& view, int adType);
  void releaesMGBannerAd();
  void releaesAllMG();
  void releaseAd();
  std::shared_ptr<MGBannerView> bannerView() const { return MGView_; }

  // ---- Native ads of the mediation service ----
  bool isLoadNativeAds() override { return nativeLoaded_; }
  void loadNativeAds() override;
  void loadAdTimeHandle() { loadNativeAds(); }
  void startAdsUpdate();
  void stopAdsUpdate();
  bool nativeAdReady() override { return !nativeInfoAds_.empty(); }
  MGNativeAdItemPtr getNativeAdForIndex(long index) override;
  MGNativeAdItemPtr getAbleShowNativeAd();
  void clearMogoNativeAds();
  void endMogoNativeAds();
  // Does nothing: the native ads are taken down by clearMogoNativeAds.
  void removeAllNative_AD() {}
  const std::vector<MGNativeAdItemPtr>& nativeInfoAds() const { return nativeInfoAds_; }
  const std::vector<MGNativeAdItemPtr>& didShowNativeInfoAds() const {
    return didShowNativeInfoAds_;
  }
  bool isNativeLoading() const { return isNativeLoading_; }

  // ---- Native-ad objects of the networks ----
  std::shared_ptr<GDTNativeAdExtendedServices> getGDTNativeAdsForType(int type) override;
  std::shared_ptr<IMNativeExtended> getNativeAdsForType(int type);

  // ---- Full screen and splash ----
  bool isInterstitialReady() const;
  void stopInterstitial();
  bool presentFullAd();
  void removeFullAd();
  void showSplashAd(const std::shared_ptr<UIWindow>& window);

  // ---- The mediation service's callbacks ----
  void bannerRequestStarted(MGBannerView& banner) override;
  void bannerDidReceiveAd(MGBannerView& banner) override;
  void bannerDidFailToReceiveAd(MGBannerView& banner, const Error& error) override;
  void bannerClicked(MGBannerView& banner) override;
  void bannerClosed(MGBannerView& banner) override;
  void browserWillAppear() override;
  void browserDidAppear() override;
  void browserWillClose() override;
  void browserDidClose() override;
  void browserShare() override;
  void nativeAdsDidLoad(std::optional<std::vector<MGNativeAdItemPtr>> items) override;
  void nativeAdsDidFail(int code) override;
  // The controller the ads' full-screen pages are presented from.
  std::shared_ptr<UIViewController> viewControllerForPresentingModalView() const;

 private:
  std::shared_ptr<AdCenter> self() {
    return std::static_pointer_cast<AdCenter>(shared_from_this());
  }
  void private_MGRequestAd();
  void private_MGFullRequestAd();
  void delay_postGetAdMessage();
  void takeBannerDown();
  // The result of a native load, on the main thread.
  void takeNativeAds(std::optional<std::vector<MGNativeAdItemPtr>> items);
  void nativeLoadFailed(int code);
  // After a click, the browser's close and a share: nothing more is taken down.
  void onClickDelayRemoveAd() {}

  std::shared_ptr<MGBannerView> MGView_;
  std::shared_ptr<MGSplash> splashAds_;
  bool MG_load_ = false;
  std::shared_ptr<UIView> containerView_;
  std::shared_ptr<UIViewController> rootViewController_;
  std::shared_ptr<UIViewController> appRootViewController_;
  CGSize size_MG_{};
  CGSize bgSize_MG_{};
  bool enableMG_ = true;
  bool MGFULLAD_ = false;
  std::optional<std::string> license_MG_;
  bool nativeLoaded_ = false;
  std::shared_ptr<AdItemObj> mFullAd_;
  std::optional<std::string> cellAdsID_, webAdsID_;
  std::optional<std::string> gdtAppId_, gdtCellAdsId_, gdtWebAdsId_;
  std::vector<MGNativeAdItemPtr> nativeInfoAds_;
  std::vector<MGNativeAdItemPtr> didShowNativeInfoAds_;
  bool isNativeLoading_ = false;
  std::shared_ptr<Timer> nativeLoadTimer_;
  bool ipadDisableBanner_ = false;
  mutable std::mutex containerMutex_;
  ObserverToken memoryWarning_;
};

}  // namespace qimu
