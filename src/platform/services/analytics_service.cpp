/*
 * Collects analytics hits from named trackers in one queue and passes them in batches to a backend
 * chosen by the environment. A tracker merges its standing fields into each hit and enqueues it;
 * the first hit to wait starts a one-shot timer, and dispatch() empties the queue when that fires
 * or when called directly. The service's mutex guards the settings, trackers, queue, timer and
 * backend, and is released before a backend runs. A terminate handler can add a last hit for an
 * uncaught exception.
 */
#include "platform/services/analytics_service.h"

#include <exception>
#include <typeinfo>

#include "platform/foundation/environment.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/outbox.h"
#include "platform/services/platform_services.h"

namespace qimu {
namespace {

// Set when the handler below is installed, and called by it once the report is out.
std::terminate_handler previousTerminate = nullptr;

// Sends the exception that ends the process, when the service tracks them, then lets the
// previous handler end it.
[[noreturn]] void reportUncaughtException() {
  AnalyticsService& service = AnalyticsService::shared();
  if (service.trackUncaughtExceptions()) {
    std::string description = "uncaught exception";
    // Null when the process ends without an active exception, for example by a direct
    // std::terminate(); the general description is then sent.
    if (std::exception_ptr current = std::current_exception()) {
      // Rethrowing is how the exception's type and message are reached. One not derived from
      // std::exception keeps the general description.
      try {
        std::rethrow_exception(current);
      } catch (const std::exception& e) {
        description = std::string(typeid(e).name()) + ": " + e.what();
      } catch (...) {
      }
    }
    if (auto tracker = service.defaultTracker()) {
      tracker->send(AnalyticsHitBuilder::createException(description, true));
      // Sent right away, since the process ends before the dispatch timer could fire.
      service.dispatch();
    }
  }
  if (previousTerminate) previousTerminate();
  // Reached when there is no previous handler or it returns, as a terminate handler must not
  // return.
  std::abort();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Hits

Dictionary AnalyticsHitBuilder::createAppView() { return Dictionary{{"hitType", "appview"}}; }

// A nil argument leaves its key out of the hit instead of storing a nil value.
Dictionary AnalyticsHitBuilder::createEvent(const Value& category, const Value& action,
                                            const Value& label, const Value& value) {
  Dictionary hit{{"hitType", "event"}};
  if (!category.isNil()) hit.set("category", category);
  if (!action.isNil()) hit.set("action", action);
  if (!label.isNil()) hit.set("label", label);
  if (!value.isNil()) hit.set("value", value);
  return hit;
}

Dictionary AnalyticsHitBuilder::createException(const std::string& description, bool fatal) {
  return Dictionary{{"hitType", "exception"}, {"description", description}, {"fatal", fatal}};
}

void OutboxAnalyticsBackend::deliver(const std::vector<AnalyticsHit>& hits) {
  for (const AnalyticsHit& hit : hits) {
    Dictionary fields{{"tracker", hit.trackerName}, {"trackingId", hit.trackingId}};
    // Set after the tracker's name and id, so a hit field called "tracker" or "trackingId"
    // replaces them in the record.
    for (const auto& [k, v] : hit.fields) fields.set(k, v);
    Outbox::shared().record("analytics", std::move(fields));
  }
}

void RecordingAnalyticsBackend::deliver(const std::vector<AnalyticsHit>& hits) {
  std::lock_guard lock(mutex_);
  // Counts batches, not hits: three hits in one call add one, an empty call adds none.
  if (!hits.empty()) ++deliveries_;
  hits_.insert(hits_.end(), hits.begin(), hits.end());
}

std::vector<AnalyticsHit> RecordingAnalyticsBackend::hits() const {
  std::lock_guard lock(mutex_);
  return hits_;
}

size_t RecordingAnalyticsBackend::deliveries() const {
  std::lock_guard lock(mutex_);
  return deliveries_;
}

// ---------------------------------------------------------------------------------------
// Trackers

void AnalyticsTracker::set(const std::string& field, Value value) {
  std::lock_guard lock(mutex_);
  fields_.set(field, std::move(value));
}

Value AnalyticsTracker::get(const std::string& field) const {
  std::lock_guard lock(mutex_);
  return fields_.get(field);
}

// The hit's own fields win over the tracker's for this hit alone, as they are merged into a copy.
// With "screen" set to "A" on the tracker and "B" in the hit, "B" is sent and "A" stays set.
void AnalyticsTracker::send(const Dictionary& hit) {
  AnalyticsHit out{name_, trackingId_, {}};
  {
    std::lock_guard lock(mutex_);
    out.fields = fields_;
  }
  for (const auto& [k, v] : hit) out.fields.set(k, v);
  AnalyticsService::shared().enqueue(std::move(out));
}

// ---------------------------------------------------------------------------------------
// The service

AnalyticsService& AnalyticsService::shared() { return PlatformServices::shared().analytics(); }

AnalyticsService::AnalyticsService() : backend_(backendFromEnvironment()) {}

AnalyticsService::~AnalyticsService() {
  // The timer's callback holds a bare `this`, so it must not fire once the service is gone.
  if (timer_) timer_->invalidate();
}

std::shared_ptr<AnalyticsBackend> AnalyticsService::backendFromEnvironment() {
  const std::string choice = environmentValue("QIMU_ANALYTICS");
  if (choice == "outbox") return std::make_shared<OutboxAnalyticsBackend>();
  // Unset and "off" are both silent; another value is logged, so that a misspelt choice is
  // noticed.
  if (!choice.empty() && choice != "off") {
    qlog("QIMU_ANALYTICS is neither \"outbox\" nor \"off\": " + choice + "; analytics stay off");
  }
  return std::make_shared<OffAnalyticsBackend>();
}

bool AnalyticsService::optOut() const {
  std::lock_guard lock(mutex_);
  return optOut_;
}

void AnalyticsService::setOptOut(bool optOut) {
  std::lock_guard lock(mutex_);
  optOut_ = optOut;
  // Hits already waiting are dropped as well, and enqueue() ignores new ones while the opt-out
  // lasts.
  if (optOut_) queue_.clear();
}

bool AnalyticsService::trackUncaughtExceptions() const {
  std::lock_guard lock(mutex_);
  return trackExceptions_;
}

void AnalyticsService::setTrackUncaughtExceptions(bool track) {
  std::lock_guard lock(mutex_);
  trackExceptions_ = track;
  // Installing the handler twice would make it its own previous handler, and it would then call
  // itself without end. Turning tracking off leaves it installed; it reads the setting when it
  // runs.
  if (track && std::get_terminate() != reportUncaughtException) {
    previousTerminate = std::set_terminate(reportUncaughtException);
  }
}

double AnalyticsService::dispatchInterval() const {
  std::lock_guard lock(mutex_);
  return dispatchInterval_;
}

void AnalyticsService::setDispatchInterval(double seconds) {
  std::lock_guard lock(mutex_);
  dispatchInterval_ = seconds;
  // A running timer still has the old interval, so it is replaced. The wait starts anew for hits
  // already queued; with an interval of zero or less they stay until dispatch() is called.
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
  if (!queue_.empty()) scheduleDispatchLocked();
}

std::shared_ptr<AnalyticsTracker> AnalyticsService::trackerWithName(const std::string& name,
                                                                    const std::string& trackingId) {
  std::lock_guard lock(mutex_);
  for (const auto& tracker : trackers_) {
    // The name alone decides: a known name gives the existing tracker with its first tracking id,
    // and the id passed here is ignored.
    if (tracker->name() == name) return tracker;
  }
  auto tracker = std::make_shared<AnalyticsTracker>(name, trackingId);
  trackers_.push_back(tracker);
  return tracker;
}

std::shared_ptr<AnalyticsTracker> AnalyticsService::trackerWithTrackingId(
    const std::string& trackingId) {
  return trackerWithName(trackingId, trackingId);
}

std::shared_ptr<AnalyticsTracker> AnalyticsService::defaultTracker() const {
  std::lock_guard lock(mutex_);
  // The first tracker created is the default one.
  return trackers_.empty() ? nullptr : trackers_.front();
}

void AnalyticsService::enqueue(AnalyticsHit hit) {
  std::lock_guard lock(mutex_);
  if (optOut_) return;
  queue_.push_back(std::move(hit));
  scheduleDispatchLocked();
}

// The caller holds mutex_. One timer serves all waiting hits: at an interval of 120, hits queued
// at 0 and 50 seconds both leave at 120.
void AnalyticsService::scheduleDispatchLocked() {
  if (timer_ || dispatchInterval_ <= 0) return;
  timer_ = Timer::scheduled(dispatchInterval_, false, [this](Timer&) {
    {
      std::lock_guard lock(mutex_);
      // Cleared so that the next hit can start a new timer. dispatch() comes after this scope
      // because it locks mutex_ itself.
      timer_.reset();
    }
    dispatch();
  });
}

void AnalyticsService::dispatch() {
  std::vector<AnalyticsHit> hits;
  std::shared_ptr<AnalyticsBackend> backend;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole queue under the lock means two dispatches at once can't deliver a hit
    // twice. Delivery then runs unlocked, so hits can be queued meanwhile. After a direct call the
    // timer stays set, and finding an empty queue it delivers nothing.
    hits.swap(queue_);
    backend = backend_;
  }
  if (!hits.empty() && backend) backend->deliver(hits);
}

size_t AnalyticsService::queuedHitCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

// Hits still queued go to the new backend, since dispatch() picks the backend when it runs. Null
// turns delivery off.
void AnalyticsService::setBackend(std::shared_ptr<AnalyticsBackend> backend) {
  std::lock_guard lock(mutex_);
  backend_ = backend ? std::move(backend) : std::make_shared<OffAnalyticsBackend>();
}

std::shared_ptr<AnalyticsBackend> AnalyticsService::backend() const {
  std::lock_guard lock(mutex_);
  return backend_;
}

void AnalyticsService::resetForTesting() {
  std::shared_ptr<Timer> timer;
  {
    std::lock_guard lock(mutex_);
    optOut_ = false;
    trackExceptions_ = false;
    dispatchInterval_ = 120;
    trackers_.clear();
    queue_.clear();
    backend_ = backendFromEnvironment();
    // Taken out under the lock and invalidated after it is released. An installed terminate
    // handler stays, but sends nothing now that tracking is off.
    timer.swap(timer_);
  }
  if (timer) timer->invalidate();
}

}  // namespace qimu
