/*
 * Runs queued bodies one by one on a worker thread that the first addOperation starts. The mutex
 * guards the waiting list, the flags and the running operation, and is released while a body runs,
 * so operations can be added or cancelled meanwhile.
 */
#include "platform/foundation/operation_queue.h"

namespace qimu {

bool OperationQueue::Operation::isCancelled() const { return cancelled_->load(); }

OperationQueue::~OperationQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& [operation, body] : waiting_) operation.cancelled_->store(true);
    waiting_.clear();
    if (busy_) running_.cancelled_->store(true);
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void OperationQueue::addOperation(Body body) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  waiting_.emplace_back(Operation(), std::move(body));
  if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
  wake_.notify_all();
}

void OperationQueue::cancelAllOperations() {
  std::lock_guard lock(mutex_);
  for (auto& [operation, body] : waiting_) operation.cancelled_->store(true);
  waiting_.clear();
  if (busy_) running_.cancelled_->store(true);
}

size_t OperationQueue::operationCount() const {
  std::lock_guard lock(mutex_);
  return waiting_.size() + (busy_ ? 1 : 0);
}

void OperationQueue::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    auto [operation, body] = std::move(waiting_.front());
    waiting_.pop_front();
    // The copy shares its cancelled flag with the operation passed to the body, so cancelling
    // running_ is seen there.
    running_ = operation;
    busy_ = true;
    lock.unlock();
    // The flag is read again because a cancel may arrive just after the unlock.
    if (!operation.isCancelled()) body(operation);
    lock.lock();
    busy_ = false;
  }
}

}  // namespace qimu
