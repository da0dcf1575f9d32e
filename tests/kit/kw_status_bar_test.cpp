/*
 * Checks the tips window that lies over the status bar: its label's slide in and out, its width on
 * different screens, its place in each orientation, and the style of its root controller. Slides
 * and the hide timer run on the fixture's manual clock, so a test advances time to reach each
 * stage. Orientation reaches the window either by a direct call or through the application's
 * status bar.
 */
#include "kit/kw_status_bar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/settings.h"
#include "platform/foundation/app_home.h"
#include "kit_test_support.h"
#include "platform/ui/ui_screen.h"

namespace qimu {
namespace {

class KWStatusBarTest : public testing::UITest {};

TEST_F(KWStatusBarTest, ATipSlidesInOnceAndItsTextChangesInPlace) {
  auto bar = std::make_shared<KWStatusBar>();
  EXPECT_EQ(bar->windowLevel(), UIWindowLevelStatusBar + 10);
  EXPECT_TRUE(bar->isHidden());
  bar->showTips("正在同步", 1.0);
  EXPECT_FALSE(bar->isHidden());
  EXPECT_TRUE(bar->tipsIcon()->isHidden());
  const CGRect placed = bar->tipsLbl()->frame();
  EXPECT_EQ(placed.size.width, 320) << "a phone in portrait";
  EXPECT_EQ(placed.origin.y, 20);

  bar->showTips("同步完成");
  EXPECT_EQ(bar->tipsLbl()->text(), "同步完成");
  EXPECT_EQ(bar->tipsLbl()->frame(), placed) << "only the text changes";
  EXPECT_FALSE(bar->hideTimer()) << "showing stops the hide timer";

  bar->startHideTimer(1.0);
  clock.advance(1.0);
  EXPECT_FALSE(bar->isHidden()) << "the label slides back first";
  // The timer ends at 1.0 s and the slide back takes until 1.35 s; the window hides only then,
  // with the label at y = 0 again.
  clock.advance(0.35);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(bar->tipsLbl()->frame().origin.y, 0);
}

TEST_F(KWStatusBarTest, APhoneInLandscapeOnATallScreenUsesTheWholeWidth) {
  DeviceProfile tall;
  // At two pixels to a point this is 320 by 568 points, and in landscape the label takes the long
  // side, 568.
  tall.currentModePixelSize = CGSize{640, 1136};
  AppContext fresh;
  ScopedDeviceProfile device(tall);
  UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientation::LandscapeRight);
  auto bar = std::make_shared<KWStatusBar>();
  bar->showTips("短");
  EXPECT_EQ(bar->tipsLbl()->frame().size.width, 568);
}

TEST_F(KWStatusBarTest, TheWindowLiesAlongTheStatusBarInEveryOrientation) {
  auto bar = std::make_shared<KWStatusBar>();
  const CGRect screen = UIScreen::mainScreen()->bounds();
  const double w = screen.size.width;
  const double h = screen.size.height;
  struct Case {
    UIInterfaceOrientation orientation;
    double angle;
    CGPoint center;
    double length;
  };
  // The strip is 20 thick, so its centre lies 10 inside the edge it runs along. Portrait comes
  // last because the check after the loop needs an upright bar, whose frame is simply (0, 0, w,
  // 20).
  for (const Case& c : {Case{UIInterfaceOrientation::PortraitUpsideDown, M_PI, {w / 2, h - 10}, w},
                        Case{UIInterfaceOrientation::LandscapeRight, M_PI / 2, {w - 10, h / 2}, h},
                        Case{UIInterfaceOrientation::LandscapeLeft, -M_PI / 2, {10, h / 2}, h},
                        Case{UIInterfaceOrientation::Portrait, 0, {w / 2, 10}, w}}) {
    bar->upNewOrientation(c.orientation);
    const CGAffineTransform turn = bar->transform();
    // In a pure rotation b is the sine and a the cosine, so atan2 gives the angle back with its
    // sign, which tells the two landscapes apart.
    EXPECT_NEAR(std::atan2(turn.b, turn.a), c.angle, 1e-9);
    EXPECT_EQ(bar->center(), c.center);
    EXPECT_EQ(bar->bounds().size, (CGSize{c.length, 20}));
  }
  bar->upNewOrientation(UIInterfaceOrientation::Unknown);
  EXPECT_EQ(bar->frame(), CGRectMake(0, 0, w, 20)) << "any other value changes nothing";

  UIApplication::sharedApplication()->setStatusBarOrientation(
      UIInterfaceOrientation::PortraitUpsideDown);
  EXPECT_NEAR(std::atan2(bar->transform().b, bar->transform().a), M_PI, 1e-9)
      << "it follows the status bar's turns";
}

TEST_F(KWStatusBarTest, TheRootControllerFollowsTheNightTheme) {
  ScopedTestHome home;
  KWStatusBarViewController controller;
  EXPECT_EQ(controller.view()->backgroundColor(), UIColor::clearColor());
  EXPECT_EQ(controller.preferredStatusBarStyle(), UIStatusBarStyle::Default);
  Settings::defaultSetting()->setNight(true);
  // The same controller answers differently after the setting changes, so the style is worked out
  // when asked for and not kept from its creation.
  EXPECT_EQ(controller.preferredStatusBarStyle(), UIStatusBarStyle::LightContent);
  EXPECT_FALSE(controller.prefersStatusBarHidden());
}

}  // namespace
}  // namespace qimu
