#pragma once
// The reachability probe: one object per target (the internet connection in general, the
// local Wi-Fi link, a host name or an IPv4 address). It answers the target's current state
// and, once its notifier is started, posts "KWNetworkReachabilityChangedNotification" (the
// probe as object) on the main run loop whenever that state changes. A host name's probe also
// posts its first state, once, on the main loop after its notifier starts: the state of a
// name is known once the name is resolved, so it arrives as a report.
//
// Where the states come from is the application context's ReachabilitySource: on Linux by
// default a default route means Wi-Fi and none means not reachable (read again, while a notifier
// runs, whenever the kernel reports a change of links, addresses or routes; nothing wakes while
// nothing changes); QIMU_REACHABILITY=wifi|wwan|none fixes the state instead, and tests install
// a ScriptedReachabilitySource.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/object.h"

namespace qimu {

inline constexpr const char* kReachabilityChangedNotification =
    "KWNetworkReachabilityChangedNotification";

// 0 not reachable, 1 through WWAN, 2 through Wi-Fi.
enum class NetworkStatus { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

struct ReachabilityTarget {
  enum class Kind { Internet, LocalWiFi, HostName, Address };
  Kind kind = Kind::Internet;
  std::string hostName;  // HostName
  uint32_t address = 0;  // Address: IPv4 in host byte order
};

struct ReachabilityState {
  NetworkStatus status = NetworkStatus::NotReachable;
  bool connectionRequired = false;
  bool operator==(const ReachabilityState&) const = default;
};

class ReachabilitySource {
 public:
  virtual ~ReachabilitySource() = default;
  virtual ReachabilityState stateFor(const ReachabilityTarget& target) = 0;
  // True when states change without telling: they are then read again at the source's change
  // signal, or every few seconds when it has none.
  virtual bool needsPolling() const { return false; }
  // For a source that needs polling: a new descriptor (the caller takes it over) that becomes
  // readable whenever the states may have changed; -1 when there is none.
  virtual int openChangeSignal() { return -1; }
};

// States set by hand: one for every target, with exceptions per host name. Each change
// makes the started probes look again (and post when their state changed).
class ScriptedReachabilitySource : public ReachabilitySource {
 public:
  explicit ScriptedReachabilitySource(NetworkStatus status = NetworkStatus::ReachableViaWiFi);
  ReachabilityState stateFor(const ReachabilityTarget& target) override;
  void setStatus(NetworkStatus status, bool connectionRequired = false);
  void setStatusForHost(const std::string& host, NetworkStatus status);

 private:
  std::mutex mutex_;
  ReachabilityState state_;
  std::vector<std::pair<std::string, NetworkStatus>> hosts_;
};

class Reachability : public Object {
 public:
  static std::shared_ptr<Reachability> reachabilityForInternetConnection();
  static std::shared_ptr<Reachability> reachabilityForLocalWiFi();
  static std::shared_ptr<Reachability> reachabilityWithHostName(std::string hostName);
  // `address` in host byte order (0x7f000001 for 127.0.0.1).
  static std::shared_ptr<Reachability> reachabilityWithAddress(uint32_t address);
  ~Reachability() override;

  std::string className() const override { return "Reachability"; }
  const ReachabilityTarget& target() const { return target_; }

  // Starts posting changes (a host name's probe also its first state); true when started
  // (also when it already was).
  bool startNotifier();
  void stopNotifier();
  bool isNotifying() const;

  NetworkStatus currentReachabilityStatus() const;
  bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }
  bool isReachableViaWWAN() const {
    return currentReachabilityStatus() == NetworkStatus::ReachableViaWWAN;
  }
  bool isReachableViaWiFi() const {
    return currentReachabilityStatus() == NetworkStatus::ReachableViaWiFi;
  }
  bool isConnectionRequired() const;

  // The context's source (from QIMU_REACHABILITY, else the default route source, unless one
  // was installed).
  static std::shared_ptr<ReachabilitySource> source();
  // Installs a source (nullptr restores the default) and lets the started probes look again.
  static void setSource(std::shared_ptr<ReachabilitySource> source);
  // Every started probe reads its state again and posts (on the main loop) when it changed.
  static void checkForChanges();

 private:
  explicit Reachability(ReachabilityTarget target) : target_(std::move(target)) {}
  ReachabilityTarget target_;
  mutable std::mutex mutex_;
  bool notifying_ = false;
  ReachabilityState last_;
};

// The Linux default: Wi-Fi when /proc/net/route (or the given file) has a default route; its
// change signal is the kernel's routing messages.
class DefaultRouteReachabilitySource : public ReachabilitySource {
 public:
  explicit DefaultRouteReachabilitySource(std::string routeFile = "/proc/net/route")
      : routeFile_(std::move(routeFile)) {}
  ReachabilityState stateFor(const ReachabilityTarget& target) override;
  bool needsPolling() const override { return true; }
  int openChangeSignal() override;

 private:
  std::string routeFile_;
};

}  // namespace qimu
