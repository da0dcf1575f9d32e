// Pictures of the screen and of views (UIImage(tddf)).
#include <gtest/gtest.h>

#include <numbers>

#include "common/drawing/uiimage_tddf.h"
#include "common/app/utility.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

using Pixel = std::array<uint8_t, 4>;

Pixel pixelAt(const UIImage& image, int x, int y) {
  const Bitmap bitmap = *decodeImage(image);
  const size_t at = (size_t(y) * bitmap.width + x) * 4;
  return {bitmap.rgba[at], bitmap.rgba[at + 1], bitmap.rgba[at + 2], bitmap.rgba[at + 3]};
}

DeviceProfile profile(std::string system, double scale) {
  DeviceProfile p;
  p.systemVersion = std::move(system);
  p.screenScale = scale;
  return p;
}

// Each test has its own application and screen (its application context).
using ViewPicturesTest = testing::Test;

TEST_F(ViewPicturesTest, ScreenshotDrawsEveryShownWindowWithItsTransform) {
  ScopedDeviceProfile device(profile("8.3", 2));
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  auto main = std::make_shared<UIWindow>();
  main->setBackgroundColor(UIColor(1, 0, 0, 1));
  main->makeKeyAndVisible();
  // A 40 x 20 window turned a quarter round about its centre (50, 50): 20 x 40 upright.
  auto turned = std::make_shared<UIWindow>(CGRectMake(30, 40, 40, 20));
  turned->setBackgroundColor(UIColor(0, 0, 1, 1));
  turned->setWindowLevel(UIWindowLevelAlert);
  turned->setTransform(CGAffineTransformMakeRotation(std::numbers::pi / 2));
  turned->setHidden(false);
  auto hidden = std::make_shared<UIWindow>(CGRectMake(0, 0, 10, 10));
  hidden->setBackgroundColor(UIColor(0, 1, 0, 1));

  std::optional<UIImage> shot = screenshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->scale(), 2);
  EXPECT_EQ(shot->size(), screen);
  EXPECT_EQ(pixelAt(*shot, 100, 75), (Pixel{0, 0, 255, 255}));  // (50, 37) in points
  EXPECT_EQ(pixelAt(*shot, 64, 100), (Pixel{255, 0, 0, 255}));  // (32, 50): left of the turn
  EXPECT_EQ(pixelAt(*shot, 4, 4), (Pixel{255, 0, 0, 255}));     // the hidden window is left out

  // Before system 3.2 the context is a plain one, at scale 1.
  AppContext run;  // a new process: the version is read once a process
  UIDevice::setCurrent(profile("3.1", 2));
  shot = screenshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->scale(), 1);
  EXPECT_EQ(shot->width(), static_cast<int>(UIScreen::mainScreen()->bounds().size.width));
}

TEST_F(ViewPicturesTest, ImageWithViewTakesTheScreensScale) {
  auto view = std::make_shared<UIView>(CGRectMake(5, 5, 30, 20));
  view->setBackgroundColor(UIColor(0, 1, 0, 1));
  auto dot = std::make_shared<UIView>(CGRectMake(10, 10, 5, 5));
  dot->setBackgroundColor(UIColor(0, 0, 0, 1));
  view->addSubview(dot);
  struct Case {
    double scale;
    int pixels;
  } cases[] = {{2, 60}, {1, 30}};
  for (const Case& c : cases) {
    AppContext run;  // a new process on that device
    UIDevice::setCurrent(profile("8.3", c.scale));
    std::optional<UIImage> picture = imageWithView(*view);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (CGSize{30, 20}));
    EXPECT_EQ(picture->width(), c.pixels);
    EXPECT_EQ(pixelAt(*picture, 0, 0), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(*picture, int(12 * c.scale), int(12 * c.scale)), (Pixel{0, 0, 0, 255}));
  }
  EXPECT_FALSE(imageWithView(*std::make_shared<UIView>(CGRectMake(0, 0, 0, 10))));
}

TEST_F(ViewPicturesTest, ImagFromCurrentViewDrawsTheViewOpaqueAtItsFramesSize) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 30, 20));
  view->setBackgroundColor(UIColor(1, 0, 0, 1));
  view->setAlpha(0.3);
  view->setTransform(CGAffineTransformMakeRotation(std::numbers::pi / 2));
  std::optional<UIImage> picture = imagFromCurrentView(*view);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->scale(), 1);
  EXPECT_EQ(picture->size(), (CGSize{20, 30}));  // the turned frame
  EXPECT_EQ(pixelAt(*picture, 2, 2), (Pixel{255, 0, 0, 255}));
  EXPECT_DOUBLE_EQ(view->alpha(), 0.3);
}

}  // namespace
}  // namespace qimu
