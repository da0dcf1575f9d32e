#pragma once
// KWNetWorkMode: tells whether a network is available and tells its delegate when
// reachability changes. It watches the internet connection in general, the local Wi-Fi link
// and one public web host (configuration), and optionally an IPv4 address of the caller's.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/object.h"
#include "platform/net/reachability.h"

namespace qimu {

class KWNetWorkChangeDelegate {
 public:
  virtual ~KWNetWorkChangeDelegate() = default;
  // Optional: reachable through Wi-Fi, reachable through WWAN.
  virtual void netWorkChangedVialidWifi(bool /*viaWifi*/, bool /*viaWWAN*/) {}
};

class KWNetWorkMode : public Object, public Observable {
 public:
  // The application context's monitor (every "new" monitor is this one).
  static std::shared_ptr<KWNetWorkMode> defaultCenter();
  ~KWNetWorkMode() override;

  std::string className() const override { return "KWNetWorkMode"; }

  // The public web host the host probe watches: $QIMU_REACHABILITY_HOST, else "www.example.com".
  static std::string reachabilityHostName();
  static void setReachabilityHostName(std::string host);

  // Observable under "isRegisterNotify".
  bool isRegisterNotify() const;
  void registerForNetworkReachabilityNotifications();
  void unsubscribeFromNetworkReachabilityNotifications();

  bool isNetworkReachable() const;
  bool isNetworkReachableViaWWAN() const;
  bool isNetworkReachableViaWIFI() const;
  bool isNetworkReachableApple() const;

  // Watches an IPv4 address given as dotted text; NO for nothing or for text that is not
  // an IPv4 address (the earlier address probe is then kept).
  bool setUpLocalReachableIP(const std::optional<std::string>& address);
  void unSetUpLocalReachableIP();

  std::shared_ptr<KWNetWorkChangeDelegate> nwDelegate() const;
  void setNwDelegate(std::weak_ptr<KWNetWorkChangeDelegate> delegate);

  // The observer of the probes' change notification.
  void reachabilityChanged(const Notification& notification);

  std::shared_ptr<Reachability> mReachable() const;
  std::shared_ptr<Reachability> mWifiReach() const;
  std::shared_ptr<Reachability> mHostReach() const;
  std::shared_ptr<Reachability> mLocalIPReach() const;

 private:
  struct Shared;
  KWNetWorkMode() = default;
  // The first YES of the three probes, in order.
  template <class Ask>
  bool anyProbe(Ask ask) const;

  mutable std::mutex mutex_;
  bool registered_ = false;
  std::weak_ptr<KWNetWorkChangeDelegate> delegate_;
  std::shared_ptr<Reachability> reachable_, wifi_, host_, localIP_;
  ObserverToken observer_;
};

}  // namespace qimu
