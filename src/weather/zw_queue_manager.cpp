#include "weather/zw_queue_manager.h"

#include <mutex>

namespace qimu {

namespace {
std::mutex g_centerMutex;
// Never destroyed: the queue may outlive static destruction (the run loop may be gone then).
std::shared_ptr<ZWQueueManager>& g_center = *new std::shared_ptr<ZWQueueManager>();
}  // namespace

std::shared_ptr<ZWQueueManager> ZWQueueManager::defaultCenter() {
  std::lock_guard lock(g_centerMutex);
  if (!g_center) {
    g_center = std::shared_ptr<ZWQueueManager>(new ZWQueueManager());
    // The base's initialiser readies the queue, and this class's readies it once more.
    g_center->readly();
    g_center->readly();
  }
  return g_center;
}

void ZWQueueManager::ExistClear() {
  std::shared_ptr<ZWQueueManager> center;
  {
    std::lock_guard lock(g_centerMutex);
    center = std::move(g_center);
  }
  if (center) center->setMDelegate({});
}

void ZWQueueManager::requestNetStarted(const std::shared_ptr<ZASIQueueOption>&) {}

void ZWQueueManager::requestNetFailed(const std::shared_ptr<ZASIQueueOption>& option,
                                      const std::optional<Error>& error) {
  if (auto delegate = mDelegate()) delegate->WOptionResult(option, std::nullopt, error);
}

void ZWQueueManager::requestNetFinished(const std::shared_ptr<ZASIQueueOption>& option,
                                        const std::optional<Data>& data) {
  if (auto delegate = mDelegate()) delegate->WOptionResult(option, data, std::nullopt);
}

void ZWQueueManager::requestQueueStarted() {
  if (auto delegate = mDelegate()) delegate->AllWOptionFinish();
}

}  // namespace qimu
