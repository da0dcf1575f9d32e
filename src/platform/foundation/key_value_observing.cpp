/*
 * Keeps a mutex-guarded list of shared registrations and delivers each change from a snapshot of
 * the matching ones. Callbacks run with the lock released, so an observer may register others or
 * announce a further change from inside its callback without deadlock. A flag in each registration
 * lets a removal reach snapshots already taken.
 */
#include "platform/foundation/key_value_observing.h"

#include <atomic>
#include <exception>

#include "platform/foundation/log.h"
#include "platform/foundation/observer_list.h"

namespace qimu {

struct Observable::Registration {
  std::string key;
  const void* owner = nullptr;
  ChangeCallback callback;
  // Set on removal, so that a change already being delivered skips this observer.
  std::atomic<bool> removed{false};
};

Observable::Observable() = default;

// Observers watch one object: a copy starts with none, and assignment keeps the target's.
Observable::Observable(const Observable&) {}

Observable& Observable::operator=(const Observable&) {
  return *this;
}

Observable::~Observable() {
  // A callback may destroy this object during delivery; the snapshot still owns its registrations,
  // and the flag makes the loop skip the remaining ones.
  for (auto& r : registrations_) r->removed.store(true);
}

void Observable::addObserver(std::string key, const void* owner, ChangeCallback callback) {
  // Calling an empty std::function would throw at every delivery, so it is never registered.
  if (!callback) return;
  auto registration = std::make_shared<Registration>();
  registration->key = std::move(key);
  registration->owner = owner;
  registration->callback = std::move(callback);
  std::lock_guard lock(mutex_);
  registrations_.push_back(std::move(registration));
}

template <class Pred>
void Observable::removeWhere(Pred pred) {
  removeObservers(mutex_, registrations_, std::move(pred));
}

void Observable::removeObserver(const void* owner, std::string_view key) {
  removeWhere([&](const Registration& r) { return r.owner == owner && r.key == key; });
}

void Observable::removeObserver(const void* owner) {
  removeWhere([&](const Registration& r) { return r.owner == owner; });
}

size_t Observable::observerCount(std::string_view key) const {
  std::lock_guard lock(mutex_);
  size_t count = 0;
  for (const auto& r : registrations_) {
    if (r->key == key) ++count;
  }
  return count;
}

void Observable::didChangeValueForKey(std::string_view key, const Value& newValue,
                                      const Value& oldValue) {
  // Shared pointers keep a callback alive while it runs, even if it removes its own registration.
  std::vector<std::shared_ptr<Registration>> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& r : registrations_) {
      if (r->key == key) matching.push_back(r);
    }
  }
  for (const auto& r : matching) {
    // Tested just before each call, not while collecting, so a removal by an earlier callback
    // counts.
    if (r->removed.load()) continue;
    try {
      r->callback(newValue, oldValue);
    } catch (const std::exception& e) {
      qlog("Observable: an observer of " + std::string(key) + " threw: " + e.what());
    } catch (...) {
      qlog("Observable: an observer of " + std::string(key) + " threw");
    }
  }
}

}  // namespace qimu
