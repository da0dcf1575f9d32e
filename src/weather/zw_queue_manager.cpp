/*
 * Keeps one shared weather queue in the application context and passes each request's outcome to a
 * weakly held delegate. defaultCenter makes the queue on demand and ExistClear drops it. Without a
 * living delegate the results are lost silently.
 */
#include "weather/zw_queue_manager.h"

#include <mutex>

#include "platform/foundation/app_context.h"

namespace qimu {

namespace {

// The application context's queue.
struct SharedCenter {
  std::mutex mutex;
  std::shared_ptr<ZWQueueManager> center;
};

SharedCenter& sharedCenter() {
  return AppContext::current().state<SharedCenter>();
}

}  // namespace

std::shared_ptr<ZWQueueManager> ZWQueueManager::defaultCenter() {
  SharedCenter& shared = sharedCenter();
  std::lock_guard lock(shared.mutex);
  if (!shared.center) {
    // Made and readied under the lock, so two first callers cannot create two queues.
    shared.center = std::shared_ptr<ZWQueueManager>(new ZWQueueManager());
    // The base's initialiser readies the queue, and this class's readies it once more.
    shared.center->readly();
    shared.center->readly();
  }
  return shared.center;
}

void ZWQueueManager::ExistClear() {
  std::shared_ptr<ZWQueueManager> center;
  {
    SharedCenter& shared = sharedCenter();
    std::lock_guard lock(shared.mutex);
    // Moved out so that the delegate's removal, and the manager's destruction if this was its last
    // owner, happen after the mutex is released.
    center = std::move(shared.center);
  }
  if (center) center->setMDelegate({});
}

void ZWQueueManager::requestNetStarted(const std::shared_ptr<ZASIQueueOption>&) {}

void ZWQueueManager::requestNetFailed(const std::shared_ptr<ZASIQueueOption>& option,
                                      const std::optional<Error>& error) {
  if (auto delegate = mDelegate()) delegate->WOptionResult(option, nullptr, error);
}

void ZWQueueManager::requestNetFinished(const std::shared_ptr<ZASIQueueOption>& option,
                                        const SharedData& data) {
  // The data may be null here too, when a downloaded file cannot be read; the delegate must tell
  // failure by the error, not by a null result.
  if (auto delegate = mDelegate()) delegate->WOptionResult(option, data, std::nullopt);
}

void ZWQueueManager::requestQueueStarted() {
  if (auto delegate = mDelegate()) delegate->AllWOptionFinish();
}

}  // namespace qimu
