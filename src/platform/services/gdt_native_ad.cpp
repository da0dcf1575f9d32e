/*
 * Turns the ad source's answers into native-ad items for a delegate and remembers which view shows
 * which item. A load's callback holds the object weakly, so an answer that arrives after it is
 * gone is dropped. With a delegate set, an answer becomes one call: a failure, an absent list or
 * the items.
 */
#include "platform/services/gdt_native_ad.h"

#include "platform/services/ad_source.h"

namespace qimu {

GDTNativeAd::GDTNativeAd(std::string appId, std::string placementId)
    : appId_(std::move(appId)), placementId_(std::move(placementId)) {}

GDTNativeAd::~GDTNativeAd() { AdSources::cancelPending(this); }

void GDTNativeAd::loadAd(int count) {
  AdRequest request{AdNetwork::GDTNative, appId_, placementId_, count, 0};
  std::weak_ptr<GDTNativeAd> weak = std::static_pointer_cast<GDTNativeAd>(shared_from_this());
  AdSources::load(request, this, [weak](const AdAnswer& answer) {
    if (auto self = weak.lock()) self->answer(answer);
  });
}

void GDTNativeAd::answer(const AdAnswer& answer) {
  auto d = delegate();
  if (!d) return;
  if (answer.errorCode) {
    d->nativeAdFailToLoad(*answer.errorCode);
    return;
  }
  if (!answer.items) {
    d->nativeAdSuccessToLoad(std::nullopt);
    return;
  }
  std::vector<GDTNativeAdDataPtr> items;
  for (const Value& value : *answer.items) {
    // Entries that are not dictionaries are skipped, so the delegate may get fewer items than were
    // answered, even an empty list.
    if (const Dictionary* properties = value.dictionary()) {
      items.push_back(std::make_shared<GDTNativeAdData>(*properties));
    }
  }
  d->nativeAdSuccessToLoad(std::move(items));
}

void GDTNativeAd::attachAd(const GDTNativeAdDataPtr& item, const std::shared_ptr<UIView>& view) {
  if (!item) return;
  // Clears entries whose item is gone along with this item's earlier binding, so an item has at
  // most one view.
  std::erase_if(attached_, [&](const auto& entry) {
    auto held = entry.first.lock();
    return !held || held == item;
  });
  attached_.emplace_back(item, view);
}

std::shared_ptr<UIView> GDTNativeAd::attachedView(const GDTNativeAdDataPtr& item) const {
  for (const auto& [held, view] : attached_) {
    if (held.lock() == item) return view.lock();
  }
  return nullptr;
}

void GDTNativeAd::clickAd(const GDTNativeAdDataPtr& item) {
  if (!item) return;
  AdSources::current()->clicked(AdNetwork::GDTNative, item->properties());
}

}  // namespace qimu
