#pragma once
// The analytics service: trackers (by name and tracking id) send screen, event and exception
// hits; the service queues them and hands them, every dispatch interval or when told to
// dispatch, to its backend. The user's opt-out drops hits before they are queued.
//
// Off by default: the backend drops every hit and nothing leaves the machine. With
// QIMU_ANALYTICS=outbox the hits are appended to the outbox ("analytics") instead; tests
// install a RecordingAnalyticsBackend. Thread-safe; the dispatch timer runs on the main loop.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu {

class Timer;

// One hit: its kind ("appview", "event", "exception") and fields, with the tracker's.
struct AnalyticsHit {
  std::string trackerName;
  std::string trackingId;
  Dictionary fields;
};

// The builders of hits (the platform's dictionary builder).
class AnalyticsHitBuilder {
 public:
  AnalyticsHitBuilder() = delete;
  static Dictionary createAppView();
  // Absent texts and value are left out of the hit.
  static Dictionary createEvent(const Value& category, const Value& action, const Value& label,
                                const Value& value);
  static Dictionary createException(const std::string& description, bool fatal);
};

// Where dispatched hits go.
class AnalyticsBackend {
 public:
  virtual ~AnalyticsBackend() = default;
  virtual void deliver(const std::vector<AnalyticsHit>& hits) = 0;
};

// Drops every hit: the default.
class OffAnalyticsBackend : public AnalyticsBackend {
 public:
  void deliver(const std::vector<AnalyticsHit>& hits) override { (void)hits; }
};

// Appends every hit to the outbox.
class OutboxAnalyticsBackend : public AnalyticsBackend {
 public:
  void deliver(const std::vector<AnalyticsHit>& hits) override;
};

// Keeps every hit in memory (tests).
class RecordingAnalyticsBackend : public AnalyticsBackend {
 public:
  void deliver(const std::vector<AnalyticsHit>& hits) override;
  std::vector<AnalyticsHit> hits() const;
  // Number of deliveries (dispatches that carried at least one hit).
  size_t deliveries() const;

 private:
  mutable std::mutex mutex_;
  std::vector<AnalyticsHit> hits_;
  size_t deliveries_ = 0;
};

class AnalyticsTracker : public Object {
 public:
  AnalyticsTracker(std::string name, std::string trackingId)
      : name_(std::move(name)), trackingId_(std::move(trackingId)) {}
  std::string className() const override { return "AnalyticsTracker"; }

  const std::string& name() const { return name_; }
  const std::string& trackingId() const { return trackingId_; }

  // A field sent with every later hit of this tracker ("screenName" ...); an absent value
  // removes it.
  void set(const std::string& field, Value value);
  Value get(const std::string& field) const;
  // Queues the hit (with this tracker's fields) unless the user opted out.
  void send(const Dictionary& hit);

 private:
  std::string name_;
  std::string trackingId_;
  mutable std::mutex mutex_;
  Dictionary fields_;
};

class AnalyticsService {
 public:
  static AnalyticsService& shared();

  AnalyticsService();
  ~AnalyticsService();
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  // The user's opt-out: while set, hits are dropped (queued ones too).
  bool optOut() const;
  void setOptOut(bool optOut);

  // While on, an uncaught exception ending the process is sent as a fatal exception hit
  // and dispatched before the process ends.
  bool trackUncaughtExceptions() const;
  void setTrackUncaughtExceptions(bool track);

  // Seconds between automatic dispatches; 0 or less: only dispatch() sends.
  double dispatchInterval() const;
  void setDispatchInterval(double seconds);

  // The tracker of that name (created on first ask, with that tracking id); the first
  // tracker made becomes the default one.
  std::shared_ptr<AnalyticsTracker> trackerWithName(const std::string& name,
                                                    const std::string& trackingId);
  // The tracker of that id, named after it.
  std::shared_ptr<AnalyticsTracker> trackerWithTrackingId(const std::string& trackingId);
  std::shared_ptr<AnalyticsTracker> defaultTracker() const;

  // Hands every queued hit to the backend now.
  void dispatch();
  // Hits queued and not yet dispatched.
  size_t queuedHitCount() const;

  void setBackend(std::shared_ptr<AnalyticsBackend> backend);
  std::shared_ptr<AnalyticsBackend> backend() const;
  // The backend the environment asks for (see above).
  static std::shared_ptr<AnalyticsBackend> backendFromEnvironment();

  // Back to a fresh service with the environment's backend (tests).
  void resetForTesting();

 private:
  friend class AnalyticsTracker;
  void enqueue(AnalyticsHit hit);
  void scheduleDispatchLocked();

  mutable std::mutex mutex_;
  bool optOut_ = false;
  bool trackExceptions_ = false;
  double dispatchInterval_ = 120;
  std::vector<std::shared_ptr<AnalyticsTracker>> trackers_;
  std::vector<AnalyticsHit> queue_;
  std::shared_ptr<AnalyticsBackend> backend_;
  std::shared_ptr<Timer> timer_;
};

}  // namespace qimu
