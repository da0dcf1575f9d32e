/*
 * Runs the app's ads from one shared centre: a banner inside a container view, a pool of native
 * ads, a full-screen ad and a splash ad. Requests create the banner and full-screen objects once
 * and reuse them; the banner's callbacks then show it and lead to the notifications the rest of
 * the app listens for. Native ads come in batches: loadNativeAds asks for one, takeNativeAds
 * replaces the pool, and the getters hand items out. Teardown cancels pending requests by name,
 * detaches delegates before dropping the objects and announces what left the screen.
 */
#include "ads/ad_center.h"

#include <algorithm>
#include <cstdio>

#include "ads/gdt_native_ad_extended.h"
#include "ads/im_native_extended.h"
#include "ads/on_main_thread.h"
#include "common/app/utility.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"
#include "platform/services/im_native.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_view.h"
#include "platform/ui/ui_view_controller.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

// The application context's centre and banner state.
struct AdCenterState {
  std::mutex mutex;
  std::shared_ptr<AdCenter> center;
  // -1 until a banner is shown; showAD sets 1, and releaseAd sets -1 again when it takes the
  // container out of its view.
  int bannerState = -1;
};

// The state belongs to the current application context, so another context has a centre of its
// own.
AdCenterState& centerState() { return AppContext::current().state<AdCenterState>(); }

constexpr double kNativeReloadSeconds = 60;
constexpr int kBannerViewPointType = 128;

// An id of fewer than two characters counts as not configured.
bool usableId(const std::optional<std::string>& id) { return id && id->size() >= 2; }

}  // namespace

std::shared_ptr<AdCenter> AdCenter::defaultCenter() {
  AdCenterState& state = centerState();
  std::lock_guard lock(state.mutex);
  // Created under the lock, so two first callers get the same centre.
  if (!state.center) state.center = std::make_shared<AdCenter>();
  return state.center;
}

void AdCenter::ReleaseCenter() {
  // The pointer is moved out under the lock, but the release runs after it: releaseAd posts
  // notifications, and an observer calling defaultCenter would otherwise wait for a mutex its own
  // thread holds. Such an observer gets a new centre.
  std::shared_ptr<AdCenter> center;
  {
    AdCenterState& state = centerState();
    std::lock_guard lock(state.mutex);
    center = std::move(state.center);
  }
  if (center) center->releaseAd();
}

int AdCenter::bannerState() { return centerState().bannerState; }

AdCenter::AdCenter() {
  if (Utility::isiPad()) {
    size_MG_ = CGSizeMake(702, 110);
    bgSize_MG_ = size_MG_;
  } else {
    // size_MG_ decides the kind of banner asked for, bgSize_MG_ the container and the banner's
    // frame. Larger phones still ask for 320 x 50 but give it a container of 375 x 60 or 414 x 60.
    size_MG_ = CGSizeMake(320, 50);
    if (Utility::isRetain6Device()) {
      bgSize_MG_ = CGSizeMake(375, 60);
    } else if (Utility::isRetain6PlusDevice()) {
      bgSize_MG_ = CGSizeMake(414, 60);
    } else {
      bgSize_MG_ = size_MG_;
    }
  }
  containerView_ = std::make_shared<UIView>(CGRectMake(0, 0, bgSize_MG_.width, bgSize_MG_.height));
  containerView_->layer()->setMasksToBounds(true);
  containerView_->setClipsToBounds(true);
  containerView_->setAutoresizesSubviews(true);
  containerView_->setBackgroundColor(UIColor::clearColor());
  // With this set, private_MGRequestAd returns before creating a banner.
  ipadDisableBanner_ = Utility::isiPad();
  // A memory warning frees nothing here.
  memoryWarning_ = NotificationCenter::defaultCenter().addObserver(
      UIApplicationDidReceiveMemoryWarningNotification, nullptr, [](const Notification&) {});
}

AdCenter::~AdCenter() {
  NotificationCenter::defaultCenter().removeObserver(memoryWarning_);
  // Delayed calls are filed under this address, so they have to go before the object does.
  RunLoop::main().cancelPerforms(this);
  if (nativeLoadTimer_) nativeLoadTimer_->invalidate();
}

