#pragma once
// Doubles of the ad centre and of the two networks' native-ad objects, for the reader's tests:
// the test sets the ads they hold, and they count what the reader asks of them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/ad_center_services.h"
#include "engine/app/gdt_native_ad_extended_services.h"
#include "engine/app/im_native_extended_services.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/ui_view.h"

namespace qimu::reader_test {

// The second network's object of the page: its ads are set by the test, which also makes it
// announce them.
class GDTAdsDouble : public GDTNativeAdExtendedServices {
 public:
  GDTAdsDouble() : GDTNativeAdExtendedServices("1000000001", "2000000000000002") {}
  void startAdsUpdate() override { ++starts; }
  void stopAdsUpdate() override { ++stops; }
  std::vector<GDTNativeAdDataPtr> nativeAdDataArray() const override { return ads; }
  void clickAd(const GDTNativeAdDataPtr& item) override { clicked.push_back(item); }

  void announce(Value type = Value(1)) {
    Dictionary info;
    info.set("type", std::move(type));
    NotificationCenter::defaultCenter().post(kAdGetNativeAdsLoadFinishedNotification,
                                             shared_from_this(), info);
  }

  std::vector<GDTNativeAdDataPtr> ads;
  std::vector<GDTNativeAdDataPtr> clicked;
  int starts = 0;
  int stops = 0;
};

// The first network's object: its fields are set by the test; it counts clicks and stops.
class IMAdsDouble : public IMNativeExtendedServices, public IMNativeDelegate {
 public:
  IMAdsDouble() : IMNativeExtendedServices("0123456789abcdef0123456789abcdef", {}) {}
  void startAdsUpdate() override {}
  void stopAdsUpdate() override { ++stops; }
  std::shared_ptr<const NativeAdMetadata> metadata() const override { return fields; }
  void handleClick(const Dictionary&) override { ++clicks; }
  void nativeAdDidFinishLoading(IMNative&) override {}
  void nativeAdDidFailToLoad(IMNative&, const Error&) override {}

  std::shared_ptr<NativeAdMetadata> fields;
  int stops = 0;
  int clicks = 0;
};

// The ad centre made by name: it hands out `gdt`, records the types asked for, and shows
// `container` as the banner once the test says it is loaded.
class AdCenterDouble : public Object, public AdCenterServices {
 public:
  std::string className() const override { return "AdCenter"; }
  void setMGLicense(const std::optional<std::string>&) override {}
  void setCellAdsID(const std::optional<std::string>&) override {}
  void setWebAdsID(const std::optional<std::string>&) override {}
  void setGdtAppId(const std::optional<std::string>&) override {}
  void setGdtCellAdsId(const std::optional<std::string>&) override {}
  void setGdtWebAdsId(const std::optional<std::string>&) override {}
  void setAppRootViewController(const std::shared_ptr<UIViewController>&) override {}
  void setRootViewController(const std::shared_ptr<UIViewController>&) override {}
  void initMoGoNativeAds() override {}
  void load() override {}
  void startAdRequest() override {}
  void releaseCenter() override {}
  std::shared_ptr<UIView> getContainerView() override { return container; }
  bool isLoadAd() override { return bannerLoaded; }
  std::shared_ptr<GDTNativeAdExtendedServices> getGDTNativeAdsForType(int type) override {
    askedTypes.push_back(type);
    return gdt;
  }
  bool isLoadNativeAds() override { return false; }
  void loadNativeAds() override {}
  bool nativeAdReady() override { return false; }
  MGNativeAdItemPtr getNativeAdForIndex(long) override { return nullptr; }

  std::shared_ptr<UIView> container = std::make_shared<UIView>(CGRectMake(0, 0, 320, 50));
  bool bannerLoaded = false;
  std::shared_ptr<GDTAdsDouble> gdt = std::make_shared<GDTAdsDouble>();
  std::vector<int> askedTypes;
};

}  // namespace qimu::reader_test
