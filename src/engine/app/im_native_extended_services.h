#pragma once
// IMNativeExtendedServices: what the screens use of the first native-ad network's extended
// native-ad object (`IMNativeExtended`), beyond the network's own object it extends: the 45 s
// reload, the ad's fields read from the network's content, and the click that opens the
// ad's landing page. The ad centre makes these objects; the ads library's object is a
// subclass of this.
//
// From the network's object the callers use the attachment to the view that shows the ad
// (`attachToView`, `detachFromView`, `attachedView`) and the delegate. After each valid load
// the object posts kAdGetNativeAdsLoadFinishedNotification (ad_center_services.h) on the main
// thread with itself as object and {"type": its type}.
//
// Main thread. The reload timer holds the object: its owner stops the updates before letting
// it go.
#include <memory>

#include "engine/app/native_ad_metadata.h"
#include "platform/foundation/value.h"
#include "platform/services/im_native.h"

namespace qimu {

class IMNativeExtendedServices : public IMNative {
 public:
  using IMNative::IMNative;

  // Starts the reload timer (when none runs) and loads at once; stops it.
  virtual void startAdsUpdate() = 0;
  virtual void stopAdsUpdate() = 0;
  // The fields of the ad loaded last; null before a valid load.
  virtual std::shared_ptr<const NativeAdMetadata> metadata() const = 0;
  // Opens the ad's landing page and reports the click with the network's parameters.
  virtual void handleClick(const Dictionary& params) = 0;
};

}  // namespace qimu