// ---- Banner ----

void AdCenter::startAdRequest() {
  // Without a banner the container is left alone, and a request goes out only for the full-screen
  // ad.
  if (!enableMG_) {
    if (MGFULLAD_) MGRequestAd();
    return;
  }
  // A negative size given to setMGSize ends up as 0 here.
  const CGSize size = CGSizeMake(std::max(0.0, bgSize_MG_.width), std::max(0.0, bgSize_MG_.height));
  {
    // The scope ends the lock before MGRequestAd, which gets to getContainerView and takes
    // containerMutex_ again.
    std::lock_guard lock(containerMutex_);
    if (containerView_) {
      CGRect frame = containerView_->frame();
      frame.size = size;
      containerView_->setFrame(frame);
    } else {
      containerView_ = std::make_shared<UIView>(CGRectMake(0, 0, size.width, size.height));
      containerView_->layer()->setMasksToBounds(true);
      containerView_->setBackgroundColor(UIColor::clearColor());
    }
    containerView_->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
  }
  MGRequestAd();
}

std::shared_ptr<UIView> AdCenter::getContainerView() {
  std::lock_guard lock(containerMutex_);
  return containerView_;
}

// A received ad is not enough: the banner must also sit in a view at this moment.
bool AdCenter::isLoadAd() { return MG_load_ && MGView_ && MGView_->superview() != nullptr; }

CGSize AdCenter::getContainerViewSize() const {
  std::lock_guard lock(containerMutex_);
  return containerView_ ? containerView_->bounds().size : CGSizeMake(0, 0);
}

void AdCenter::setMGSize(CGSize size) {
  bgSize_MG_ = size;
  // Without a banner the size is only remembered, and startAdRequest applies it to the container.
  if (MGView_ && containerView_) containerView_->setFrame(CGRectMake(0, 0, size.width, size.height));
}

// The sizes set in the constructor give 1 for 320 x 50 and 2 for 702 x 110. A 320 wide banner of
// height 200 or more gets the same type as a 300 wide one, and widths outside the listed ranges
// get 0.
int AdCenter::MGRequestViewType() const {
  const double w = size_MG_.width;
  const double h = size_MG_.height;
  if (w == 300) return 4;
  if (w == 320) return h < 200 ? 1 : 4;
  if (w > 700) return 2;
  if (w >= 468 && w <= 508) return 3;
  return 0;
}

void AdCenter::MGRequestAd() {
  // Drops requests still waiting under these names, so that they do not run again after the direct
  // calls below.
  RunLoop::main().cancelPerforms(this, "private_MGRequestAd");
  RunLoop::main().cancelPerforms(this, "private_MGFullRequestAd");
  private_MGRequestAd();
  private_MGFullRequestAd();
}

void AdCenter::private_MGRequestAd() {
  if (!enableMG_ || !license_MG_ || license_MG_->empty() || ipadDisableBanner_) return;
  std::shared_ptr<UIView> container = getContainerView();
  // An existing banner is never created anew: it stays where it is in the current container, or
  // else moves there from its former view.
  if (MGView_) {
    if (MGView_->superview() == container.get()) return;
    MGView_->removeFromSuperview();
    if (container) container->addSubview(MGView_);
    return;
  }
  MGView_ = MGBannerView::create(*license_MG_, MGRequestViewType(), self(), true);
  MGView_->setBrowserDelegate(self());
  MGView_->setAnimationDelegate(self());
  MGView_->setViewPointType(kBannerViewPointType);
  MGView_->setFrame(CGRectMake(0, 0, bgSize_MG_.width, bgSize_MG_.height));
  if (container) container->addSubview(MGView_);
}

void AdCenter::private_MGFullRequestAd() {
  // mFullAd_ stays set until removeFullAd, so repeated requests keep the one object.
  if (!MGFULLAD_ || mFullAd_ || !license_MG_ || license_MG_->empty()) return;
  mFullAd_ = std::make_shared<AdItemObj>();
  // The application's root controller comes first here, whereas
  // viewControllerForPresentingModalView prefers rootViewController_.
  mFullAd_->initWithKey(*license_MG_,
                        appRootViewController_ ? appRootViewController_ : rootViewController_);
}

