/*
 * Takes a full-screen ad through its states and hands out one object per key and video flag.
 * load() ends in Ready or Failed, show() moves only from Ready to Showing, and cancel() only from
 * Showing to Closed. Those changes go through setStatus(), which announces them by notification;
 * showing and closing then reach the delegate too.
 */
#include "platform/services/mg_interstitial.h"

#include "platform/foundation/app_context.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/ad_source.h"
#include "platform/services/mg_banner_view.h"

namespace qimu {

MGInterstitial::MGInterstitial(std::string appKey, bool video)
    : appKey_(std::move(appKey)), video_(video) {}

MGInterstitial::~MGInterstitial() { AdSources::cancelPending(this); }

void MGInterstitial::load() {
  AdRequest request{AdNetwork::MediationInterstitial, appKey_, std::string(), 1, video_ ? 1 : 0};
  std::weak_ptr<MGInterstitial> weak =
      std::static_pointer_cast<MGInterstitial>(shared_from_this());
  AdSources::load(request, this, [weak](const AdAnswer& answer) {
    // The callback's answer is copied for the main loop, where an interstitial that no longer
    // exists is simply skipped.
    dispatchMain([weak, held = std::make_shared<const AdAnswer>(answer)] {
      if (auto self = weak.lock()) self->answer(*held);
    });
  });
}

void MGInterstitial::answer(const AdAnswer& answer) {
  bool ready = !answer.errorCode && answer.items && !answer.items->empty();
  setStatus(ready ? Ready : Failed);
}

void MGInterstitial::setStatus(int status) {
  // Stored before posting, so an observer that reads the status or calls show() on Ready already
  // finds the new value.
  status_ = status;
  NotificationCenter::defaultCenter().post(
      Notification{kStatusNotification, Value(shared_from_this()),
                   Dictionary{{"appKey", appKey_}, {"status", status}}});
}

bool MGInterstitial::show(bool animated) {
  (void)animated;  // shown at once either way
  if (status_ != Ready) return false;
  // An observer or the delegate may release the interstitial, for example through
  // removeInterstitialForKey(), while this method is still running.
  auto keep = shared_from_this();
  setStatus(Showing);
  if (auto d = delegate_.lock()) d->interstitialDidPresent(*this);
  return true;
}

void MGInterstitial::cancel() {
  if (status_ != Showing) return;
  auto keep = shared_from_this();
  setStatus(Closed);
  if (auto d = delegate_.lock()) d->interstitialDidDismiss(*this);
}

namespace {
// The application context's MGInterstitialManager, made on first use.
struct MGInterstitialManagerSlot {
  std::once_flag once;
  std::unique_ptr<MGInterstitialManager> value;
};
}  // namespace

MGInterstitialManager& MGInterstitialManager::shared() {
  auto& slot = AppContext::current().state<MGInterstitialManagerSlot>();
  std::call_once(slot.once, [&slot] { slot.value.reset(new MGInterstitialManager()); });
  return *slot.value;
}

std::shared_ptr<MGInterstitial> MGInterstitialManager::interstitialForKey(
    const std::string& appKey, bool video) {
  // Makes an empty entry the first time, which is then filled and loaded. Later calls return the
  // same object without loading again, even after Failed or Closed; removing the entry first gives
  // a fresh one.
  auto& slot = interstitials_[{appKey, video}];
  if (!slot) {
    slot = std::make_shared<MGInterstitial>(appKey, video);
    slot->load();
  }
  return slot;
}

// Drops only the manager's reference: an interstitial still held elsewhere lives on, otherwise its
// destructor cancels a pending request.
void MGInterstitialManager::removeInterstitialForKey(const std::string& appKey, bool video) {
  interstitials_.erase({appKey, video});
}


}  // namespace qimu
