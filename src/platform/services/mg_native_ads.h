#pragma once
// The ad mediation service's native ads: one shared instance, set up with the application
// key, a delegate and a native type, that loads lists of native-ad items from the ad source.
// Each item carries a context dictionary ("title", "desc", "imageUrl", "iconUrl", "linkUrl",
// "pname"), is bound to the view that shows it and reports clicks.
//
// Off by default: with the ad source off a load requests nothing and never answers. The
// source may answer on a background thread; the delegate then hears it there, as the
// service's own delegates do, and moves to the main thread itself. Thread-safe.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu {

class UIView;
struct AdAnswer;

class MGNativeAdItem : public Object {
 public:
  explicit MGNativeAdItem(Dictionary context) : context_(std::move(context)) {}
  std::string className() const override { return "MGNativeAdItem"; }

  const Dictionary& context() const { return context_; }
  // Binds the item to the view that shows it (the service counts an impression).
  void attachToView(const std::shared_ptr<UIView>& view);
  std::shared_ptr<UIView> attachedView() const;
  // Reports a click on the item to the service.
  void reportClick();
  int clickCount() const;

 private:
  Dictionary context_;
  mutable std::mutex mutex_;
  std::weak_ptr<UIView> view_;
  int clicks_ = 0;
};

using MGNativeAdItemPtr = std::shared_ptr<MGNativeAdItem>;

class MGNativeAdsDelegate {
 public:
  virtual ~MGNativeAdsDelegate() = default;
  // A load succeeded: the list (absent when the service gave none) passes to the receiver.
  virtual void nativeAdsDidLoad(std::optional<std::vector<MGNativeAdItemPtr>> items) = 0;
  virtual void nativeAdsDidFail(int code) = 0;
};

class MGNativeAds {
 public:
  static MGNativeAds& shared();

  void setUp(std::string appKey, std::weak_ptr<MGNativeAdsDelegate> delegate, int nativeType);
  std::shared_ptr<MGNativeAdsDelegate> delegate() const;
  void setDelegate(std::weak_ptr<MGNativeAdsDelegate> delegate);
  void clearDelegate() { setDelegate({}); }
  std::string appKey() const;
  int nativeType() const;

  // Asks the ad source for a list; the delegate hears the answer (none with the source off
  // or without a key).
  void load();


 private:
  void answer(unsigned generation, const AdAnswer& answer);

  mutable std::mutex mutex_;
  std::string appKey_;
  int nativeType_ = 0;
  std::weak_ptr<MGNativeAdsDelegate> delegate_;
  unsigned generation_ = 0;
};

}  // namespace qimu
