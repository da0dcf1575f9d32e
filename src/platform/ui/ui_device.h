#pragma once
// The device the application runs on, as the platform describes it: the system version text,
// the user-interface idiom, the model name and the main screen (scale factor and current
// display mode). Headless, the device is a profile: unless the application or a test installs
// another, it is a phone on system "8.3" whose screen is 750 x 1334 pixels at scale 2.
//
// The profile belongs to the application context and may be read from any thread.
#include <optional>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/ui_orientation.h"

namespace qimu {

enum class UserInterfaceIdiom : int { Phone = 0, Pad = 1 };

struct DeviceProfile {
  // The system version text ("8.3", "5.1.1").
  std::string systemVersion = "8.3";
  UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
  // Whether the device answers the idiom question at all (systems before 3.2 did not).
  bool answersIdiom = true;
  // The model name ("iPhone", "iPad", "iPod touch").
  std::string model = "iPhone";
  // The main screen's scale factor (points to pixels).
  double screenScale = 2.0;
  // Whether the screen class offers display modes at all.
  bool offersScreenModes = true;
  // The main screen's current mode, in pixels with the screen upright; none when the screen
  // has no current mode.
  std::optional<CGSize> currentModePixelSize = CGSize{750, 1334};
  // The system keyboard's height in points, upright and turned, and how long it takes to
  // come up or go down.
  double keyboardHeight = 216;
  double keyboardLandscapeHeight = 162;
  double keyboardAnimationDuration = 0.25;

  bool operator==(const DeviceProfile&) const = default;
};

class UIDevice {
 public:
  UIDevice() = delete;

  // A copy of the profile in force.
  static DeviceProfile current();
  // Installs a profile for the application context.
  static void setCurrent(DeviceProfile profile);
  // The profile's idiom.
  static UserInterfaceIdiom userInterfaceIdiom();
  // Whether the device runs applications in the background: systems from 4.0 on.
  static bool isMultitaskingSupported();
  // How the device is held (portrait at start). UIApplication::rotateToDeviceOrientation
  // sets it.
  static UIDeviceOrientation orientation();
  static void setOrientation(UIDeviceOrientation orientation);
};

// Installs a profile for the scope's lifetime (tests); the previous one comes back afterwards.
class ScopedDeviceProfile {
 public:
  explicit ScopedDeviceProfile(DeviceProfile profile);
  ~ScopedDeviceProfile();
  ScopedDeviceProfile(const ScopedDeviceProfile&) = delete;
  ScopedDeviceProfile& operator=(const ScopedDeviceProfile&) = delete;

 private:
  DeviceProfile previous_;
};

}  // namespace qimu
