#include "kit/ag_message_view.h"

#include <gtest/gtest.h>

#include "common/app/utility.h"
#include "kit_test_support.h"

namespace qimu {
namespace {

class AGMessageViewTest : public testing::UITest {
 protected:
  void SetUp() override {
    window = showWindow(std::make_shared<UIViewController>());
    strip = Utility::loadNib<AGMessageView>("AGMessageView");
    ASSERT_TRUE(strip);
  }
  // Whether the strip is on screen, and with which text.
  bool shown() const { return strip->overlay() && strip->window() == window.get(); }
  std::string text() const { return strip->messageLabel()->text().value_or(""); }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<AGMessageView> strip;
};

TEST_F(AGMessageViewTest, TheInterfaceFileGivesARoundedLabel) {
  ASSERT_TRUE(strip->messageLabel());
  EXPECT_EQ(strip->messageLabel()->layer()->cornerRadius(), 5);
  EXPECT_TRUE(strip->messageLabel()->clipsToBounds());
}

TEST_F(AGMessageViewTest, ATextShowsOverEverythingAndFadesAfterItsDelay) {
  strip->showMessage("登录成功", true, 2.0);
  ASSERT_TRUE(shown());
  EXPECT_EQ(text(), "登录成功");
  EXPECT_EQ(window->subviews().back(), strip->overlay()) << "in front of the window's content";
  EXPECT_EQ(strip->frame(), strip->overlay()->bounds());
  EXPECT_EQ(strip->overlay()->supportedInterfaceOrientations(), UIInterfaceOrientationMaskAll);

  clock.advance(2.0);
  EXPECT_TRUE(strip->overlay()->isFadingOut());
  clock.advance(0.4);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(strip->superview());
  strip->hideUI();  // hidden already: nothing
}

// A second text replaces the first at once and goes with the first text's hide; the second
// hide then finds nothing to hide, unless a third text came meanwhile.
TEST_F(AGMessageViewTest, EarlierHidesAreNotCancelled) {
  strip->showMessage("一", true, 2.0);
  clock.advance(1.5);
  strip->showMessage("二", true, 2.0);
  EXPECT_EQ(text(), "二");
  clock.advance(0.9);  // 2.4: the first hide has faded the strip out
  EXPECT_FALSE(shown());
  clock.advance(1.1);  // 3.5: the second hide finds no overlay
  EXPECT_FALSE(shown());

  strip->showMessage("三", true, 2.0);  // at 3.5
  clock.advance(1.0);
  strip->showMessage("四", false, 0);
  EXPECT_TRUE(shown());
  clock.advance(1.4);  // 5.9: the third text's hide took the fourth text away
  EXPECT_FALSE(shown());
}

TEST_F(AGMessageViewTest, ATextShownWhileTheStripFadesIsKept) {
  strip->showMessage("一", true, 2.0);
  clock.advance(2.2);  // fading since 2.0
  ASSERT_TRUE(strip->overlay()->isFadingOut());
  strip->showMessage("二", true, 2.0);
  EXPECT_FALSE(strip->overlay()->isFadingOut());
  clock.advance(1.0);
  EXPECT_TRUE(shown()) << "the fade of the first text's hide is called off";
  EXPECT_EQ(text(), "二");
  clock.advance(1.0);  // 4.2: its own hide
  clock.advance(0.4);
  EXPECT_FALSE(shown());
}

TEST_F(AGMessageViewTest, TheStripTurnsWithTheInterface) {
  DeviceProfile pad;
  pad.idiom = UserInterfaceIdiom::Pad;
  AppContext fresh;
  ScopedDeviceProfile device(pad);
  ScopedManualClock manual;
  auto padWindow = showWindow(std::make_shared<UIViewController>());
  auto padStrip = Utility::loadNib<AGMessageView>("AGMessageView");
  padStrip->showMessage("旋转", false, 0);
  for (auto orientation : {UIDeviceOrientation::LandscapeLeft, UIDeviceOrientation::PortraitUpsideDown,
                           UIDeviceOrientation::LandscapeRight, UIDeviceOrientation::Portrait}) {
    UIApplication::sharedApplication()->rotateToDeviceOrientation(orientation);
    EXPECT_EQ(padStrip->overlay()->frame().size, padWindow->bounds().size);
    EXPECT_EQ(padStrip->frame().size, padWindow->bounds().size);
  }
}

}  // namespace
}  // namespace qimu