bool AdCenter::showAD(const std::shared_ptr<UIView>& view, int adType) {
  std::shared_ptr<UIView> container = getContainerView();
  if (!container || !view) return false;
  if (adType != 0) return false;
  // A view still in another parent is taken out first; one already in the container is only placed
  // again.
  if (view->superview() && view->superview() != container.get()) view->removeFromSuperview();
  container->addSubview(view);
  const CGSize size = container->bounds().size;
  // Centres the view and rests it on the lower edge: a 320 x 50 view in a 375 x 60 container gets
  // the centre (187.5, 35), which leaves the spare 10 points above it.
  view->setCenter(CGPointMake(size.width * 0.5, size.height - view->bounds().size.height * 0.5));
  centerState().bannerState = 1;
  delay_postGetAdMessage();
  return true;
}

void AdCenter::delay_postGetAdMessage() {
  // Restarting the delay merges several shows in quick succession into one notification. The state
  // is read when the call runs, not when it is scheduled.
  RunLoop::main().cancelPerforms(this, "postGetAdMessage");
  RunLoop::main().performAfter(0.01, this, "postGetAdMessage", [] {
    NotificationCenter::defaultCenter().post(kAdGetFinishNotification,
                                             Value(int32_t(centerState().bannerState)));
  });
}

void AdCenter::takeBannerDown() {
  if (!MGView_) return;
  // Delegates are cleared before the view goes, so its removal does not call back through them.
  MGView_->setBrowserDelegate({});
  MGView_->setDelegate({});
  const bool inView = MGView_->superview() != nullptr;
  if (inView) MGView_->removeFromSuperview();
  MGView_.reset();
  // Posted last, when MGView_ is already empty, and only if the banner was in a view. The value -2
  // tells this apart from the -1 that releaseAd posts for the container.
  if (inView) NotificationCenter::defaultCenter().post(kAdGetRemoveNotification, Value(int32_t(-2)));
}

void AdCenter::releaesMGBannerAd() {
  RunLoop::main().cancelPerforms(this, "private_MGFullRequestAd");
  RunLoop::main().cancelPerforms(this, "private_MGRequestAd");
  takeBannerDown();
  MG_load_ = false;
}

void AdCenter::releaesAllMG() {
  RunLoop::main().cancelPerforms(this, "private_MGFullRequestAd");
  RunLoop::main().cancelPerforms(this, "private_MGRequestAd");
  // The timer stops before the native lists are emptied, so no later tick works on them.
  stopAdsUpdate();
  removeAllNative_AD();
  clearMogoNativeAds();
  removeFullAd();
  nativeInfoAds_.clear();
  didShowNativeInfoAds_.clear();
  takeBannerDown();
  if (splashAds_) {
    splashAds_->setDelegate({});
    splashAds_.reset();
  }
  MG_load_ = false;
}

// With a banner on screen observers get two notifications, first -2 for the banner and then -1 for
// the container.
void AdCenter::releaseAd() {
  releaesAllMG();
  std::shared_ptr<UIView> container = getContainerView();
  if (container && container->superview()) {
    container->removeFromSuperview();
    centerState().bannerState = -1;
    NotificationCenter::defaultCenter().post(kAdGetRemoveNotification, Value(int32_t(-1)));
  }
}

// ---- Banner callbacks ----

void AdCenter::bannerRequestStarted(MGBannerView&) { qlog("广告开始请求回调"); }

void AdCenter::bannerDidReceiveAd(MGBannerView& banner) {
  qlog("广告接收成功回调");
  // Set before showAD, so isLoadAd already holds once the view is in the container.
  MG_load_ = true;
  showAD(banner.sharedView(), 0);
}

void AdCenter::bannerDidFailToReceiveAd(MGBannerView&, const Error& error) {
  qlog("广告接收失败回调:" + error.localizedDescription());
}

void AdCenter::bannerClicked(MGBannerView&) {
  qlog("点击广告回调");
  onClickDelayRemoveAd();
}

void AdCenter::bannerClosed(MGBannerView&) { qlog("广告关闭回调"); }
void AdCenter::browserWillAppear() { qlog("浏览器将要展示"); }
void AdCenter::browserDidAppear() { qlog("浏览器已经展示"); }
void AdCenter::browserWillClose() { qlog("浏览器将要关闭"); }

