#pragma once
// IMNativeExtended: the first native-ad network's native-ad object with a 45 s reload timer,
// a type (0 list rows, 1 thread page), its JSON content read into a NativeAdMetadata record
// with change counting, and the click that opens the ad's landing page (the store's product
// sheet for a store address). Only the list cell bound to it asks the ad centre for one.
//
// Main thread; the network may answer on another thread, and the answer is handled on the
// main thread. The reload timer holds the object: its owner stops the updates before letting
// it go.
#include <memory>
#include <string>

#include "engine/app/im_native_extended_services.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/url.h"
#include "platform/services/store_product_view_controller.h"

namespace qimu {

class IMNativeExtended : public IMNativeExtendedServices,
                         public IMNativeDelegate,
                         public SKStoreProductViewControllerDelegate {
 public:
  explicit IMNativeExtended(std::string placementKey);
  ~IMNativeExtended() override;
  std::string className() const override { return "IMNativeExtended"; }

  // `initWithAppId:withType:` / `initWithAppId:` (its own delegate) / `init` (no key, no
  // delegate).
  static std::shared_ptr<IMNativeExtended> initWithAppId(const std::string& key, int type = 0);
  static std::shared_ptr<IMNativeExtended> init();

  int type() const { return type_; }
  void startAdsUpdate() override;
  void stopAdsUpdate() override;
  void loadAdTimeHandle() { load(); }
  bool isReady() const { return metadata_ && pushCounts_ > 0; }
  std::shared_ptr<const NativeAdMetadata> metadata() const override { return metadata_; }

  void handleClick(const Dictionary& params) override;
  void checkAndOpenLandingUrl();
  bool openSkStore(const std::string& identifier);
  void openExternal(const URL& url);
  void productViewControllerDidFinish(SKStoreProductViewController& controller) override;

  // Reads the loaded content into the record; false when there is none or it is no JSON
  // dictionary.
  bool populateNativeAdMetadata();
  // True (once) when new content arrived since the last pop.
  bool pop();

  void attachToView(const std::shared_ptr<UIView>& view) { IMNative::attachToView(view); atView_ = view; }
  void detachFromView() { IMNative::detachFromView(); atView_.reset(); }
  std::shared_ptr<UIView> atView() const { return atView_.lock(); }

  void nativeAdDidFinishLoading(IMNative& ad) override;
  // A failed load keeps the record; the next tick of the timer tries again.
  void nativeAdDidFailToLoad(IMNative&, const Error&) override {}

  bool isUpdated() const { return isUpdated_; }
  bool isAdChanged() const { return isAdChanged_; }
  int pushCounts() const { return pushCounts_; }
  int pushValidCounts() const { return pushValidCounts_; }
  int popCounts() const { return popCounts_; }

 private:
  void contentArrived();
  void finishClick();

  bool isUpdated_ = false;
  bool isAdChanged_ = false;
  int pushCounts_ = 0;
  int pushValidCounts_ = 0;
  int popCounts_ = 0;
  std::shared_ptr<NativeAdMetadata> metadata_;
  int type_ = 0;
  std::shared_ptr<Timer> loadTimer_;
  std::weak_ptr<UIView> atView_;
};

}  // namespace qimu
