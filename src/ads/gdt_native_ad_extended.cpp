/*
 * Loads native ads on a repeating timer, keeps the latest batch and tells observers when a new one
 * is in. initWithAppkey() makes the object its own delegate, so the network's answers come back to
 * it and are passed to the main thread, where takeItems() replaces the batch and posts. clickAd()
 * and nextNativeAdData() work on that same batch, so an item a caller still holds may have left
 * it.
 */
#include "ads/gdt_native_ad_extended.h"

#include "ads/on_main_thread.h"

#include <algorithm>

#include "engine/app/ad_center_services.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"

namespace qimu {
namespace {

constexpr double kGDTReloadSeconds = 60;

}  // namespace

void postNativeAdsLoadFinished(const ObjectPtr& object, int type) {
  const Dictionary info{{"type", Value(int32_t(type))}};
  NotificationCenter& center = NotificationCenter::defaultCenter();
  center.post(kAdGetNativeAdsLoadFinished, Value(object), info);
  center.post(kAdGetNativeAdsLoadFinishedNotification, Value(object), info);
}

GDTNativeAdExtended::GDTNativeAdExtended(std::string appId, std::string placementId, int type)
    : GDTNativeAdExtendedServices(std::move(appId), std::move(placementId)), type_(type) {}

GDTNativeAdExtended::~GDTNativeAdExtended() {
  if (loadTimer_) loadTimer_->invalidate();
}

std::shared_ptr<GDTNativeAdExtended> GDTNativeAdExtended::initWithAppkey(
    const std::string& appId, const std::string& placementId, int type) {
  auto ad = std::make_shared<GDTNativeAdExtended>(appId, placementId, type);
  // Done here and not in the constructor, because the object must already be owned by a shared
  // pointer.
  ad->setDelegate(ad);
  return ad;
}

void GDTNativeAdExtended::startAdsUpdate() {
  if (loadTimer_) return;
  // The timer holds the object until the updates stop.
  auto self = std::static_pointer_cast<GDTNativeAdExtended>(shared_from_this());
  loadTimer_ = Timer::scheduled(kGDTReloadSeconds, true, [self](Timer&) { self->loadAdTimeHandle(); });
  // Fires at once, so that the first load does not wait a full minute.
  loadTimer_->fire();
}

void GDTNativeAdExtended::stopAdsUpdate() {
  if (!loadTimer_) return;
  loadTimer_->invalidate();
  loadTimer_.reset();
}

void GDTNativeAdExtended::nativeAdSuccessToLoad(
    std::optional<std::vector<GDTNativeAdDataPtr>> items) {
  onMainThread(*this, [items = std::move(items)](GDTNativeAdExtended& ad) mutable {
    ad.takeItems(std::move(items));
  });
}

void GDTNativeAdExtended::takeItems(std::optional<std::vector<GDTNativeAdDataPtr>> items) {
  // A null answer keeps the old batch and posts nothing, whereas an empty one replaces it and is
  // posted.
  if (!items) return;
  nativeAdDataArray_ = std::move(*items);
  postNativeAdsLoadFinished(shared_from_this(), type_);
}

void GDTNativeAdExtended::nativeAdFailToLoad(int code) {
  qlog("gdt native ad failed -errorcode: " + std::to_string(code));
}

void GDTNativeAdExtended::clickAd(const GDTNativeAdDataPtr& item) {
  GDTNativeAd::clickAd(item);
  auto held = std::find(nativeAdDataArray_.begin(), nativeAdDataArray_.end(), item);
  // Clicks alone never empty the batch: of two items the first click removes one, and a click on
  // the other leaves it.
  if (held != nativeAdDataArray_.end() && nativeAdDataArray_.size() > 1) {
    nativeAdDataArray_.erase(held);
  }
}

GDTNativeAdDataPtr GDTNativeAdExtended::nextNativeAdData(const GDTNativeAdDataPtr& item) const {
  const std::vector<GDTNativeAdDataPtr> items = nativeAdDataArray_;
  if (items.empty()) return nullptr;
  size_t index = 0;
  if (item) {
    auto held = std::find(items.begin(), items.end(), item);
    // With three items, the one after index 2 is (2 + 1) % 3 = 0, the first again.
    if (held != items.end()) index = (static_cast<size_t>(held - items.begin()) + 1) % items.size();
  }
  return items[index];
}

}  // namespace qimu