void AdCenter::browserDidClose() {
  qlog("浏览器已经关闭");
  onClickDelayRemoveAd();
}

void AdCenter::browserShare() { onClickDelayRemoveAd(); }

std::shared_ptr<UIViewController> AdCenter::viewControllerForPresentingModalView() const {
  return rootViewController_ ? rootViewController_ : appRootViewController_;
}

// ---- Native ads ----

void AdCenter::initMoGoNativeAds() {
  // Without a view controller nothing is set up and nativeLoaded_ stays false, so a later
  // loadNativeAds tries again.
  if (nativeLoaded_ || (!rootViewController_ && !appRootViewController_)) return;
  MGNativeAds::shared().setUp(license_MG_.value_or(""), self(), Utility::isiPad() ? 308 : 108);
  nativeInfoAds_.clear();
  didShowNativeInfoAds_.clear();
  // Means that loading is set up, not that ads have arrived.
  nativeLoaded_ = true;
}

void AdCenter::startAdsUpdate() {
  if (nativeLoadTimer_) return;
  // The centre owns the timer, so a strong pointer in the callback would keep both alive for good.
  std::weak_ptr<AdCenter> weak = self();
  nativeLoadTimer_ = Timer::scheduled(kNativeReloadSeconds, true, [weak](Timer&) {
    if (auto center = weak.lock()) center->loadAdTimeHandle();
  });
  // The first load does not wait for the 60 second interval.
  nativeLoadTimer_->fire();
}

void AdCenter::stopAdsUpdate() {
  if (!nativeLoadTimer_) return;
  nativeLoadTimer_->invalidate();
  nativeLoadTimer_.reset();
}

void AdCenter::loadNativeAds() {
  if (isNativeLoading_) return;
  if (!MGNativeAds::shared().delegate()) {
    initMoGoNativeAds();
  } else if (!nativeInfoAds_.empty()) {
    const double held = static_cast<double>(nativeInfoAds_.size());
    // Counts hand-outs by getNativeAdForIndex, the same item repeatedly if asked for again. With 6
    // held, 4 shown give 4 / 10 = 0.4 and the pool is kept; 6 shown give 0.5 and a new batch is
    // loaded. The pool is not empty here, so the divisor is never 0.
    const double shown = static_cast<double>(didShowNativeInfoAds_.size());
    const float rate = static_cast<float>(shown / (held + shown));
    if (rate < 0.5f) {
      char line[64];
      std::snprintf(line, sizeof line, "NATIVE AD SHOW RATE:%f <0.5", static_cast<double>(rate));
      qlog(line);
      // Nothing was handed out yet, so observers are told again that ads are there to take.
      if (didShowNativeInfoAds_.empty()) {
        NotificationCenter::defaultCenter().post(kAdGetNativeAdsLoadFinishedNotification);
      }
      return;
    }
  }
  if (nativeLoaded_ && !isNativeLoading_) {
    qlog("NATIVE AD WILL LOAD.");
    // Keeps further calls out until takeNativeAds, nativeLoadFailed or clearMogoNativeAds resets
    // it.
    isNativeLoading_ = true;
    MGNativeAds::shared().load();
  }
}

void AdCenter::nativeAdsDidLoad(std::optional<std::vector<MGNativeAdItemPtr>> items) {
  // The items move into the closure, and the lists are changed only once onMainThread runs it,
  // since they have no lock of their own.
  onMainThread(*this, [items = std::move(items)](AdCenter& center) mutable {
    center.takeNativeAds(std::move(items));
  });
}

void AdCenter::takeNativeAds(std::optional<std::vector<MGNativeAdItemPtr>> items) {
  isNativeLoading_ = false;
  // No value keeps the old pool and its count of shown ads, whereas an empty list replaces both.
  if (!items) return;
  nativeInfoAds_ = std::move(*items);
  didShowNativeInfoAds_.clear();
  NotificationCenter::defaultCenter().post(kAdGetNativeAdsLoadFinishedNotification);
}

