/*
 * Runs added requests in order of arrival, a limited number at a time, and can cancel the rest
 * when one fails. A request stays in operations_ from its adding to its end, and in waiting_ until
 * it is handed out to start; running_ counts those handed out. Hooks set on each request lead back
 * here: its end frees a slot, runs the callbacks and starts the next one. One mutex guards this
 * state and is released before a request or callback is called, since either may come back into
 * the queue.
 */
#include "platform/net/request_queue.h"

#include <algorithm>

#include "platform/foundation/run_loop.h"

namespace qimu {

std::shared_ptr<RequestQueue> RequestQueue::queue() {
  return std::shared_ptr<RequestQueue>(new RequestQueue());
}

// The list is copied so that cancel() runs without the mutex. The hooks hold the queue weakly, so
// from here on they find no queue and its callbacks stay silent.
RequestQueue::~RequestQueue() {
  std::vector<std::shared_ptr<HttpRequest>> ops;
  {
    std::lock_guard lock(mutex_);
    ops = operations_;
  }
  for (auto& r : ops) r->cancel();
}

void RequestQueue::attach(const std::shared_ptr<HttpRequest>& request) {
  // The queue owns its requests and they keep these hooks: a strong pointer here would form a
  // cycle that keeps both alive.
  std::weak_ptr<RequestQueue> weak = weak_from_this();
  HttpRequest::QueueHooks hooks;
  hooks.started = [weak](HttpRequest& r) {
    auto self = weak.lock();
    if (!self) return;
    RequestCallback fn;
    {
      std::lock_guard lock(self->mutex_);
      fn = self->didStart_;
    }
    if (fn) fn(r);
  };
  hooks.ended = [weak](HttpRequest& r, bool failed, bool report) {
    if (auto self = weak.lock()) self->requestEnded(r, failed, report);
  };
  request->setQueueHooks(std::move(hooks));
}

void RequestQueue::addOperation(std::shared_ptr<HttpRequest> request) {
  if (!request) return;
  // The hooks go on first, as another thread's startMore() may start the request the moment it is
  // in waiting_.
  attach(request);
  {
    std::lock_guard lock(mutex_);
    operations_.push_back(request);
    waiting_.push_back(std::move(request));
  }
  startMore();
}

void RequestQueue::go() {
  {
    std::lock_guard lock(mutex_);
    suspended_ = false;
  }
  startMore();
}

void RequestQueue::setSuspended(bool suspended) {
  {
    std::lock_guard lock(mutex_);
    suspended_ = suspended;
  }
  if (!suspended) startMore();
}

bool RequestQueue::isSuspended() const {
  std::lock_guard lock(mutex_);
  return suspended_;
}

void RequestQueue::setMaxConcurrentOperationCount(int count) {
  {
    std::lock_guard lock(mutex_);
    maxConcurrent_ = std::max(1, count);
  }
  startMore();
}

int RequestQueue::maxConcurrentOperationCount() const {
  std::lock_guard lock(mutex_);
  return maxConcurrent_;
}

void RequestQueue::setShouldCancelAllRequestsOnFailure(bool cancel) {
  std::lock_guard lock(mutex_);
  cancelOnFailure_ = cancel;
}

bool RequestQueue::shouldCancelAllRequestsOnFailure() const {
  std::lock_guard lock(mutex_);
  return cancelOnFailure_;
}

void RequestQueue::startMore() {
  for (;;) {
    std::shared_ptr<HttpRequest> next;
    {
      std::lock_guard lock(mutex_);
      // The slot is taken under the same lock as this check, so two threads cannot both use the
      // last one. With a limit of 4 and six waiting, four start; each end then lowers running_ to
      // 3 and lets one more in.
      if (suspended_ || running_ >= maxConcurrent_ || waiting_.empty()) return;
      next = std::move(waiting_.front());
      waiting_.pop_front();
      ++running_;
    }
    next->startAsynchronous();
  }
}

void RequestQueue::cancelAllOperations() {
  std::vector<std::shared_ptr<HttpRequest>> running;
  std::deque<std::shared_ptr<HttpRequest>> waiting;
  {
    std::lock_guard lock(mutex_);
    waiting.swap(waiting_);
    for (auto& r : operations_) {
      if (std::find(waiting.begin(), waiting.end(), r) == waiting.end()) running.push_back(r);
    }
    // These bypass startMore(), so they are counted here, for requestEnded() takes one off for
    // each. With 4 running and 2 waiting the count becomes 6, and six ends bring it back to 0.
    running_ += static_cast<int>(waiting.size());
  }
  for (auto& r : running) r->cancel();
  // A waiting request is started already cancelled, so it ends at once with the cancelled
  // error and reports like a running one.
  for (auto& r : waiting) {
    r->cancel();
    r->startAsynchronous();
  }
}

void RequestQueue::reset() {
  cancelAllOperations();
  std::lock_guard lock(mutex_);
  didStart_ = nullptr;
  didFinish_ = nullptr;
  didFail_ = nullptr;
  didFinishQueue_ = nullptr;
  suspended_ = true;
}

void RequestQueue::waitUntilAllOperationsAreFinished() {
  if (isMainThread()) {
    RunLoop::main().runUntil([this] { return operationCount() == 0; }, 1e9);
    return;
  }
  std::unique_lock lock(mutex_);
  emptied_.wait(lock, [this] { return operations_.empty(); });
}

std::vector<std::shared_ptr<HttpRequest>> RequestQueue::operations() const {
  std::lock_guard lock(mutex_);
  return operations_;
}

size_t RequestQueue::operationCount() const {
  std::lock_guard lock(mutex_);
  return operations_.size();
}

void RequestQueue::setRequestDidStartCallback(RequestCallback fn) {
  std::lock_guard lock(mutex_);
  didStart_ = std::move(fn);
}
void RequestQueue::setRequestDidFinishCallback(RequestCallback fn) {
  std::lock_guard lock(mutex_);
  didFinish_ = std::move(fn);
}
void RequestQueue::setRequestDidFailCallback(RequestCallback fn) {
  std::lock_guard lock(mutex_);
  didFail_ = std::move(fn);
}
void RequestQueue::setQueueDidFinishCallback(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  didFinishQueue_ = std::move(fn);
}

void RequestQueue::requestEnded(HttpRequest& request, bool failed, bool report) {
  // Keeps the queue alive to the end of this method, even if a callback drops the last outside
  // reference.
  auto self = shared_from_this();
  RequestCallback callback;
  std::function<void()> queueDone;
  bool cancelOthers = false;
  bool empty;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(operations_.begin(), operations_.end(),
                           [&](const auto& r) { return r.get() == &request; });
    // A request no longer listed has been counted off already; going on would lower running_
    // twice.
    if (it == operations_.end()) return;
    operations_.erase(it);
    --running_;
    if (report) callback = failed ? didFail_ : didFinish_;
    auto error = request.error();
    // Cancelled requests end as failures too: without this exception each of them would set off
    // another cancelAllOperations().
    cancelOthers =
        failed && cancelOnFailure_ && !(error && error->code == kHttpRequestCancelledError);
    empty = operations_.empty();
    if (empty) queueDone = didFinishQueue_;
  }
  if (callback) callback(request);
  if (cancelOthers) cancelAllOperations();
  if (empty) {
    emptied_.notify_all();
    if (queueDone) queueDone();
  } else {
    startMore();
  }
}

}  // namespace qimu
