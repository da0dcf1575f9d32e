#pragma once
// AdItemObj: one full-screen (interstitial) ad of the mediation service, kept by the ad centre
// while its full-screen switch is on (nothing turns it on). It follows the interstitial's
// status notifications for its key and shows the ad when ready.
//
// Main thread.
#include <memory>
#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/object.h"
#include "platform/services/mg_banner_view.h"
#include "platform/services/mg_interstitial.h"

namespace qimu {

class UIViewController;

class AdItemObj : public Object, public MGInterstitialDelegate, public MGBrowserDelegate,
                  public MGAnimationDelegate {
 public:
  AdItemObj() = default;
  ~AdItemObj() override;
  std::string className() const override { return "AdItemObj"; }

  // `initWithKey:withRootViewContrller:`: keeps both and starts.
  void initWithKey(const std::string& key, const std::shared_ptr<UIViewController>& root);
  void start();
  void statusDidChange(const Notification& notification);
  bool isInterstitialReady() const;
  bool presentFullAd();
  void clearAd();
  void stopInterstitial() { clearAd(); }
  // The name of a status (`titleByStatusCode:`).
  static std::string titleByStatusCode(int status);

  int statue() const { return statue_; }
  bool isShow() const { return isShow_; }
  const std::string& adkey() const { return adkey_; }
  std::shared_ptr<UIViewController> viewControllerForPresentingModalView() const {
    return rootViewCtl_.lock();
  }

  void interstitialDidPresent(MGInterstitial&) override { isShow_ = true; }
  void interstitialDidDismiss(MGInterstitial&) override { isShow_ = false; }

 private:
  bool observing_ = false;
  ObserverToken statusToken_;
  std::shared_ptr<MGInterstitial> interstitial_;
  std::string adkey_;
  std::weak_ptr<UIViewController> rootViewCtl_;
  bool isShow_ = false;
  bool isVideo_ = false;
  int statue_ = -1;
};

}  // namespace qimu
