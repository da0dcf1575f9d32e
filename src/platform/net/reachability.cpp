#include "platform/net/reachability.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/foundation/app_context.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"

namespace qimu {

namespace {

constexpr double kPollSeconds = 3.0;

// The context's source of network states, the started notifiers and the poll timer.
struct Monitor {
  std::mutex mutex;
  std::shared_ptr<ReachabilitySource> source;
  std::vector<std::weak_ptr<Reachability>> started;
  std::shared_ptr<Timer> pollTimer;
};

Monitor& monitor() {
  return AppContext::current().state<Monitor>();
}

void updatePolling() {
  // Called with the monitor's mutex held.
  bool wantTimer = !monitor().started.empty() && (!monitor().source || monitor().source->needsPolling());
  if (wantTimer && !monitor().pollTimer) {
    monitor().pollTimer =
        Timer::scheduled(kPollSeconds, true, [](Timer&) { Reachability::checkForChanges(); });
  } else if (!wantTimer && monitor().pollTimer) {
    monitor().pollTimer->invalidate();
    monitor().pollTimer.reset();
  }
}

}  // namespace

ScriptedReachabilitySource::ScriptedReachabilitySource(NetworkStatus status) {
  state_.status = status;
}

ReachabilityState ScriptedReachabilitySource::stateFor(const ReachabilityTarget& target) {
  std::lock_guard lock(mutex_);
  ReachabilityState s = state_;
  if (target.kind == ReachabilityTarget::Kind::HostName) {
    for (const auto& [host, status] : hosts_) {
      if (host == target.hostName) s.status = status;
    }
  }
  return s;
}

void ScriptedReachabilitySource::setStatus(NetworkStatus status, bool connectionRequired) {
  {
    std::lock_guard lock(mutex_);
    state_ = {status, connectionRequired};
  }
  Reachability::checkForChanges();
}

void ScriptedReachabilitySource::setStatusForHost(const std::string& host, NetworkStatus status) {
  {
    std::lock_guard lock(mutex_);
    std::erase_if(hosts_, [&](const auto& h) { return h.first == host; });
    hosts_.emplace_back(host, status);
  }
  Reachability::checkForChanges();
}

ReachabilityState DefaultRouteReachabilitySource::stateFor(const ReachabilityTarget&) {
  std::ifstream in(routeFile_);
  std::string line;
  std::getline(in, line);  // column titles
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags;
    if (!(fields >> iface >> destination >> gateway >> flags)) continue;
    unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
    if (destination == "00000000" && (f & 1)) return {NetworkStatus::ReachableViaWiFi, false};
  }
  return {NetworkStatus::NotReachable, false};
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
  return std::shared_ptr<Reachability>(
      new Reachability({ReachabilityTarget::Kind::Internet, "", 0}));
}

std::shared_ptr<Reachability> Reachability::reachabilityForLocalWiFi() {
  // The link-local network 169.254.0.0.
  return std::shared_ptr<Reachability>(
      new Reachability({ReachabilityTarget::Kind::LocalWiFi, "", 0xa9fe0000}));
}

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(std::string hostName) {
  return std::shared_ptr<Reachability>(
      new Reachability({ReachabilityTarget::Kind::HostName, std::move(hostName), 0}));
}

std::shared_ptr<Reachability> Reachability::reachabilityWithAddress(uint32_t address) {
  return std::shared_ptr<Reachability>(
      new Reachability({ReachabilityTarget::Kind::Address, "", address}));
}

Reachability::~Reachability() {
  std::lock_guard lock(monitor().mutex);
  std::erase_if(monitor().started, [](const std::weak_ptr<Reachability>& w) { return w.expired(); });
  updatePolling();
}

std::shared_ptr<ReachabilitySource> Reachability::source() {
  std::lock_guard lock(monitor().mutex);
  if (!monitor().source) {
    // QIMU_REACHABILITY=wifi|wwan|none fixes the state (the demo against the sample site).
    const char* env = std::getenv("QIMU_REACHABILITY");
    std::string fixed = env ? env : "";
    if (fixed == "wifi") {
      monitor().source = std::make_shared<ScriptedReachabilitySource>(NetworkStatus::ReachableViaWiFi);
    } else if (fixed == "wwan") {
      monitor().source = std::make_shared<ScriptedReachabilitySource>(NetworkStatus::ReachableViaWWAN);
    } else if (fixed == "none") {
      monitor().source = std::make_shared<ScriptedReachabilitySource>(NetworkStatus::NotReachable);
    } else {
      monitor().source = std::make_shared<DefaultRouteReachabilitySource>();
    }
  }
  return monitor().source;
}

void Reachability::setSource(std::shared_ptr<ReachabilitySource> source) {
  {
    std::lock_guard lock(monitor().mutex);
    monitor().source = std::move(source);
    updatePolling();
  }
  checkForChanges();
}

bool Reachability::startNotifier() {
  auto self = std::static_pointer_cast<Reachability>(shared_from_this());
  ReachabilityState now = source()->stateFor(target_);
  {
    std::lock_guard lock(mutex_);
    if (notifying_) return true;
    notifying_ = true;
    last_ = now;
  }
  std::lock_guard lock(monitor().mutex);
  monitor().started.push_back(self);
  updatePolling();
  return true;
}

void Reachability::stopNotifier() {
  {
    std::lock_guard lock(mutex_);
    if (!notifying_) return;
    notifying_ = false;
  }
  std::lock_guard lock(monitor().mutex);
  std::erase_if(monitor().started, [this](const std::weak_ptr<Reachability>& w) {
    auto p = w.lock();
    return !p || p.get() == this;
  });
  updatePolling();
}

bool Reachability::isNotifying() const {
  std::lock_guard lock(mutex_);
  return notifying_;
}

NetworkStatus Reachability::currentReachabilityStatus() const {
  return source()->stateFor(target_).status;
}

bool Reachability::isConnectionRequired() const {
  return source()->stateFor(target_).connectionRequired;
}

void Reachability::checkForChanges() {
  std::vector<std::shared_ptr<Reachability>> probes;
  {
    std::lock_guard lock(monitor().mutex);
    for (const auto& w : monitor().started) {
      if (auto p = w.lock()) probes.push_back(std::move(p));
    }
  }
  auto src = source();
  for (auto& p : probes) {
    ReachabilityState now = src->stateFor(p->target_);
    {
      std::lock_guard lock(p->mutex_);
      if (!p->notifying_ || now == p->last_) continue;
      p->last_ = now;
    }
    dispatchMain([p] {
      if (!p->isNotifying()) return;
      NotificationCenter::defaultCenter().post(kReachabilityChangedNotification,
                                               Value(ObjectPtr(p)));
    });
  }
}

}  // namespace qimu
