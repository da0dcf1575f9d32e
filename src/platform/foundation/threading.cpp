#include "platform/foundation/threading.h"

#include <pthread.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>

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

struct Monitor {
  std::recursive_mutex mutex;
  // Threads holding or waiting for the lock; the monitor goes away when it drops to zero.
  size_t users = 0;
};

struct MonitorTable {
  std::mutex mutex;
  std::unordered_map<const void*, std::unique_ptr<Monitor>> monitors;
};

MonitorTable& monitorTable() {
  // Never destroyed: detached threads may still lock while the process exits.
  static auto* const table = new MonitorTable();
  return *table;
}

}  // namespace

ObjectLock::ObjectLock(const void* object) : object_(object), monitor_(nullptr) {
  if (!object) return;
  auto& table = monitorTable();
  Monitor* monitor = nullptr;
  {
    std::lock_guard lock(table.mutex);
    auto& slot = table.monitors[object];
    if (!slot) slot = std::make_unique<Monitor>();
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
  auto& table = monitorTable();
  std::lock_guard lock(table.mutex);
  if (--monitor->users == 0) table.monitors.erase(object_);
}

size_t objectLocksInUse() {
  auto& table = monitorTable();
  std::lock_guard lock(table.mutex);
  return table.monitors.size();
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