void AdCenter::nativeAdsDidFail(int code) {
  onMainThread(*this, [code](AdCenter& center) { center.nativeLoadFailed(code); });
}

void AdCenter::nativeLoadFailed(int code) {
  isNativeLoading_ = false;
  qlog("requestNativeAdFail:" + std::to_string(code));
}

MGNativeAdItemPtr AdCenter::getNativeAdForIndex(long index) {
  if (nativeInfoAds_.empty()) {
    // The caller gets nothing this time; kAdGetNativeAdsLoadFinishedNotification tells when to ask
    // again.
    loadNativeAds();
    return nullptr;
  }
  const unsigned long count = nativeInfoAds_.size();
  // Indexes past the end wrap round: 7 with 5 ads gives item 2. The unsigned cast keeps a negative
  // index in range too.
  MGNativeAdItemPtr item = nativeInfoAds_[static_cast<unsigned long>(index) % count];
  didShowNativeInfoAds_.push_back(item);
  return item;
}

MGNativeAdItemPtr AdCenter::getAbleShowNativeAd() {
  if (nativeInfoAds_.empty()) {
    loadNativeAds();
    return nullptr;
  }
  MGNativeAdItemPtr item = nativeInfoAds_.front();
  // Moves the item to the back, so A, B, C hands out A and leaves B, C, A. This does not count as
  // shown in loadNativeAds.
  nativeInfoAds_.erase(nativeInfoAds_.begin());
  nativeInfoAds_.push_back(item);
  return item;
}

void AdCenter::clearMogoNativeAds() {
  MGNativeAds::shared().clearDelegate();
  nativeInfoAds_.clear();
  didShowNativeInfoAds_.clear();
  NotificationCenter::defaultCenter().post(kAdGetNativeAdsLoadFinishedNotification);
  isNativeLoading_ = false;
  // Makes the next loadNativeAds go through initMoGoNativeAds again.
  nativeLoaded_ = false;
}

void AdCenter::endMogoNativeAds() {
  MGNativeAds::shared().clearDelegate();
  clearMogoNativeAds();
}

// ---- Native-ad objects of the networks ----

std::shared_ptr<GDTNativeAdExtendedServices> AdCenter::getGDTNativeAdsForType(int type) {
  if (!gdtAppId_ || gdtAppId_->empty()) return nullptr;
  // Type 0 uses the id for list cells, other types the one for web pages.
  const std::optional<std::string>& placement = type != 0 ? gdtWebAdsId_ : gdtCellAdsId_;
  if (!usableId(placement)) return nullptr;
  return GDTNativeAdExtended::initWithAppkey(*gdtAppId_, *placement, type);
}

std::shared_ptr<IMNativeExtended> AdCenter::getNativeAdsForType(int type) {
  const std::optional<std::string>& key = type != 0 ? webAdsID_ : cellAdsID_;
  if (!usableId(key)) return nullptr;
  // The SDK is initialised with the same key before an ad object is made from it.
  IMSdk::initWithKey(*key);
  return IMNativeExtended::initWithAppId(*key, type);
}

// ---- Full screen and splash ----

bool AdCenter::isInterstitialReady() const {
  return MGFULLAD_ && mFullAd_ && mFullAd_->isInterstitialReady();
}

void AdCenter::stopInterstitial() {
  if (MGFULLAD_ && mFullAd_) mFullAd_->stopInterstitial();
}

bool AdCenter::presentFullAd() {
  // This check also guarantees that mFullAd_ is set for the call below.
  if (!isInterstitialReady()) return false;
  return mFullAd_->presentFullAd();
}

void AdCenter::removeFullAd() {
  if (!mFullAd_) return;
  mFullAd_->clearAd();
  // With the pointer empty, private_MGFullRequestAd can create a new one.
  mFullAd_.reset();
}

void AdCenter::showSplashAd(const std::shared_ptr<UIWindow>& window) {
  if (splashAds_) {
    // A splash still under way loses its delegate first, so its late callbacks are not taken for
    // those of the new one.
    splashAds_->setDelegate({});
    splashAds_.reset();
  }
  splashAds_ = std::make_shared<MGSplash>(license_MG_.value_or(""), self(), window);
  splashAds_->requestSplash();
}

}  // namespace qimu
