#include "platform/foundation/threading.h"

#include <pthread.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"

namespace qimu {

bool detachThread(std::function<void()> fn, std::string name) {
  if (!fn) return false;
  try {
    std::thread thread([fn = std::move(fn), name = std::move(name)] {
      if (!name.empty()) pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
      try {
        fn();
      } catch (const std::exception& e) {
        qlog("Thread " + name + ": uncaught exception: " + e.what());
      } catch (...) {
        qlog("Thread " + name + ": uncaught exception");
      }
    });
    thread.detach();
    return true;
  } catch (const std::system_error& e) {
    qlog(std::string("Could not start a thread: ") + e.what());
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Per-object locks

namespace {

struct MonitorTable;

struct Monitor {
  std::recursive_mutex mutex;
  // Threads holding or waiting for the lock; the monitor goes away when it drops to zero.
  size_t users = 0;
  // The table it belongs to, kept alive while the lock is in use: a detached thread may let
  // go of a lock after the context that made the table ended.
  std::shared_ptr<MonitorTable> table;
};

struct MonitorTable {
  std::mutex mutex;
  std::unordered_map<const void*, std::unique_ptr<Monitor>> monitors;
};

// The application context's table of per-object locks.
struct ObjectLocks {
  std::shared_ptr<MonitorTable> table = std::make_shared<MonitorTable>();
};

const std::shared_ptr<MonitorTable>& monitorTable() {
  return AppContext::current().state<ObjectLocks>().table;
}

}  // namespace

ObjectLock::ObjectLock(const void* object) : object_(object), monitor_(nullptr) {
  if (!object) return;
  const std::shared_ptr<MonitorTable> table = monitorTable();
  Monitor* monitor = nullptr;
  {
    std::lock_guard lock(table->mutex);
    auto& slot = table->monitors[object];
    if (!slot) {
      slot = std::make_unique<Monitor>();
      slot->table = table;
    }
    ++slot->users;
    monitor = slot.get();
  }
  monitor->mutex.lock();
  monitor_ = monitor;
}

ObjectLock::~ObjectLock() {
  if (!monitor_) return;
  auto* monitor = static_cast<Monitor*>(monitor_);
  monitor->mutex.unlock();
  // Set when the monitor was made and never changed while it has users; the copy keeps the
  // table (and its mutex) alive past the erasure of its last monitor.
  const std::shared_ptr<MonitorTable> table = monitor->table;
  std::lock_guard lock(table->mutex);
  if (--monitor->users == 0) table->monitors.erase(object_);
}

size_t objectLocksInUse() {
  const std::shared_ptr<MonitorTable> table = monitorTable();
  std::lock_guard lock(table->mutex);
  return table->monitors.size();
}

// ---------------------------------------------------------------------------------------
// Semaphore

void Semaphore::signal() {
  // Notifying under the lock lets a waiter destroy the semaphore as soon as its wait returns.
  std::lock_guard lock(mutex_);
  ++count_;
  cv_.notify_one();
}

void Semaphore::wait() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] { return count_ > 0; });
  --count_;
}

bool Semaphore::waitFor(double seconds) {
  std::unique_lock lock(mutex_);
  if (std::isnan(seconds) || seconds < 0) seconds = 0;
  bool ready = false;
  if (seconds > 1e9) {
    cv_.wait(lock, [&] { return count_ > 0; });
    ready = true;
  } else {
    ready = cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return count_ > 0; });
  }
  if (!ready) return false;
  --count_;
  return true;
}

}  // namespace qimu
