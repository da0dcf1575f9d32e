#pragma once
// OperationQueue: operations run one at a time, in the order they were added, on a thread of
// the queue's own (the platform's operation queue limited to one operation at a time). An
// operation reads whether it was cancelled; cancelling removes the waiting operations and
// marks the running one, which ends when it next looks.
//
// Thread-safe. The destructor cancels everything and waits for the running operation to end.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qimu {

class OperationQueue {
 public:
  class Operation {
   public:
    bool isCancelled() const;

   private:
    friend class OperationQueue;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
  };
  using Body = std::function<void(const Operation&)>;

  OperationQueue() = default;
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void addOperation(Body body);
  void cancelAllOperations();
  // Waiting and running operations.
  size_t operationCount() const;

 private:
  void work();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<Operation, Body>> waiting_;
  Operation running_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace qimu
