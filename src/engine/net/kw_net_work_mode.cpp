/*
 * Watches network reachability through up to four probes. Registering starts three of them, for
 * the internet, local Wi-Fi and a named host, plus one observer; a change then travels from the
 * notification through reachabilityChanged() to the weakly held delegate. The probe for a single
 * IP address is set up and taken down on its own and takes no part in the isNetworkReachable
 * questions. Outside the destructor, the probe and delegate members are used under mutex_, and
 * probes and delegate are called after it is released.
 */
#include "engine/net/kw_net_work_mode.h"

#include <arpa/inet.h>

#include "platform/foundation/app_context.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/log.h"

namespace qimu {

struct KWNetWorkMode::Shared {
  std::shared_ptr<KWNetWorkMode> monitor{new KWNetWorkMode()};
  std::mutex hostMutex;
  std::optional<std::string> hostName;
};

std::shared_ptr<KWNetWorkMode> KWNetWorkMode::defaultCenter() {
  return AppContext::current().state<Shared>().monitor;
}

KWNetWorkMode::~KWNetWorkMode() {
  if (observer_) NotificationCenter::defaultCenter().removeObserver(observer_);
  for (auto* probe : {&reachable_, &wifi_, &host_, &localIP_}) {
    if (*probe) (*probe)->stopNotifier();
  }
}

std::string KWNetWorkMode::reachabilityHostName() {
  Shared& shared = AppContext::current().state<Shared>();
  std::lock_guard lock(shared.hostMutex);
  // The environment is read on first use only, so a name set earlier wins over it. A name set
  // after registering does not change the host probe already running.
  if (!shared.hostName) {
    shared.hostName = environmentValue("QIMU_REACHABILITY_HOST", "www.example.com");
  }
  return *shared.hostName;
}

void KWNetWorkMode::setReachabilityHostName(std::string host) {
  Shared& shared = AppContext::current().state<Shared>();
  std::lock_guard lock(shared.hostMutex);
  shared.hostName = std::move(host);
}

bool KWNetWorkMode::isRegisterNotify() const {
  std::lock_guard lock(mutex_);
  return registered_;
}

void KWNetWorkMode::registerForNetworkReachabilityNotifications() {
  {
    std::lock_guard lock(mutex_);
    if (registered_) return;
    // Claimed before the probes are made, so a second caller returns at once instead of starting
    // another set. Until the new probes are stored below, a first registration still answers every
    // reachability question with false.
    registered_ = true;
  }
  didChangeValueForKey("isRegisterNotify", Value(true), Value(false));
  auto internet = Reachability::reachabilityForInternetConnection();
  internet->startNotifier();
  auto wifi = Reachability::reachabilityForLocalWiFi();
  wifi->startNotifier();
  auto host = Reachability::reachabilityWithHostName(reachabilityHostName());
  host->startNotifier();
  // Held weakly so that the registration does not keep the object alive and its destructor can
  // still remove the observer.
  std::weak_ptr<KWNetWorkMode> weak = std::static_pointer_cast<KWNetWorkMode>(shared_from_this());
  auto token = NotificationCenter::defaultCenter().addObserver(
      this, kReachabilityChangedNotification, nullptr, [weak](const Notification& n) {
        if (auto self = weak.lock()) self->reachabilityChanged(n);
      });
  std::lock_guard lock(mutex_);
  reachable_ = std::move(internet);
  wifi_ = std::move(wifi);
  host_ = std::move(host);
  observer_ = token;
}

void KWNetWorkMode::unsubscribeFromNetworkReachabilityNotifications() {
  std::shared_ptr<Reachability> probes[3];
  ObserverToken token;
  {
    std::lock_guard lock(mutex_);
    if (!registered_) return;
    token = observer_;
    observer_ = ObserverToken();
    // Copied, not moved: the stopped probes stay in the members, so the reachability questions
    // still ask them after unsubscribing.
    probes[0] = reachable_, probes[1] = wifi_, probes[2] = host_;
  }
  NotificationCenter::defaultCenter().removeObserver(token);
  for (auto& p : probes) {
    if (p) p->stopNotifier();
  }
  {
    std::lock_guard lock(mutex_);
    // Cleared only after the observer is removed and the probes are stopped, so a registration
    // arriving during the teardown returns early and cannot mix with it.
    registered_ = false;
  }
  didChangeValueForKey("isRegisterNotify", Value(false), Value(true));
}

// Copies the three probes under the lock and asks them after it. Null ones are skipped and the
// first yes ends the loop, so before any registration the answer is false.
template <class Ask>
bool KWNetWorkMode::anyProbe(Ask ask) const {
  std::shared_ptr<Reachability> probes[3];
  {
    std::lock_guard lock(mutex_);
    probes[0] = reachable_, probes[1] = wifi_, probes[2] = host_;
  }
  for (auto& p : probes) {
    if (p && ask(*p)) return true;
  }
  return false;
}

bool KWNetWorkMode::isNetworkReachable() const {
  return anyProbe([](const Reachability& r) { return r.isReachable(); });
}

bool KWNetWorkMode::isNetworkReachableViaWWAN() const {
  return anyProbe([](const Reachability& r) { return r.isReachableViaWWAN(); });
}

bool KWNetWorkMode::isNetworkReachableViaWIFI() const {
  return anyProbe([](const Reachability& r) { return r.isReachableViaWiFi(); });
}

bool KWNetWorkMode::isNetworkReachableApple() const {
  auto host = mHostReach();
  return host && host->isReachable();
}

bool KWNetWorkMode::setUpLocalReachableIP(const std::optional<std::string>& address) {
  if (!address) return false;
  in_addr parsed{};
  if (inet_aton(address->c_str(), &parsed) == 0) return false;
  // inet_aton stores the address in network byte order; ntohl turns it into a host-order number
  // whose highest byte is the first part of the dotted text.
  auto probe = Reachability::reachabilityWithAddress(ntohl(parsed.s_addr));
  std::shared_ptr<Reachability> earlier;
  {
    std::lock_guard lock(mutex_);
    // The swap happens in one locked step, so a concurrent caller sees either the old probe or the
    // new one, and the old one is stopped afterwards.
    earlier = std::move(localIP_);
    localIP_ = probe;
  }
  if (earlier) earlier->stopNotifier();
  probe->startNotifier();
  if (probe->isReachable()) qlog("Local reachable:" + *address);
  return true;
}

void KWNetWorkMode::unSetUpLocalReachableIP() {
  std::shared_ptr<Reachability> probe;
  {
    std::lock_guard lock(mutex_);
    probe = std::move(localIP_);
  }
  if (probe) probe->stopNotifier();
}

std::shared_ptr<KWNetWorkChangeDelegate> KWNetWorkMode::nwDelegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void KWNetWorkMode::setNwDelegate(std::weak_ptr<KWNetWorkChangeDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void KWNetWorkMode::reachabilityChanged(const Notification& notification) {
  auto probe = notification.object.objectAs<Reachability>();
  if (!probe) return;
  NetworkStatus status = probe->currentReachabilityStatus();
  if (auto delegate = nwDelegate()) {
    // Both flags are false when this probe reports neither route. They describe only the probe
    // that sent the notification, so another one may still be reachable.
    delegate->netWorkChangedVialidWifi(status == NetworkStatus::ReachableViaWiFi,
                                       status == NetworkStatus::ReachableViaWWAN);
  }
}

std::shared_ptr<Reachability> KWNetWorkMode::mReachable() const {
  std::lock_guard lock(mutex_);
  return reachable_;
}
std::shared_ptr<Reachability> KWNetWorkMode::mWifiReach() const {
  std::lock_guard lock(mutex_);
  return wifi_;
}
std::shared_ptr<Reachability> KWNetWorkMode::mHostReach() const {
  std::lock_guard lock(mutex_);
  return host_;
}
std::shared_ptr<Reachability> KWNetWorkMode::mLocalIPReach() const {
  std::lock_guard lock(mutex_);
  return localIP_;
}

}  // namespace qimu
