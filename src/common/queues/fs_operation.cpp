/*
 * Runs or cancels one queued call and reports its end to the queue. run and cancel compete for the
 * waiting state with a compare-and-swap; the winner later calls onOperationDone, which lets the
 * queue move on. FSBlockTarget supplies a receiver made of named functions and releases its mutex
 * before calling them.
 */
#include "common/queues/fs_operation.h"

#include <exception>
#include <utility>

#include "common/queues/fs_operation_queue.h"
#include "platform/foundation/log.h"

namespace qimu {

void FSBlockTarget::setAction(const std::string& selector, Action action) {
  std::lock_guard lock(mutex_);
  if (action) {
    actions_[selector] = std::move(action);
  } else {
    actions_.erase(selector);
  }
}

void FSBlockTarget::setCancelHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  cancel_ = std::move(handler);
}

bool FSBlockTarget::respondsToSelector(const std::string& selector) const {
  std::lock_guard lock(mutex_);
  return actions_.count(selector) != 0;
}

void FSBlockTarget::performSelector(const std::string& selector, const Array& arguments) {
  Action action;
  {
    std::lock_guard lock(mutex_);
    auto it = actions_.find(selector);
    if (it == actions_.end()) return;
    // Calling a copy after the lock is released lets the action call setAction on this target
    // without deadlock, and keeps the function alive if it is replaced meanwhile.
    action = it->second;
  }
  action(arguments);
}

bool FSBlockTarget::respondsToCancel() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(cancel_);
}

void FSBlockTarget::cancel() {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    handler = cancel_;
  }
  if (handler) handler();
}

FSOperation::FSOperation(std::shared_ptr<FSOperationTarget> target, std::string selector,
                         Value argument)
    : strSelector_(std::move(selector)), target_(std::move(target)) {
  if (!argument.isAbsent()) arguments_ = Array{std::move(argument)};
}

FSOperation::FSOperation(std::shared_ptr<FSOperationTarget> target, std::string selector,
                         Value argumentA, Value argumentB)
    : strSelector_(std::move(selector)), target_(std::move(target)) {
  Array list;
  // Absent arguments leave no gap: with only argumentB present, the action finds it at index 0.
  if (!argumentA.isAbsent()) list.push_back(std::move(argumentA));
  if (!argumentB.isAbsent()) list.push_back(std::move(argumentB));
  if (!list.empty()) arguments_ = std::move(list);
}

void FSOperation::run() {
  if (status_.load() != kWaiting) return;
  if (!target_ || !target_->respondsToSelector(strSelector_)) {
    // Ending as cancelled still tells the queue; a plain return would leave this operation at the
    // head of the list and block those behind it.
    cancel();
    return;
  }
  int32_t expected = kWaiting;
  if (!status_.compare_exchange_strong(expected, kRunning)) return;  // cancelled meanwhile
  // An escaping exception would skip the steps after the handlers, so the status would stay
  // running and the queue would never start the next operation.
  try {
    target_->performSelector(strSelector_, arguments_.value_or(Array{}));
  } catch (const std::exception& e) {
    qlog("FSOperation: " + strSelector_ + " raised " + e.what());
  } catch (...) {
    qlog("FSOperation: " + strSelector_ + " raised an exception");
  }
  status_.store(kDone);
  onOperationDone();
}

void FSOperation::cancel() {
  int32_t expected = kWaiting;
  if (!status_.compare_exchange_strong(expected, kCancelled)) return;
  if (target_ && target_->respondsToCancel()) target_->cancel();
  onOperationDone();
}

void FSOperation::setCallbackDelegate(std::shared_ptr<FSOperationQueue> queue) {
  std::lock_guard lock(delegateMutex_);
  callbackDelegate_ = std::move(queue);
}

std::shared_ptr<FSOperationQueue> FSOperation::callbackDelegate() const {
  std::lock_guard lock(delegateMutex_);
  return callbackDelegate_;
}

void FSOperation::onOperationDone() {
  // Works on its own reference, so the queue stays alive during the call and delegateMutex_ is not
  // held while the queue takes its lock.
  if (auto queue = callbackDelegate()) queue->onOperationDone(*this);
}

}  // namespace qimu
