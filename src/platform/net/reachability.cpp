#include "platform/net/reachability.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/foundation/app_context.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/change_signal_watcher.h"

namespace qimu {

namespace {

// How often a source that changes without telling, and has no signal of its changes, is read.
constexpr double kPollSeconds = 3.0;

// The context's source of network states, the started notifiers, and what makes them look
// again: the watcher of the source's change signal, or else the poll timer.
struct Monitor {
  // The loop the watcher's thread queues work on: made before the monitor, so it outlives it
  // (a context's state goes newest first).
  explicit Monitor(AppContext&) : loop(&RunLoop::main()) {}
  RunLoop* loop;
  std::mutex mutex;
  std::shared_ptr<ReachabilitySource> source;
  std::vector<std::weak_ptr<Reachability>> started;
  std::unique_ptr<ChangeSignalWatcher> watcher;
  std::shared_ptr<Timer> pollTimer;
};

Monitor& monitor() {
  return AppContext::current().state<Monitor>();
}

// The context's source, made on first use. Called with the monitor's mutex held.
std::shared_ptr<ReachabilitySource>& sourceLocked(Monitor& m) {
  if (!m.source) {
    // QIMU_REACHABILITY=wifi|wwan|none fixes the state (the demo against the sample site).
    const char* env = std::getenv("QIMU_REACHABILITY");
    std::string fixed = env ? env : "";
    if (fixed == "wifi") {
      m.source = std::make_shared<ScriptedReachabilitySource>(NetworkStatus::ReachableViaWiFi);
    } else if (fixed == "wwan") {
      m.source = std::make_shared<ScriptedReachabilitySource>(NetworkStatus::ReachableViaWWAN);
    } else if (fixed == "none") {
      m.source = std::make_shared<ScriptedReachabilitySource>(NetworkStatus::NotReachable);
    } else {
      m.source = std::make_shared<DefaultRouteReachabilitySource>();
    }
  }
  return m.source;
}

void stopWatchingLocked(Monitor& m) {
  // (The watcher's thread only queues work on the loop: it never waits for this mutex.)
  m.watcher.reset();
  if (m.pollTimer) {
    m.pollTimer->invalidate();
    m.pollTimer.reset();
  }
}

// Makes the started probes look again whenever the source's states may have changed, for as
// long as any probe is started: at the source's signal when it has one, else on the poll timer.
// Called with the monitor's mutex held.
void updateWatching(Monitor& m) {
  const bool wanted = !m.started.empty() && sourceLocked(m)->needsPolling();
  if (!wanted) {
    stopWatchingLocked(m);
    return;
  }
  if (m.watcher || m.pollTimer) return;
  RunLoop* loop = m.loop;
  m.watcher = ChangeSignalWatcher::watch(m.source->openChangeSignal(), [loop] {
    loop->dispatch([] { Reachability::checkForChanges(); });
  });
  if (m.watcher) {
    // A change between the probes' first reading and the signal's opening is not missed.
    loop->dispatch([] { Reachability::checkForChanges(); });
    return;
  }
  m.pollTimer =
      Timer::scheduled(kPollSeconds, true, [](Timer&) { Reachability::checkForChanges(); });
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

int DefaultRouteReachabilitySource::openChangeSignal() {
  return openRouteChangeSocket();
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
  updateWatching(monitor());
}

std::shared_ptr<ReachabilitySource> Reachability::source() {
  Monitor& m = monitor();
  std::lock_guard lock(m.mutex);
  return sourceLocked(m);
}

void Reachability::setSource(std::shared_ptr<ReachabilitySource> source) {
  {
    std::lock_guard lock(monitor().mutex);
    Monitor& m = monitor();
    // The old source's signal goes with it.
    stopWatchingLocked(m);
    m.source = std::move(source);
    updateWatching(m);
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
  {
    std::lock_guard lock(monitor().mutex);
    monitor().started.push_back(self);
    updateWatching(monitor());
  }
  // A host name's state is known only once the name is resolved: its first state comes as a
  // report, like every later change (an address's state is known at once and is not reported).
  if (target_.kind == ReachabilityTarget::Kind::HostName) {
    std::weak_ptr<Reachability> weak = self;
    dispatchMain([weak] {
      auto probe = weak.lock();
      if (!probe || !probe->isNotifying()) return;
      NotificationCenter::defaultCenter().post(kReachabilityChangedNotification,
                                               Value(ObjectPtr(probe)));
    });
  }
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
  updateWatching(monitor());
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
