#pragma once
// AdCenterServices: what the application delegate calls of the ad centre (`AdCenter`): its
// configuration at launch, the banner request when the application becomes active and its
// release at termination. The ads library registers "AdCenter" with the class registry under
// a factory that answers the application context's centre (`defaultCenter`, made on first
// use), a subclass of this; the delegate finds it by that name.
//
// Main thread.
#include <memory>
#include <optional>
#include <string>

namespace qimu {

class UIViewController;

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
};

}  // namespace qimu
