#pragma once
// ZASIQueueManager: a request queue run by options. It builds a GET request from each option
// (25 s time-out, never answered from the response cache, the option's "Referer" when it has
// one, the option kept in the request's user info under "name"), runs the requests on its
// network queue and turns the queue's callbacks into option-level hooks for subclasses. All
// callbacks arrive on the main run loop. A failed request does not cancel the others.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/net/http_request.h"
#include "platform/net/request_queue.h"
#include "weather/zasi_queue_option.h"

namespace qimu {

class ZASIQueueManager : public Object {
 public:
  inline static constexpr double kRequestTimeout = 25;

  // A new manager with a readied queue.
  static std::shared_ptr<ZASIQueueManager> create();
  // Cancels the queue's requests.
  ~ZASIQueueManager() override;

  std::string className() const override { return "ZASIQueueManager"; }

  // Resets the queue (cancelling its requests, suspending it) and connects its callbacks to
  // this manager's hooks.
  void readly();
  void reset();
  void go();
  void suspended() { setSuspended(true); }
  void setSuspended(bool suspended);
  bool isSuspended() const;
  // The most requests loading at once.
  void setMaxQueueCount(unsigned count);
  std::vector<std::shared_ptr<HttpRequest>> operations() const;
  size_t operationCount() const;
  void waitUntilAllOperationsAreFinished();
  // Cancels every request when there is any; each reports the cancelled error.
  void cancelAllNetWorkRequest();

  // Builds the option's request and queues it; it runs once the queue is started. An option
  // without an address gets no request: its failure is reported on the next turn of the main
  // loop (then the queue's end, when nothing else is queued).
  void addOptionNORun(const std::shared_ptr<ZASIQueueOption>& option);
  // addOptionNORun, then go.
  void addOption(const std::shared_ptr<ZASIQueueOption>& option);

  // The response body; for a request whose body went to a file, that file's contents
  // (null when it cannot be read). The body is the request's own bytes, shared.
  static SharedData NeedResponseData(const HttpRequest& request);

  std::shared_ptr<RequestQueue> networkQueue() const { return queue_; }

 protected:
  ZASIQueueManager();

  // Hooks, empty here.
  virtual void requestNetStarted(const std::shared_ptr<ZASIQueueOption>& /*option*/) {}
  virtual void requestNetFailed(const std::shared_ptr<ZASIQueueOption>& /*option*/,
                                const std::optional<Error>& /*error*/) {}
  virtual void requestNetFinished(const std::shared_ptr<ZASIQueueOption>& /*option*/,
                                  const SharedData& /*data*/) {}
  virtual void requestQueueStarted() {}

 private:
  static std::shared_ptr<ZASIQueueOption> optionOf(const HttpRequest& request);
  void requestStarted(HttpRequest& request);
  void requestFailed(HttpRequest& request);
  void requestFinished(HttpRequest& request);
  void QueueStarted();
  void failWithoutRequest(const std::shared_ptr<ZASIQueueOption>& option);

  std::shared_ptr<RequestQueue> queue_;
};

}  // namespace qimu
