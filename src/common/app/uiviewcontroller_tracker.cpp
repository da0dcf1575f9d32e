/*
 * Carries a screen's category name to the application delegate through a provider function kept in
 * the application context.
 */
#include "common/app/uiviewcontroller_tracker.h"

#include <mutex>
#include <utility>

#include "platform/foundation/app_context.h"

namespace qimu {

namespace {

// The context's application delegate provider.
struct Provider {
  std::mutex mutex;
  std::function<ObjectPtr()> provider;
};

std::mutex& providerMutex() {
  return AppContext::current().state<Provider>().mutex;
}

std::function<ObjectPtr()>& provider() {
  return AppContext::current().state<Provider>().provider;
}

}  // namespace

// Replaces any earlier provider.
void setTrackerApplicationDelegateProvider(std::function<ObjectPtr()> newProvider) {
  std::lock_guard lock(providerMutex());
  provider() = std::move(newProvider);
}

void trackCategory(const Object& /*controller*/, const std::optional<std::string>& category) {
  if (!category) return;
  std::function<ObjectPtr()> current;
  {
    // The provider is copied under the lock and called after its release, so it or the delegate
    // may install another provider without locking the same mutex twice.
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
