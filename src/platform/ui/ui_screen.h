#pragma once
// The device's screen: its bounds in points (turned with the interface: landscape swaps
// width and height), its scale, its current display mode in pixels, and its brightness.
// The size and scale come from the device profile (ui_device.h); a profile without a display
// mode gives a 320 x 480 point screen.
//
// The main screen is one object reached through mainScreen(). Main thread.
#include <memory>
#include <optional>

#include "platform/foundation/object.h"
#include "platform/ui/geometry.h"

namespace qimu {

class UIScreen : public Object {
 public:
  static std::shared_ptr<UIScreen> mainScreen();
  std::string className() const override { return "UIScreen"; }

  // (0, 0, width, height) in points, in the current interface orientation.
  CGRect bounds() const;
  // The bounds less the status bar while it is shown.
  CGRect applicationFrame() const;
  double scale() const;
  // The current display mode's size in pixels, upright; none when the screen has no mode.
  std::optional<CGSize> currentModeSize() const;

  // The screen's brightness, 0 to 1 (0.5 at start); values outside are clamped. A change
  // posts "UIScreenBrightnessDidChangeNotification" with the screen as object.
  double brightness() const { return brightness_; }
  void setBrightness(double brightness);

 private:
  double brightness_ = 0.5;
};

}  // namespace qimu
