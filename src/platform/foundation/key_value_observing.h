#pragma once
// Key-value observing: an object derives from Observable and calls didChangeValueForKey from
// its setters; observers registered for that key are called synchronously, on the calling
// thread, in registration order, with the new and the old value.
//
// Delivery rules (as for notifications): an observer added while a change is being
// delivered is not called for that change; an observer removed meanwhile (even by itself)
// is not called afterwards. Thread-safe. An observer that throws is logged and delivery
// goes on. Copying an object does not copy its observers.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/value.h"

namespace qimu {

class Observable {
 public:
  using ChangeCallback = std::function<void(const Value& newValue, const Value& oldValue)>;

  Observable();
  Observable(const Observable&);
  Observable& operator=(const Observable&);
  virtual ~Observable();

  // Observes changes of `key`; `owner` identifies the observer for removal.
  void addObserver(std::string key, const void* owner, ChangeCallback callback);
  // Removes the owner's observations of `key`.
  void removeObserver(const void* owner, std::string_view key);
  // Removes every observation made by `owner`.
  void removeObserver(const void* owner);
  // Number of observations of `key` (tests).
  size_t observerCount(std::string_view key) const;

  // Announces that `key` changed; the object calls it from its setter, after the change.
  void didChangeValueForKey(std::string_view key, const Value& newValue, const Value& oldValue);

 private:
  struct Registration;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Registration>> registrations_;

  template <class Pred>
  void removeWhere(Pred pred);
};

}  // namespace qimu
