#include "platform/ui/ui_screen.h"

#include <algorithm>

#include "platform/foundation/notification_center.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_status_bar.h"

namespace qimu {
namespace {

// The one place the main screen lives.
std::shared_ptr<UIScreen>& mainScreenSlot() {
  static auto* slot = new std::shared_ptr<UIScreen>(std::make_shared<UIScreen>());
  return *slot;
}

}  // namespace

std::shared_ptr<UIScreen> UIScreen::mainScreen() { return mainScreenSlot(); }

void UIScreen::resetForTesting() { mainScreenSlot() = std::make_shared<UIScreen>(); }

CGRect UIScreen::bounds() const {
  const DeviceProfile device = UIDevice::current();
  CGSize size{320, 480};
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
  if (brightness == brightness_) return;
  brightness_ = brightness;
  NotificationCenter::defaultCenter().post("UIScreenBrightnessDidChangeNotification",
                                           Value(shared_from_this()));
}

}  // namespace qimu
