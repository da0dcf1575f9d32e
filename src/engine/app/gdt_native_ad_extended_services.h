#pragma once
// GDTNativeAdExtendedServices: what the screens use of the second native-ad network's
// extended native-ad object (`GDTNativeAdExtended`), beyond the network's own object it
// extends: the 60 s reload of its ads and the ads it holds. The ad centre makes these objects
// (`AdCenterServices::getGDTNativeAdsForType`); the ads library's object is a subclass of
// this.
//
// From the network's object the callers use the presenting controller (`setController`), the
// binding of an ad to the view that shows it (`attachAd`) and the click (`clickAd`, which the
// extended object also lets drop the clicked ad while others are held). After each load the
// object posts kAdGetNativeAdsLoadFinishedNotification (ad_center_services.h) on the main
// thread with itself as object and {"type": its type}.
//
// Main thread. The reload timer holds the object: its owner clears the presenting controller
// and stops the updates before letting it go.
#include <vector>

#include "platform/services/gdt_native_ad.h"

namespace qimu {

class GDTNativeAdExtendedServices : public GDTNativeAd {
 public:
  using GDTNativeAd::GDTNativeAd;

  // Starts the reload timer (when none runs) and loads at once; stops it.
  virtual void startAdsUpdate() = 0;
  virtual void stopAdsUpdate() = 0;
  // The ads of the last successful load, in the network's order.
  virtual std::vector<GDTNativeAdDataPtr> nativeAdDataArray() const = 0;
};

}  // namespace qimu
