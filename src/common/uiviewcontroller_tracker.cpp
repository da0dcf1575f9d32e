/*
 * Forwards a screen's category to the delegate the current provider returns, if that delegate is a
 * TrackCategoryResponder; otherwise nothing happens.
 */
#include "common/uiviewcontroller_tracker.h"

#include <mutex>
#include <utility>

namespace qimu {

namespace {

// Allocated once and not deleted, so calls during static destruction still find it.
std::mutex& providerMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}

std::function<ObjectPtr()>& provider() {
  static auto* p = new std::function<ObjectPtr()>();
  return *p;
}

}  // namespace

void setTrackerApplicationDelegateProvider(std::function<ObjectPtr()> newProvider) {
  std::lock_guard lock(providerMutex());
  provider() = std::move(newProvider);
}

void trackCategory(const Object& /*controller*/, const std::optional<std::string>& category) {
  if (!category) return;
  std::function<ObjectPtr()> current;
  {
    // Copied under the lock but called after its release, so a provider may itself set a new one
    // without deadlock.
    std::lock_guard lock(providerMutex());
    current = provider();
  }
  if (!current) return;
  const ObjectPtr delegate = current();
  if (auto* responder = dynamic_cast<TrackCategoryResponder*>(delegate.get())) {
    responder->trackCategory(*category);
  }
}

}  // namespace qimu
