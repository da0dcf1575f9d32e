/*
 * Ties one ad key to an interstitial obtained from the shared manager. initWithKey stores the key
 * and calls start, which fetches the interstitial, becomes its delegate and listens for status
 * notifications. Those notifications set the status that decides whether presentFullAd shows
 * anything, and clearAd undoes start but keeps the key.
 */
#include "ads/ad_item_obj.h"

#include "platform/ui/ui_view_controller.h"

namespace qimu {

AdItemObj::~AdItemObj() {
  if (observing_) NotificationCenter::defaultCenter().removeObserver(statusToken_);
  observing_ = false;
  if (interstitial_) interstitial_->setDelegate({});
  if (!adkey_.empty()) MGInterstitialManager::shared().removeInterstitialForKey(adkey_, isVideo_);
  interstitial_.reset();
  adkey_.clear();
  clearAd();
}

void AdItemObj::initWithKey(const std::string& key,
                            const std::shared_ptr<UIViewController>& root) {
  adkey_ = key;
  rootViewCtl_ = root;
  isShow_ = false;
  statue_ = -1;
  start();
}

void AdItemObj::start() {
  if (!interstitial_) {
    interstitial_ = MGInterstitialManager::shared().interstitialForKey(adkey_, isVideo_);
    auto self = std::static_pointer_cast<AdItemObj>(shared_from_this());
    interstitial_->setBrowserDelegate(self);
    interstitial_->setDelegate(self);
  }
  if (observing_) return;
  // A strong capture would let the registered block keep this object alive, so the destructor
  // would not run to remove the observer.
  std::weak_ptr<AdItemObj> weak = std::static_pointer_cast<AdItemObj>(shared_from_this());
  statusToken_ = NotificationCenter::defaultCenter().addObserver(
      MGInterstitial::kStatusNotification, nullptr, [weak](const Notification& notification) {
        if (auto self = weak.lock()) self->statusDidChange(notification);
      });
  observing_ = true;
}

void AdItemObj::statusDidChange(const Notification& notification) {
  const std::string* key = notification.userInfo.get("appKey").string();
  // The observer names no sender, so statuses for other keys can arrive here too and are dropped.
  if (!key || *key != adkey_) return;
  statue_ = notification.userInfo.get("status").intValue();
}

// The pointer test matters after clearAd, which drops the interstitial but leaves the last status
// in place.
bool AdItemObj::isInterstitialReady() const { return interstitial_ && statue_ == 1; }

bool AdItemObj::presentFullAd() {
  if (!isInterstitialReady()) return false;
  interstitial_->show(false);
  return true;
}

void AdItemObj::clearAd() {
  if (observing_) NotificationCenter::defaultCenter().removeObserver(statusToken_);
  observing_ = false;
  if (interstitial_) {
    interstitial_->setDelegate({});
    interstitial_->setBrowserDelegate({});
    // The delegate is already cleared here, so no dismiss callback can reset isShow_; that is done
    // by hand below.
    if (isShow_) interstitial_->cancel();
    interstitial_.reset();
  }
  rootViewCtl_.reset();
  isShow_ = false;
}

std::string AdItemObj::titleByStatusCode(int status) {
  switch (status) {
    case 0: return "轮换中";
    case 1: return "等展示";
    case 2: return "展示中";
    case 3: return "等重启";
    case 4: return "已过期";
    case 5: return "已销毁";
    default: return "未知";
  }
}

}  // namespace qimu
