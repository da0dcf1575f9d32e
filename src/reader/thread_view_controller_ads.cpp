// The reader's ads: the ad centre's banner, shown at the bottom of the screen while the bars
// are hidden, and the native-ad blocks of the thread page. The page asks the ad centre once
// for the second network's native-ad object of type 1 (page), starts its reloads, and writes
// the first ad it holds into the "nativead_gdt" slot after the starter's post each time the
// object announces new ads; the block is kept and written into every later rendering of the
// posts. The first network's object is given to the reader, never made by it.
#include "common/app/utility.h"
#include "common/collections/nsdictionary_ex.h"
#include "engine/app/ad_center_services.h"
#include "platform/ui/ui_view.h"
#include "reader/thread_view_controller.h"

namespace qimu {
namespace {

// The page slots of the two networks' blocks.
constexpr char kGDTAdSlot[] = "nativead_gdt";
constexpr char kWebAdSlot[] = "nativead";

// A text of an ad's properties; absent when missing, not a text or empty.
std::optional<std::string> adText(const Dictionary& properties, std::string_view key) {
  const Value value = stringValueForKey(properties, key);
  const std::string* text = value.string();
  if (!text || text->empty()) return std::nullopt;
  return *text;
}

constexpr UIViewAutoresizing kBottomCentredMask = UIViewAutoresizingFlexibleLeftMargin |
                                                  UIViewAutoresizingFlexibleRightMargin |
                                                  UIViewAutoresizingFlexibleTopMargin;

}  // namespace

// ---- Banner ----

UIViewPtr ThreadViewController::bannerContainer() {
  std::shared_ptr<AdCenterServices> center = AdCenterServices::defaultCenter();
  return center ? center->getContainerView() : nullptr;
}

void ThreadViewController::observeBanner() {
  std::weak_ptr<ThreadViewController> weak = selfPtr();
  NotificationCenter::defaultCenter().addObserver(this, kAdGetFinishNotification, nullptr,
                                                  [weak](const Notification& notification) {
                                                    if (auto self = weak.lock())
                                                      self->didAdShow(notification);
                                                  });
}

bool ThreadViewController::liftBannerInPlaceOfBar() {
  std::shared_ptr<AdCenterServices> center = AdCenterServices::defaultCenter();
  UIViewPtr container = center ? center->getContainerView() : nullptr;
  if (!container) return false;
  container->setAutoresizingMask(kBottomCentredMask);
  if (!center->isLoadAd() || !shuldShowAd() || !isViewLoaded()) return false;

  UIViewPtr root = view();
  const CGSize size = root->bounds().size;
  container->setCenter(
      CGPointMake(size.width / 2, size.height + container->bounds().size.height / 2));
  root->addSubview(container);
  if (whiteToolbar_) {
    whiteToolbar_->setCenter(
        CGPointMake(size.width / 2, size.height + whiteToolbar_->bounds().size.height / 2));
  }
  UIView::animateWithDuration(0.25, [container, root] {
    const CGSize bounds = root->bounds().size;
    container->setCenter(
        CGPointMake(bounds.width / 2, bounds.height - container->bounds().size.height / 2));
  });
  return true;
}

void ThreadViewController::didAdShow(const Notification&) {
  if (showToolbar_ || !isViewLoaded() || !shuldShowAd()) return;
  std::shared_ptr<AdCenterServices> center = AdCenterServices::defaultCenter();
  if (!center || !center->isLoadAd()) return;
  UIViewPtr container = center->getContainerView();
  if (!container) return;
  if (Utility::isiPad()) {
    ipadAdCenter(container);
  } else {
    iphoneAdCenter(container);
  }
  if (!container->superview()) view()->addSubview(container);
}

void ThreadViewController::ipadAdCenter(const UIViewPtr& container) {
  iphoneAdCenter(container);
  if (container) container->setAutoresizingMask(kBottomCentredMask);
}

void ThreadViewController::iphoneAdCenter(const UIViewPtr& container) {
  if (!container || !isViewLoaded()) return;
  const CGSize size = view()->bounds().size;
  container->setCenter(
      CGPointMake(size.width / 2, size.height - container->bounds().size.height / 2));
}

void ThreadViewController::hideAd() {
  if (UIViewPtr container = bannerContainer()) container->removeFromSuperview();
}

// ---- Native ads ----

void ThreadViewController::addObservers() {
  KWProgressKeyViewController::addObservers();
  std::weak_ptr<ThreadViewController> weak = selfPtr();
  NotificationCenter::defaultCenter().addObserver(this, kAdGetNativeAdsLoadFinishedNotification,
                                                  nullptr,
                                                  [weak](const Notification& notification) {
                                                    if (auto self = weak.lock())
                                                      self->natvieAdsNotification(notification);
                                                  });
}

void ThreadViewController::removeObservers() {
  NotificationCenter::defaultCenter().removeObserver(this, kAdGetNativeAdsLoadFinishedNotification);
  KWProgressKeyViewController::removeObservers();
}

void ThreadViewController::initNativeAds() {
  if (!enableWebAd() || nativeGDTAds_) return;
  std::shared_ptr<AdCenterServices> center = AdCenterServices::defaultCenter();
  if (!center) return;
  std::shared_ptr<GDTNativeAdExtendedServices> ads = center->getGDTNativeAdsForType(1);
  if (!ads) return;
  nativeGDTAds_ = ads;
  ads->setController(std::weak_ptr<UIViewController>(selfPtr()));
  ads->startAdsUpdate();
}

void ThreadViewController::natvieAdsNotification(const Notification& notification) {
  if (notification.userInfo.empty()) return;
  const ObjectPtr sender = notification.object.object();
  if (!sender) return;
  void (ThreadViewController::*update)() = nullptr;
  if (nativeAds_ && sender.get() == nativeAds_.get()) {
    update = &ThreadViewController::updateWebAd;
  } else if (nativeGDTAds_ && sender.get() == nativeGDTAds_.get()) {
    update = &ThreadViewController::updateGDTWebAd;
  } else {
    return;
  }
  // Only the thread page's ads (type 1), and only while the page shows ads.
  const Value& type = notification.userInfo["type"];
  if (!type.isNumber() || type.doubleValue() != 1 || !enableWebAd()) return;
  (this->*update)();
}

void ThreadViewController::updateGDTWebAd() {
  if (!nativeGDTAds_) return;
  const std::vector<GDTNativeAdDataPtr> ads = nativeGDTAds_->nativeAdDataArray();
  if (ads.empty() || !ads.front()) return;
  const GDTNativeAdDataPtr& ad = ads.front();
  nativeGDTAds_->attachAd(ad, webView_);
  const Dictionary& properties = ad->properties();
  std::string block = ThreadPageComposer::gdtAdBlock(
      adText(properties, "title"), adText(properties, "desc"), adText(properties, "img"));
  evaluate(ThreadPageComposer::adSlotStatement(kGDTAdSlot, block));
  nativeAdsHtmlGdt_ = std::move(block);
}

void ThreadViewController::updateWebAd() {
  if (!nativeAds_) return;
  if (!nativeAds_->attachedView()) nativeAds_->attachToView(webView_);
  // Content without a title and a landing page makes no ad.
  std::shared_ptr<const NativeAdMetadata> metadata = nativeAds_->metadata();
  if (!metadata) return;
  std::string block = ThreadPageComposer::webAdBlock(metadata->title, metadata->desc);
  // A first block waits for the next rendering of the posts.
  if (!nativeAdsHtml_.empty()) evaluate(ThreadPageComposer::adSlotStatement(kWebAdSlot, block));
  nativeAdsHtml_ = std::move(block);
}

void ThreadViewController::clickGDTWebNativeAd() {
  if (!nativeGDTAds_) return;
  const std::vector<GDTNativeAdDataPtr> ads = nativeGDTAds_->nativeAdDataArray();
  if (!ads.empty()) nativeGDTAds_->clickAd(ads.front());
}

void ThreadViewController::clickWebNativeAd() {
  if (nativeAds_) nativeAds_->handleClick(Dictionary());
}

void ThreadViewController::releaseNativeAds() {
  if (nativeGDTAds_) {
    nativeGDTAds_->setController({});
    nativeGDTAds_->stopAdsUpdate();
    nativeGDTAds_ = nullptr;
  }
  if (nativeAds_) {
    nativeAds_->stopAdsUpdate();
    nativeAds_->detachFromView();
    nativeAds_->setDelegate({});
    nativeAds_ = nullptr;
  }
  nativeAdsHtml_.clear();
  nativeAdsHtmlGdt_.clear();
}

}  // namespace qimu
