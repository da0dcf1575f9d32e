#pragma once
// FSOperation: one queued call, an action named by text on a target with zero, one or two
// arguments, run by an FSOperationQueue on a thread of its own.
//
// Status moves 0 waiting -> 1 running -> 2 done, or 0 waiting -> 3 cancelled. Each move away
// from waiting is one atomic step, so an operation runs at most once and a cancel never
// overlaps a start.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace qimu {

class FSOperationQueue;

// The receiver of a queued call: it answers the actions it knows by name, and optionally
// `cancel`. The calls come on the operation's thread.
class FSOperationTarget {
 public:
  virtual ~FSOperationTarget() = default;
  virtual bool respondsToSelector(const std::string& selector) const = 0;
  // Calls the action with the arguments (0 to 2 of them).
  virtual void performSelector(const std::string& selector, const Array& arguments) = 0;
  // Whether the target answers `cancel`; an operation cancelled while waiting sends it.
  virtual bool respondsToCancel() const { return false; }
  virtual void cancel() {}
};

// A target made of named functions, for callers that have no class of their own.
class FSBlockTarget : public FSOperationTarget {
 public:
  using Action = std::function<void(const Array& arguments)>;

  void setAction(const std::string& selector, Action action);
  // Makes the target answer `cancel` with `handler` (null: it no longer answers).
  void setCancelHandler(std::function<void()> handler);

  bool respondsToSelector(const std::string& selector) const override;
  void performSelector(const std::string& selector, const Array& arguments) override;
  bool respondsToCancel() const override;
  void cancel() override;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Action> actions_;
  std::function<void()> cancel_;
};

class FSOperation : public Object {
 public:
  enum Status : int32_t { kWaiting = 0, kRunning = 1, kDone = 2, kCancelled = 3 };

  // A call with one argument, or with none when `argument` is absent.
  FSOperation(std::shared_ptr<FSOperationTarget> target, std::string selector, Value argument);
  // A call with the present ones of the two arguments (none when both are absent).
  FSOperation(std::shared_ptr<FSOperationTarget> target, std::string selector, Value argumentA,
              Value argumentB);

  // Runs the call on the calling thread (the queue calls it on a new one). Only a waiting
  // operation runs; without a target, or when the target does not answer the action, the
  // operation cancels itself. After the call: done, and the queue is told.
  void run();
  // Cancels a waiting operation: cancelled, the target's `cancel` when it answers one, and the
  // queue is told. A running, done or cancelled operation is left alone.
  void cancel();
  int32_t status() const { return status_.load(); }

  // The queue told when the operation ends (kept alive until then).
  void setCallbackDelegate(std::shared_ptr<FSOperationQueue> queue);
  std::shared_ptr<FSOperationQueue> callbackDelegate() const;
  // Tells the callback queue that this operation ended.
  void onOperationDone();

  // A mark nothing reads.
  void setFirstOperation(bool first) { isFirstOperation_ = first; }
  bool isFirstOperation() const { return isFirstOperation_.load(); }

  const std::string& selector() const { return strSelector_; }
  const std::shared_ptr<FSOperationTarget>& target() const { return target_; }
  // The argument list; nullopt when the call has no argument.
  const std::optional<Array>& arguments() const { return arguments_; }

  std::string className() const override { return "FSOperation"; }

 private:
  std::string strSelector_;
  std::shared_ptr<FSOperationTarget> target_;
  std::optional<Array> arguments_;
  mutable std::mutex delegateMutex_;
  std::shared_ptr<FSOperationQueue> callbackDelegate_;
  std::atomic<int32_t> status_{kWaiting};
  std::atomic<bool> isFirstOperation_{false};
};

}  // namespace qimu
