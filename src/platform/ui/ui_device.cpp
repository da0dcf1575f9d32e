#include "platform/ui/ui_device.h"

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

DeviceProfile UIDevice::current() {
  std::lock_guard lock(state().mutex);
  return state().profile;
}

void UIDevice::setCurrent(DeviceProfile profile) {
  std::lock_guard lock(state().mutex);
  state().profile = std::move(profile);
}

void UIDevice::reset() {
  setCurrent(DeviceProfile{});
}

ScopedDeviceProfile::ScopedDeviceProfile(DeviceProfile profile) : previous_(UIDevice::current()) {
  UIDevice::setCurrent(std::move(profile));
}

ScopedDeviceProfile::~ScopedDeviceProfile() {
  UIDevice::setCurrent(std::move(previous_));
}

}  // namespace qimu
