#pragma once
// The notification centre: observers register for a notification name (and optionally one
// sender); a post is delivered synchronously, on the posting thread, to every matching
// observer in registration order.
//
// Delivery rules: an observer added while a post is being delivered is not called for that
// post; an observer removed while a post is being delivered is not called afterwards, even
// later in the same post. Every call is thread-safe. An observer that throws is logged and
// delivery goes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu {

struct Notification {
  std::string name;
  // The sender or the notification's object: usually an Object, sometimes a text (the
  // message-strip notification carries its text here), absent when none.
  Value object;
  Dictionary userInfo;
};

// Identifies one registration, for removal. A default token identifies none.
class ObserverToken {
 public:
  ObserverToken() = default;
  bool isValid() const { return id_ != 0; }
  explicit operator bool() const { return isValid(); }
  bool operator==(const ObserverToken&) const = default;

 private:
  friend class NotificationCenter;
  explicit ObserverToken(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

class NotificationCenter {
 public:
  using Callback = std::function<void(const Notification&)>;

  // The application context's centre (it lives as long as the context).
  static NotificationCenter& defaultCenter();

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // Observes `name` posted by `sender` (null: by any sender). A sender matches a posted
  // object that is the same Object; texts and other plain values match only "any sender".
  // Give the sender as its ObjectPtr (or its Object* address), so that it compares equal
  // to the posted object whatever the sender's class hierarchy.
  ObserverToken addObserver(std::string name, const void* sender, Callback callback);
  ObserverToken addObserver(std::string name, const ObjectPtr& sender, Callback callback) {
    return addObserver(std::move(name), static_cast<const void*>(sender.get()),
                       std::move(callback));
  }
  // The same, recorded under `owner` so that removeObserver(owner) removes it.
  ObserverToken addObserver(const void* owner, std::string name, const void* sender,
                            Callback callback);
  ObserverToken addObserver(const void* owner, std::string name, const ObjectPtr& sender,
                            Callback callback) {
    return addObserver(owner, std::move(name), static_cast<const void*>(sender.get()),
                       std::move(callback));
  }

  void removeObserver(const ObserverToken& token);
  // Removes every registration made for `owner` (nothing for a null owner).
  void removeObserver(const void* owner);
  // Removes the owner's registrations for `name`; with a sender, only those made for it.
  void removeObserver(const void* owner, std::string_view name, const void* sender = nullptr);

  void post(const Notification& notification);
  void post(std::string name, Value object = Value(), Dictionary userInfo = Dictionary());

  // Number of registrations (tests).
  size_t observerCount() const;

 private:
  struct Registration;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Registration>> registrations_;
  uint64_t nextId_ = 1;

  template <class Pred>
  void removeWhere(Pred pred);
};

}  // namespace qimu
