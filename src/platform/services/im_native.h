#pragma once
// The first native-ad network: a one-time initialisation with the placement key, then
// native-ad objects made with the key and a delegate that load one ad from the ad source.
// A loaded ad's content is a JSON text; the object is attached to the view that shows it and
// reports clicks with the network's parameters.
//
// Off by default: with the ad source off a load requests nothing and never answers. The
// network may answer on a background thread; the delegate hears it on that thread. Create
// with std::make_shared; used on the main thread.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu {

class UIView;
class IMNative;
struct AdAnswer;

class IMSdk {
 public:
  IMSdk() = delete;
  static void initWithKey(const std::string& key);
  // The key the network was initialised with (empty before).
  static std::string key();
};

class IMNativeDelegate {
 public:
  virtual ~IMNativeDelegate() = default;
  virtual void nativeAdDidFinishLoading(IMNative& ad) = 0;
  virtual void nativeAdDidFailToLoad(IMNative& ad, const Error& error) = 0;
};

class IMNative : public Object {
 public:
  // The name of the network's click notification (posted without object by the one
  // handling the click).
  static constexpr const char* kClickNotification = "IMNativeAdClickNotification";

  IMNative(std::string placementKey, std::weak_ptr<IMNativeDelegate> delegate);
  ~IMNative() override;
  std::string className() const override { return "IMNative"; }

  const std::string& placementKey() const { return placementKey_; }
  // Guarded: the network may answer on another thread while the delegate changes.
  std::shared_ptr<IMNativeDelegate> delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
  }
  void setDelegate(std::weak_ptr<IMNativeDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
  }

  void load();
  // The loaded ad's JSON content; absent before a load succeeded.
  std::optional<std::string> adContent() const;

  void attachToView(const std::shared_ptr<UIView>& view);
  void detachFromView();
  std::shared_ptr<UIView> attachedView() const { return view_.lock(); }
  // Reports a click with the network's parameters.
  void reportAdClick(const Dictionary& params);

 private:
  void answer(const AdAnswer& answer);

  std::string placementKey_;
  std::weak_ptr<IMNativeDelegate> delegate_;
  std::weak_ptr<UIView> view_;
  mutable std::mutex mutex_;
  std::optional<std::string> content_;
};

}  // namespace qimu
