/*
 * Keeps one native-ad loader per application context, turns each load into an ad source request,
 * and hands the answer to the delegate as a list of items. setUp has to come before load, since a
 * load with an empty key returns without asking. Both classes guard their changing fields with
 * their own mutex and release it before calling the ad source or the delegate.
 */
#include "platform/services/mg_native_ads.h"

#include "platform/foundation/app_context.h"
#include "platform/services/ad_source.h"

namespace qimu {

void MGNativeAdItem::attachToView(const std::shared_ptr<UIView>& view) {
  std::lock_guard lock(mutex_);
  // Held weakly: the item does not keep its view alive, and attachedView() answers null once the
  // view is gone.
  view_ = view;
}

std::shared_ptr<UIView> MGNativeAdItem::attachedView() const {
  std::lock_guard lock(mutex_);
  return view_.lock();
}

void MGNativeAdItem::reportClick() {
  {
    std::lock_guard lock(mutex_);
    ++clicks_;
  }
  // Called after the lock is released, so code reached from here may call clickCount() without
  // deadlocking. context_ needs no lock because nothing changes it after construction.
  AdSources::current()->clicked(AdNetwork::MediationNative, context_);
}

int MGNativeAdItem::clickCount() const {
  std::lock_guard lock(mutex_);
  return clicks_;
}

namespace {
// The application context's MGNativeAds, made on first use.
struct MGNativeAdsSlot {
  std::once_flag once;
  std::unique_ptr<MGNativeAds> value;
};
}  // namespace

MGNativeAds& MGNativeAds::shared() {
  auto& slot = AppContext::current().state<MGNativeAdsSlot>();
  // The once_flag sits in the context's slot, so threads racing on first use within one context
  // still get a single instance.
  std::call_once(slot.once, [&slot] { slot.value.reset(new MGNativeAds()); });
  return *slot.value;
}

void MGNativeAds::setUp(std::string appKey, std::weak_ptr<MGNativeAdsDelegate> delegate,
                        int nativeType) {
  std::lock_guard lock(mutex_);
  appKey_ = std::move(appKey);
  delegate_ = std::move(delegate);
  nativeType_ = nativeType;
}

std::shared_ptr<MGNativeAdsDelegate> MGNativeAds::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void MGNativeAds::setDelegate(std::weak_ptr<MGNativeAdsDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

std::string MGNativeAds::appKey() const {
  std::lock_guard lock(mutex_);
  return appKey_;
}

int MGNativeAds::nativeType() const {
  std::lock_guard lock(mutex_);
  return nativeType_;
}

// The settings are copied under the lock and the source is asked outside it: a source that answers
// at once re-enters answer(), which takes the same non-recursive mutex.
void MGNativeAds::load() {
  AdRequest request;
  unsigned generation;
  {
    std::lock_guard lock(mutex_);
    if (appKey_.empty()) return;
    request = AdRequest{AdNetwork::MediationNative, appKey_, std::string(), 1, nativeType_};
    generation = generation_;
  }
  AdSources::load(request, this, [this, generation](const AdAnswer& answer) {
    this->answer(generation, answer);
  });
}

// An error code wins over any list, and an absent list is passed on as nullopt. The delegate is
// looked up when the answer arrives, so one set after load() hears it, and the strong reference
// keeps it alive through the callback.
void MGNativeAds::answer(unsigned generation, const AdAnswer& answer) {
  std::shared_ptr<MGNativeAdsDelegate> d;
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return;
    d = delegate_.lock();
  }
  if (!d) return;
  if (answer.errorCode) {
    d->nativeAdsDidFail(*answer.errorCode);
    return;
  }
  if (!answer.items) {
    d->nativeAdsDidLoad(std::nullopt);
    return;
  }
  std::vector<MGNativeAdItemPtr> items;
  for (const Value& value : *answer.items) {
    // Entries that are not dictionaries are dropped: two dictionaries and a string give two items.
    // An empty list still arrives as an empty vector, distinct from nullopt.
    if (const Dictionary* context = value.dictionary()) {
      items.push_back(std::make_shared<MGNativeAdItem>(*context));
    }
  }
  d->nativeAdsDidLoad(std::move(items));
}


}  // namespace qimu
