/*
 * Keeps the network key for the application context and loads one ad at a time through the ad
 * source. An answer is reduced to a JSON text, stored under the mutex and announced to the
 * delegate, or reported as a failure. A click goes back to the ad source with the stored content
 * beside the caller's parameters.
 */
#include "platform/services/im_native.h"

#include "platform/foundation/app_context.h"
#include "platform/foundation/json.h"
#include "platform/services/ad_source.h"

namespace qimu {

namespace {

// The SDK's key, one per application context.
struct IMSdkState {
  std::mutex mutex;
  std::string key;
};

// The mutex and the key come from the same context's state, so the lock taken here guards the key
// that sdkKey() returns.
std::mutex& sdkMutex() { return AppContext::current().state<IMSdkState>().mutex; }

std::string& sdkKey() { return AppContext::current().state<IMSdkState>().key; }

}  // namespace

void IMSdk::initWithKey(const std::string& key) {
  std::lock_guard lock(sdkMutex());
  sdkKey() = key;
}

std::string IMSdk::key() {
  std::lock_guard lock(sdkMutex());
  return sdkKey();
}


IMNative::IMNative(std::string placementKey, std::weak_ptr<IMNativeDelegate> delegate)
    : placementKey_(std::move(placementKey)), delegate_(std::move(delegate)) {}

IMNative::~IMNative() { AdSources::cancelPending(this); }

void IMNative::load() {
  AdRequest request{AdNetwork::IMNative, IMSdk::key(), placementKey_, 1, 0};
  std::weak_ptr<IMNative> weak = std::static_pointer_cast<IMNative>(shared_from_this());
  AdSources::load(request, this, [weak](const AdAnswer& answer) {
    if (auto self = weak.lock()) self->answer(answer);
  });
}

void IMNative::answer(const AdAnswer& answer) {
  // The content is the first item: a JSON text, or a dictionary written out as one.
  std::optional<std::string> content;
  if (!answer.errorCode && answer.items && !answer.items->empty()) {
    const Value& first = (*answer.items)[0];
    if (first.isString()) {
      content = first.stringValue();
    } else if (first.isDictionary()) {
      content = jsonString(first);
    }
  }
  auto d = delegate();
  if (!content) {
    // An answer without an error code but with no usable first item, such as an empty list or a
    // number, fails with code -1.
    long code = answer.errorCode ? *answer.errorCode : -1;
    if (d) d->nativeAdDidFailToLoad(*this, Error::withDescription("IMNative", code, "no ad"));
    return;
  }
  {
    // The content is stored before the delegate is told, so it can read adContent() in its call;
    // the lock ends first because adContent() takes the same mutex.
    std::lock_guard lock(mutex_);
    content_ = std::move(content);
  }
  if (d) d->nativeAdDidFinishLoading(*this);
}

std::optional<std::string> IMNative::adContent() const {
  std::lock_guard lock(mutex_);
  return content_;
}

void IMNative::attachToView(const std::shared_ptr<UIView>& view) { view_ = view; }

void IMNative::detachFromView() { view_.reset(); }

void IMNative::reportAdClick(const Dictionary& params) {
  Dictionary click;
  if (auto content = adContent()) click.set("content", *content);
  click.set("clickParams", params);
  AdSources::current()->clicked(AdNetwork::IMNative, click);
}

}  // namespace qimu
