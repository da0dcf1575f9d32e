#pragma once
// FSQueueOwner: what BTReceiveFrameQueueManage and FSOperationQueueManage share - an owned
// FSOperationQueue to which a target, an action and one or two arguments are handed as a
// queued call.
#include <memory>
#include <mutex>
#include <string>

#include "common/queues/fs_operation.h"
#include "common/queues/fs_operation_queue.h"
#include "platform/foundation/value.h"

namespace qimu {

class FSQueueOwner {
 public:
  // Creates the queue.
  FSQueueOwner();
  virtual ~FSQueueOwner() = default;
  FSQueueOwner(const FSQueueOwner&) = delete;
  FSQueueOwner& operator=(const FSQueueOwner&) = delete;

  // Queues the call (one argument, none when it is absent); nothing once the queue was released.
  void addTaskFromDelegate(std::shared_ptr<FSOperationTarget> target, const std::string& action,
                           Value param);
  // The same with the present ones of two arguments.
  void addTaskFromDelegate(std::shared_ptr<FSOperationTarget> target, const std::string& action,
                           Value paramA, Value paramB);
  void cancelAllTasks();
  // When there is a queue: cancels all its tasks and forgets it (the running call completes).
  void releaseDeviceQueue();
  // True when the queue holds an operation; false without a queue.
  bool isBusy() const;

 protected:
  std::shared_ptr<FSOperationQueue> queue() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<FSOperationQueue> queue_;
};

}  // namespace qimu
