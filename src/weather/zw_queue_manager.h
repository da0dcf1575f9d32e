#pragma once
// ZWQueueManager: the weather queue, one per process. It hands every request's result to its
// result delegate (the user city store) and tells it when the queue has run empty.
#include <memory>
#include <optional>

#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "weather/zasi_queue_manager.h"

namespace qimu {

class ZWQManagerResultDelegate {
 public:
  virtual ~ZWQManagerResultDelegate() = default;
  // A request ended: a failure gives (option, null, error), a response (option, body,
  // nothing).
  virtual void WOptionResult(const std::shared_ptr<ZASIQueueOption>& option,
                             const SharedData& result,
                             const std::optional<Error>& error) = 0;
  // The queue has no request left.
  virtual void AllWOptionFinish() = 0;
};

class ZWQueueManager : public ZASIQueueManager {
 public:
  // The process's weather queue, created on first use (readied, without a result delegate and
  // with the queue's default limit of concurrent requests).
  static std::shared_ptr<ZWQueueManager> defaultCenter();
  // Takes the result delegate away from the weather queue and forgets it; the next
  // defaultCenter() makes a new one.
  static void ExistClear();

  std::string className() const override { return "ZWQueueManager"; }

  std::shared_ptr<ZWQManagerResultDelegate> mDelegate() const { return delegate_.lock(); }
  void setMDelegate(std::weak_ptr<ZWQManagerResultDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

 protected:
  ZWQueueManager() = default;

  void requestNetStarted(const std::shared_ptr<ZASIQueueOption>& option) override;
  void requestNetFailed(const std::shared_ptr<ZASIQueueOption>& option,
                        const std::optional<Error>& error) override;
  void requestNetFinished(const std::shared_ptr<ZASIQueueOption>& option,
                          const SharedData& data) override;
  void requestQueueStarted() override;

 private:
  std::weak_ptr<ZWQManagerResultDelegate> delegate_;
};

}  // namespace qimu
