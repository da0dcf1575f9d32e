#include "common/queues/fs_operation_queue.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/foundation/threading.h"

namespace qimu {

FSOperationQueue::FSOperationQueue() {
  operationsList_.reserve(5);
}

std::shared_ptr<FSOperation> FSOperationQueue::takeStartableLocked() {
  if (needCancelAllOperations_ > 0 || started_ || operationsList_.empty()) return nullptr;
  started_ = operationsList_.front();
  return started_;
}

void FSOperationQueue::addOperation(std::shared_ptr<FSOperation> operation) {
  if (!operation) return;
  if (operation->status() != FSOperation::kWaiting) {
    // It would sit first in the list forever: its run does nothing and tells no one.
    qlog("FSOperationQueue: an operation that is not waiting was not queued");
    return;
  }
  auto self = std::static_pointer_cast<FSOperationQueue>(weak_from_this().lock());
  if (!self) {
    // The operation could not tell a queue that no one owns: it would block the list.
    qlog("FSOperationQueue: a queue not made with std::make_shared takes no operations");
    return;
  }
  operation->setCallbackDelegate(std::move(self));
  std::shared_ptr<FSOperation> next;
  {
    std::lock_guard lock(operationsListLock_);
    operationsList_.push_back(std::move(operation));
    next = takeStartableLocked();
  }
  if (next) run(std::move(next));
}

void FSOperationQueue::run(std::shared_ptr<FSOperation> operation) {
  if (!operation) return;
  if (!detachThread([operation] { operation->run(); }, "FSOperation")) {
    // No thread: the operation ends as cancelled so that the queue moves on.
    operation->cancel();
  }
}

void FSOperationQueue::onOperationDone(const FSOperation& operation) {
  std::shared_ptr<FSOperation> next;
  std::shared_ptr<FSOperation> ended;  // released outside the lock
  {
    std::lock_guard lock(operationsListLock_);
    auto removed = std::remove_if(operationsList_.begin(), operationsList_.end(),
                                  [&](const auto& op) { return op.get() == &operation; });
    operationsList_.erase(removed, operationsList_.end());
    if (started_.get() == &operation) ended = std::move(started_);
    next = takeStartableLocked();
  }
  if (next) run(std::move(next));
}

void FSOperationQueue::cancelAllOperations() {
  std::vector<std::shared_ptr<FSOperation>> copy;
  {
    std::lock_guard lock(operationsListLock_);
    ++needCancelAllOperations_;
    copy = operationsList_;
  }
  for (const auto& operation : copy) operation->cancel();
  std::shared_ptr<FSOperation> next;
  {
    std::lock_guard lock(operationsListLock_);
    --needCancelAllOperations_;
    next = takeStartableLocked();
  }
  if (next) run(std::move(next));
}

std::vector<std::shared_ptr<FSOperation>> FSOperationQueue::operations() const {
  std::lock_guard lock(operationsListLock_);
  return operationsList_;
}

}  // namespace qimu
