/*
 * Keeps one device profile for the whole process behind a mutex, and lets a scope replace it
 * temporarily.
 */
#include "platform/ui/device.h"

#include <mutex>
#include <utility>

namespace qimu {
namespace {

struct DeviceState {
  std::mutex mutex;
  DeviceProfile profile;
};

DeviceState& state() {
  // Never destroyed: background threads may ask while the process exits.
  static DeviceState* s = new DeviceState();
  return *s;
}

}  // namespace

DeviceProfile Device::current() {
  // The returned copy is made before the lock is released.
  std::lock_guard lock(state().mutex);
  return state().profile;
}

void Device::setCurrent(DeviceProfile profile) {
  std::lock_guard lock(state().mutex);
  state().profile = std::move(profile);
}

void Device::reset() {
  // Must not hold the mutex here: setCurrent locks it, and std::mutex is not recursive.
  setCurrent(DeviceProfile{});
}

ScopedDeviceProfile::ScopedDeviceProfile(DeviceProfile profile) : previous_(Device::current()) {
  Device::setCurrent(std::move(profile));
}

ScopedDeviceProfile::~ScopedDeviceProfile() {
  // Nested scopes must end in reverse order, or an older profile overwrites a newer one.
  Device::setCurrent(std::move(previous_));
}

}  // namespace qimu
