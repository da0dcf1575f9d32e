/*
 * Owns one serial queue and turns a target, an action and arguments into operations on it. Methods
 * take their own reference to the queue under the mutex and use it after unlocking, so a release
 * on another thread cannot destroy it mid-call. Once released, the queue is not created again.
 */
#include "common/queues/fs_queue_owner.h"

#include <utility>

namespace qimu {

FSQueueOwner::FSQueueOwner() : queue_(std::make_shared<FSOperationQueue>()) {}

std::shared_ptr<FSOperationQueue> FSQueueOwner::queue() const {
  std::lock_guard lock(mutex_);
  return queue_;
}

void FSQueueOwner::addTaskFromDelegate(std::shared_ptr<FSOperationTarget> target,
                                       const std::string& action, Value param) {
  if (auto q = queue())
    q->addOperation(std::make_shared<FSOperation>(std::move(target), action, std::move(param)));
}

void FSQueueOwner::addTaskFromDelegate(std::shared_ptr<FSOperationTarget> target,
                                       const std::string& action, Value paramA, Value paramB) {
  if (auto q = queue()) {
    q->addOperation(std::make_shared<FSOperation>(std::move(target), action, std::move(paramA),
                                                  std::move(paramB)));
  }
}

void FSQueueOwner::cancelAllTasks() {
  if (auto q = queue()) q->cancelAllOperations();
}

void FSQueueOwner::releaseDeviceQueue() {
  std::shared_ptr<FSOperationQueue> q;
  {
    std::lock_guard lock(mutex_);
    q = std::move(queue_);
    queue_.reset();
  }
  // Cancelling runs the targets' cancel handlers on this thread; with the mutex already released,
  // they may call back into this owner.
  if (q) q->cancelAllOperations();
}

bool FSQueueOwner::isBusy() const {
  auto q = queue();
  return q && !q->operations().empty();
}

}  // namespace qimu
