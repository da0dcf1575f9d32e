/*
 * Answers questions about the main screen from the current device profile and the interface
 * orientation. Sizes are computed at each call, so a changed profile or a rotation shows up at
 * once; brightness is the only state kept here.
 */
#include "platform/ui/ui_screen.h"

#include <algorithm>

#include "platform/foundation/app_context.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_status_bar.h"

namespace qimu {
namespace {

// The one place the main screen lives: the application context.
struct MainScreen {
  std::shared_ptr<UIScreen> screen = std::make_shared<UIScreen>();
};

}  // namespace

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
  return AppContext::current().state<MainScreen>().screen;
}

CGRect UIScreen::bounds() const {
  const DeviceProfile device = UIDevice::current();
  CGSize size{320, 480};
  // Pixels become points by dividing by the scale: 640 x 960 at scale 2 gives 320 x 480. The check
  // for a positive scale also prevents a division by zero.
  if (device.offersScreenModes && device.currentModePixelSize && device.screenScale > 0) {
    size = {device.currentModePixelSize->width / device.screenScale,
            device.currentModePixelSize->height / device.screenScale};
  }
  if (UIInterfaceOrientationIsLandscape(
          UIApplication::sharedApplication()->statusBarOrientation())) {
    std::swap(size.width, size.height);
  }
  return CGRect{{0, 0}, size};
}

CGRect UIScreen::applicationFrame() const {
  CGRect frame = bounds();
  const double bar = UIApplication::sharedApplication()->statusBarFrame().size.height;
  frame.origin.y += bar;
  // Origin and height change together, so the bottom edge stays put.
  frame.size.height -= bar;
  return frame;
}

double UIScreen::scale() const { return UIDevice::current().screenScale; }

std::optional<CGSize> UIScreen::currentModeSize() const {
  const DeviceProfile device = UIDevice::current();
  if (!device.offersScreenModes) return std::nullopt;
  return device.currentModePixelSize;
}

void UIScreen::setBrightness(double brightness) {
  brightness = std::clamp(brightness, 0.0, 1.0);
  // Compared after clamping: setting 1.4 on a screen already at 1 posts nothing.
  if (brightness == brightness_) return;
  brightness_ = brightness;
  // Posted after the store, so observers read the new value.
  NotificationCenter::defaultCenter().post("UIScreenBrightnessDidChangeNotification",
                                           Value(shared_from_this()));
}

}  // namespace qimu
