/*
 * Keeps a list of registrations and delivers posted notifications to those that match by name and
 * sender. Registering appends under the mutex, and the removal overloads each build a predicate
 * for the shared removeObservers. A post copies the matching registrations under the mutex, then
 * calls them without it, relying on each registration's removed flag to notice removals made in
 * between.
 */
#include "platform/foundation/notification_center.h"

#include <atomic>
#include <exception>

#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"
#include "platform/foundation/observer_list.h"

namespace qimu {

struct NotificationCenter::Registration {
  uint64_t id = 0;
  const void* owner = nullptr;
  std::string name;
  const void* sender = nullptr;
  Callback callback;
  // Set on removal, so that a post already under way skips this observer from then on.
  std::atomic<bool> removed{false};
};

NotificationCenter& NotificationCenter::defaultCenter() {
  return AppContext::current().state<NotificationCenter>();
}

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

ObserverToken NotificationCenter::addObserver(std::string name, const void* sender,
                                              Callback callback) {
  return addObserver(nullptr, std::move(name), sender, std::move(callback));
}

ObserverToken NotificationCenter::addObserver(const void* owner, std::string name,
                                              const void* sender, Callback callback) {
  // An empty callback registers nothing and yields the invalid token, which removeObserver
  // ignores.
  if (!callback) return ObserverToken();
  auto registration = std::make_shared<Registration>();
  registration->owner = owner;
  registration->name = std::move(name);
  registration->sender = sender;
  registration->callback = std::move(callback);
  std::lock_guard lock(mutex_);
  // Ids are handed out under the mutex from 1 upwards, so none equals the 0 of a default token.
  registration->id = nextId_++;
  registrations_.push_back(registration);
  return ObserverToken(registration->id);
}

template <class Pred>
void NotificationCenter::removeWhere(Pred pred) {
  removeObservers(mutex_, registrations_, std::move(pred));
}

void NotificationCenter::removeObserver(const ObserverToken& token) {
  if (!token) return;
  removeWhere([&](const Registration& r) { return r.id == token.id_; });
}

void NotificationCenter::removeObserver(const void* owner) {
  if (!owner) return;
  removeWhere([&](const Registration& r) { return r.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, std::string_view name,
                                        const void* sender) {
  if (!owner) return;
  removeWhere([&](const Registration& r) {
    // A null sender here widens the removal to the owner's registrations of that name for whatever
    // sender.
    return r.owner == owner && r.name == name && (!sender || r.sender == sender);
  });
}

void NotificationCenter::post(std::string name, Value object, Dictionary userInfo) {
  post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
  const void* postedSender = nullptr;
  // Senders are compared by Object address. For a text or an absent object postedSender stays
  // null, so registrations that ask for a particular sender do not match.
  if (notification.object.isObject()) postedSender = notification.object.object().get();
  std::vector<std::shared_ptr<Registration>> matching;
  {
    // The lock covers the copying alone. A callback may therefore add, remove or post on this
    // centre without deadlocking, and the shared pointers keep a registration alive if it is
    // removed during delivery.
    std::lock_guard lock(mutex_);
    for (const auto& r : registrations_) {
      if (r->name == notification.name && (!r->sender || r->sender == postedSender))
        matching.push_back(r);
    }
  }
  for (const auto& r : matching) {
    if (r->removed.load()) continue;
    try {
      r->callback(notification);
    } catch (const std::exception& e) {
      qlog("NotificationCenter: an observer of " + notification.name + " threw: " + e.what());
    } catch (...) {
      qlog("NotificationCenter: an observer of " + notification.name + " threw");
    }
  }
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mutex_);
  return registrations_.size();
}

}  // namespace qimu
