#pragma once
// FSOperationQueue: a serial queue that runs each operation on a new detached thread, one after
// another in the order added.
//
// The queue always knows which operation it has started: whether to start the first one is
// decided under the queue's lock (when nothing started is still unfinished and no cancel-all is
// under way), so an operation is never started twice, and an operation added while a
// cancel-all runs starts once it is over.
//
// Create it with std::make_shared: the queue hands itself to its operations, which keep it
// alive until they end.
#include <memory>
#include <mutex>
#include <vector>

#include "common/queues/fs_operation.h"
#include "platform/foundation/object.h"

namespace qimu {

class FSOperationQueue : public Object {
 public:
  FSOperationQueue();

  // Makes the queue the operation's callback delegate and appends it; starts it when nothing
  // else is running or about to run. An operation that is no longer waiting is not queued.
  void addOperation(std::shared_ptr<FSOperation> operation);
  // Starts a new detached thread that runs the operation.
  void run(std::shared_ptr<FSOperation> operation);
  // Removes the operation; when it was the one started, starts the next, unless a cancel-all
  // is under way.
  void onOperationDone(const FSOperation& operation);
  // Cancels every waiting operation (the running one completes), then starts whatever is left
  // (operations added meanwhile).
  void cancelAllOperations();
  // A copy of the list: the first is the one running or about to run.
  std::vector<std::shared_ptr<FSOperation>> operations() const;

  std::string className() const override { return "FSOperationQueue"; }

 private:
  // Under lock_: the operation to start now, if any, marked as started.
  std::shared_ptr<FSOperation> takeStartableLocked();

  mutable std::mutex operationsListLock_;
  std::vector<std::shared_ptr<FSOperation>> operationsList_;
  // How many cancel-alls are under way.
  int needCancelAllOperations_ = 0;
  // The operation started and not yet ended (always the first of the list).
  std::shared_ptr<FSOperation> started_;
};

}  // namespace qimu
