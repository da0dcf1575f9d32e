#pragma once
// AdCenterServices: what the application calls of the ad centre (`AdCenter`). The
// application delegate configures it at launch, asks for the banner when the application
// becomes active and releases it at termination; the thread reader shows the banner's
// container while its bars are hidden and asks for the second network's native-ad object of
// its page. The ads library registers "AdCenter" with the class registry under a factory that
// answers the application context's centre (`defaultCenter`, made on first use), a subclass
// of this; the callers find it by that name.
//
// Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/services/mg_native_ads.h"

namespace qimu {

class GDTNativeAdExtendedServices;
class UIView;
class UIViewController;

// Posted by the centre 0.01 s after a banner was placed in its container; the object is the
// banner state as a number (1 after a placement).
inline constexpr char kAdGetFinishNotification[] = "__AD_GET_FINISH_NOTIFICATION__";
// Posted when native ads were loaded or cleared: by the centre without object, by a
// native-ad object with itself as object and the user info {"type": 0 list rows, 1 thread
// page}.
inline constexpr char kAdGetNativeAdsLoadFinishedNotification[] =
    "__AD_GET_NATIVE_ADS_LOADFINISHED_NOTIFICATION__";

class AdCenterServices {
 public:
  virtual ~AdCenterServices() = default;

  // The registered "AdCenter" centre; null while no library registers the class.
  static std::shared_ptr<AdCenterServices> defaultCenter();

  // The mediation key; the first native-ad network's list and thread-page placement keys;
  // the second network's application id and its list and thread-page placement ids. Each
  // only keeps the value.
  virtual void setMGLicense(const std::optional<std::string>& key) = 0;
  virtual void setCellAdsID(const std::optional<std::string>& key) = 0;
  virtual void setWebAdsID(const std::optional<std::string>& key) = 0;
  virtual void setGdtAppId(const std::optional<std::string>& id) = 0;
  virtual void setGdtCellAdsId(const std::optional<std::string>& id) = 0;
  virtual void setGdtWebAdsId(const std::optional<std::string>& id) = 0;
  // The controllers ads are presented from; each only keeps it.
  virtual void setAppRootViewController(const std::shared_ptr<UIViewController>& controller) = 0;
  virtual void setRootViewController(const std::shared_ptr<UIViewController>& controller) = 0;
  // Creates the mediation service's native-ad source (once, with a root view controller set).
  virtual void initMoGoNativeAds() = 0;
  // Starts the native ads' reload timer and fires it at once.
  virtual void load() = 0;
  // Asks for a banner when the banner is enabled.
  virtual void startAdRequest() = 0;
  // `+releaseCenter`: removes the centre's ads and container and releases the context's
  // centre; a later defaultCenter makes a new one.
  virtual void releaseCenter() = 0;

  // The view the banner sits in (the centre owns it; the reader adds it to its own view and
  // takes it out again). Null without one.
  virtual std::shared_ptr<UIView> getContainerView() = 0;
  // A banner has been received and sits in its container.
  virtual bool isLoadAd() = 0;
  // A new second-network native-ad object for list rows (0) or the thread page (1); null
  // without the network's application id or the type's placement id.
  virtual std::shared_ptr<GDTNativeAdExtendedServices> getGDTNativeAdsForType(int type) = 0;

  // The mediation service's native ads, which the topic lists mix into their rows
  // (native_ad_row_services.h). `isLoadNativeAds`: the native ads are set up.
  virtual bool isLoadNativeAds() = 0;
  // Reloads the held items when the show rate allows it (or sets the native ads up first).
  virtual void loadNativeAds() = 0;
  // At least one item is held.
  virtual bool nativeAdReady() = 0;
  // The held item at `index` modulo their number, counted as shown; null (and a reload asked
  // for) while none is held.
  virtual MGNativeAdItemPtr getNativeAdForIndex(long index) = 0;
};

}  // namespace qimu
