/*
 * Keeps the device profile and orientation in the current application context and guards both with
 * one mutex. Readers get copies, so a later change does not affect a value already returned. The
 * mutex is not recursive: code holding it must not call another UIDevice method.
 */
#include "platform/ui/ui_device.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#include "platform/foundation/app_context.h"

namespace qimu {
namespace {

struct DeviceState {
  std::mutex mutex;
  DeviceProfile profile;
  UIDeviceOrientation orientation = UIDeviceOrientation::Portrait;
};

DeviceState& deviceState() {
  return AppContext::current().state<DeviceState>();
}

}  // namespace

DeviceProfile UIDevice::current() {
  std::lock_guard lock(deviceState().mutex);
  return deviceState().profile;
}

void UIDevice::setCurrent(DeviceProfile profile) {
  std::lock_guard lock(deviceState().mutex);
  deviceState().profile = std::move(profile);
}

UserInterfaceIdiom UIDevice::userInterfaceIdiom() { return current().idiom; }

bool UIDevice::isMultitaskingSupported() {
  const std::string version = current().systemVersion;
  // atoi reads only the leading digits: "5.1.1" gives 5, "3.2" gives 3, and text without a leading
  // number gives 0, so false.
  return std::atoi(version.c_str()) >= 4;
}

UIDeviceOrientation UIDevice::orientation() {
  std::lock_guard lock(deviceState().mutex);
  return deviceState().orientation;
}

void UIDevice::setOrientation(UIDeviceOrientation orientation) {
  std::lock_guard lock(deviceState().mutex);
  deviceState().orientation = orientation;
}

// The old profile is saved before the body replaces it; nested scopes must end in reverse order to
// restore correctly.
ScopedDeviceProfile::ScopedDeviceProfile(DeviceProfile profile) : previous_(UIDevice::current()) {
  UIDevice::setCurrent(std::move(profile));
}

ScopedDeviceProfile::~ScopedDeviceProfile() {
  UIDevice::setCurrent(std::move(previous_));
}

}  // namespace qimu
