#pragma once
// A queue of HTTP requests: runs the requests added to it, at most a set number at a time,
// once it is started (a new or reset queue is suspended until go()). Its callbacks run on the
// main run loop, after each request's own ones.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/net/http_request.h"

namespace qimu {

class RequestQueue : public std::enable_shared_from_this<RequestQueue> {
 public:
  using RequestCallback = std::function<void(HttpRequest&)>;

  static std::shared_ptr<RequestQueue> queue();
  // Cancels the queue's requests.
  ~RequestQueue();
  RequestQueue(const RequestQueue&) = delete;
  RequestQueue& operator=(const RequestQueue&) = delete;

  void addOperation(std::shared_ptr<HttpRequest> request);
  // Leaves suspension and starts requests up to the limit.
  void go();
  void setSuspended(bool suspended);
  bool isSuspended() const;
  // 4 by default; values below 1 count as 1.
  void setMaxConcurrentOperationCount(int count);
  int maxConcurrentOperationCount() const;
  // On by default: a failed request cancels the others.
  void setShouldCancelAllRequestsOnFailure(bool cancel);
  bool shouldCancelAllRequestsOnFailure() const;

  // Cancels the running and the waiting requests; each reports the cancelled error through
  // its failed callbacks and the queue's.
  void cancelAllOperations();
  // Cancels all, drops the queue's callbacks and suspends it.
  void reset();
  // Blocks until no request is left. On the main thread the main loop keeps running
  // meanwhile, so the requests' callbacks are delivered.
  void waitUntilAllOperationsAreFinished();

  // Requests added and not yet ended, in order.
  std::vector<std::shared_ptr<HttpRequest>> operations() const;
  size_t operationCount() const;

  void setRequestDidStartCallback(RequestCallback fn);
  void setRequestDidFinishCallback(RequestCallback fn);
  void setRequestDidFailCallback(RequestCallback fn);
  void setQueueDidFinishCallback(std::function<void()> fn);

 private:
  RequestQueue() = default;
  void startMore();
  void requestEnded(HttpRequest& request, bool failed, bool report);
  void attach(const std::shared_ptr<HttpRequest>& request);

  mutable std::mutex mutex_;
  std::condition_variable emptied_;
  std::vector<std::shared_ptr<HttpRequest>> operations_;
  std::deque<std::shared_ptr<HttpRequest>> waiting_;
  int running_ = 0;
  int maxConcurrent_ = 4;
  bool suspended_ = true;
  bool cancelOnFailure_ = true;
  RequestCallback didStart_, didFinish_, didFail_;
  std::function<void()> didFinishQueue_;
};

}  // namespace qimu
