#pragma once
// The ad mediation service's full-screen ads. The manager gives the interstitial of an
// application key (ordinary or video), which starts loading from the ad source when made;
// each change of its status is posted as kStatusNotification with {"appKey": key,
// "status": 1 ready, -1 failed, 2 on screen, 0 closed}. A ready interstitial shows on
// request until the person closes it or it is cancelled.
//
// Off by default: with the ad source off nothing loads and nothing shows. Main thread.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/object.h"

namespace qimu {

class MGInterstitial;
class MGBrowserDelegate;
struct AdAnswer;

class MGInterstitialDelegate {
 public:
  virtual ~MGInterstitialDelegate() = default;
  virtual void interstitialDidPresent(MGInterstitial& ad) { (void)ad; }
  virtual void interstitialDidDismiss(MGInterstitial& ad) { (void)ad; }
};

class MGInterstitial : public Object {
 public:
  static constexpr const char* kStatusNotification = "MGInterstitialStatusNotification";
  enum Status { Failed = -1, Closed = 0, Ready = 1, Showing = 2 };

  MGInterstitial(std::string appKey, bool video);
  ~MGInterstitial() override;
  std::string className() const override { return "MGInterstitial"; }

  const std::string& appKey() const { return appKey_; }
  bool isVideo() const { return video_; }
  // -1 failed, 0 loading or closed, 1 ready, 2 on screen.
  int status() const { return status_; }

  void setDelegate(std::weak_ptr<MGInterstitialDelegate> d) { delegate_ = std::move(d); }
  void setBrowserDelegate(std::weak_ptr<MGBrowserDelegate> d) { browserDelegate_ = std::move(d); }

  // Shows a ready interstitial (`animated` as asked); false when none is ready.
  bool show(bool animated);
  // Takes a shown interstitial down (the person closed it, or the owner cancelled it).
  void cancel();

 private:
  friend class MGInterstitialManager;
  void load();
  void answer(const AdAnswer& answer);
  void setStatus(int status);

  std::string appKey_;
  bool video_;
  int status_ = Closed;
  std::weak_ptr<MGInterstitialDelegate> delegate_;
  std::weak_ptr<MGBrowserDelegate> browserDelegate_;
};

class MGInterstitialManager {
 public:
  static MGInterstitialManager& shared();
  // The interstitial of the key (made and loading on first ask).
  std::shared_ptr<MGInterstitial> interstitialForKey(const std::string& appKey, bool video);
  void removeInterstitialForKey(const std::string& appKey, bool video);

 private:
  std::map<std::pair<std::string, bool>, std::shared_ptr<MGInterstitial>> interstitials_;
};

}  // namespace qimu
