#pragma once
// GDTNativeAdExtended: the second native-ad network's native-ad object with a 60 s reload
// timer, a type (0 list rows, 1 thread page) and notifications telling the screens that new
// ads are there. The ad centre makes it (`getGDTNativeAdsForType`); the thread reader shows
// its first ad in the page's ad block.
//
// Main thread; the network may answer on another thread, and the answer is handled on the
// main thread. The reload timer holds the object: its owner stops the updates before letting
// it go.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/ad_center_services.h"
#include "engine/app/gdt_native_ad_extended_services.h"
#include "platform/foundation/run_loop.h"

namespace qimu {

// Posted beside kAdGetNativeAdsLoadFinishedNotification by both native-ad objects (for the
// list cells bound to them).
inline constexpr char kAdGetNativeAdsLoadFinished[] = "__AD_GET_NATIVE_ADS_LOADFINISHED__";

class GDTNativeAdExtended : public GDTNativeAdExtendedServices, public GDTNativeAdDelegate {
 public:
  GDTNativeAdExtended(std::string appId, std::string placementId, int type);
  ~GDTNativeAdExtended() override;
  std::string className() const override { return "GDTNativeAdExtended"; }

  // `initWithAppkey:placementId:withType:`.
  static std::shared_ptr<GDTNativeAdExtended> initWithAppkey(const std::string& appId,
                                                             const std::string& placementId,
                                                             int type);

  int type() const { return type_; }
  int loadAdCount() const { return loadAdCount_; }
  void startAdsUpdate() override;
  void stopAdsUpdate() override;
  void loadAdTimeHandle() { loadAd(loadAdCount_); }
  bool isReady() const { return !nativeAdDataArray_.empty(); }
  std::vector<GDTNativeAdDataPtr> nativeAdDataArray() const override { return nativeAdDataArray_; }
  // Reports the click and drops the item, unless it is the last one held.
  void clickAd(const GDTNativeAdDataPtr& item) override;
  // The held item after `item` (the first when it is null or no longer held), cyclically.
  GDTNativeAdDataPtr nextNativeAdData(const GDTNativeAdDataPtr& item) const;

  void nativeAdSuccessToLoad(std::optional<std::vector<GDTNativeAdDataPtr>> items) override;
  void nativeAdFailToLoad(int code) override;

 private:
  void takeItems(std::optional<std::vector<GDTNativeAdDataPtr>> items);

  int type_ = 0;
  std::shared_ptr<Timer> loadTimer_;
  std::vector<GDTNativeAdDataPtr> nativeAdDataArray_;
  int loadAdCount_ = 1;
};

// Posts both load notifications in order, with `object` and {"type": type}.
void postNativeAdsLoadFinished(const ObjectPtr& object, int type);

}  // namespace qimu
