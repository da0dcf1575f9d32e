#pragma once
// The second native-ad network's native-ad object: made with an application id and a
// placement id, it loads a number of ad items from the ad source; each item offers a
// properties dictionary ("title", "desc", "img"). Items are bound to the view that shows
// them and clicks on them are reported to the network.
//
// Off by default: with the ad source off a load requests nothing and never answers. The
// network may answer on a background thread; the delegate hears the answer on the thread it
// came on. Create with std::make_shared; used on the main thread.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu {

class UIView;
class UIViewController;
struct AdAnswer;

class GDTNativeAdData : public Object {
 public:
  explicit GDTNativeAdData(Dictionary properties) : properties_(std::move(properties)) {}
  std::string className() const override { return "GDTNativeAdData"; }
  const Dictionary& properties() const { return properties_; }

 private:
  Dictionary properties_;
};

using GDTNativeAdDataPtr = std::shared_ptr<GDTNativeAdData>;

class GDTNativeAdDelegate {
 public:
  virtual ~GDTNativeAdDelegate() = default;
  // The loaded items; absent when the network gave no list.
  virtual void nativeAdSuccessToLoad(std::optional<std::vector<GDTNativeAdDataPtr>> items) = 0;
  virtual void nativeAdFailToLoad(int code) = 0;
};

class GDTNativeAd : public Object {
 public:
  GDTNativeAd(std::string appId, std::string placementId);
  ~GDTNativeAd() override;
  std::string className() const override { return "GDTNativeAd"; }

  const std::string& appId() const { return appId_; }
  const std::string& placementId() const { return placementId_; }

  // Guarded: the network may answer on another thread while the delegate changes.
  std::shared_ptr<GDTNativeAdDelegate> delegate() const {
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
  }
  void setDelegate(std::weak_ptr<GDTNativeAdDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
  }
  // The controller a click's landing page is presented from.
  std::shared_ptr<UIViewController> controller() const { return controller_.lock(); }
  void setController(std::weak_ptr<UIViewController> controller) {
    controller_ = std::move(controller);
  }

  // Asks for `count` ads.
  void loadAd(int count);
  // Binds the item to the view that shows it.
  void attachAd(const GDTNativeAdDataPtr& item, const std::shared_ptr<UIView>& view);
  std::shared_ptr<UIView> attachedView(const GDTNativeAdDataPtr& item) const;
  // The network's handling of a click on the item: reported to the network.
  virtual void clickAd(const GDTNativeAdDataPtr& item);

 private:
  void answer(const AdAnswer& answer);

  std::string appId_;
  std::string placementId_;
  mutable std::mutex delegateMutex_;
  std::weak_ptr<GDTNativeAdDelegate> delegate_;
  std::weak_ptr<UIViewController> controller_;
  std::vector<std::pair<std::weak_ptr<GDTNativeAdData>, std::weak_ptr<UIView>>> attached_;
};

}  // namespace qimu
