#include "platform/ui/window_overlay_view.h"

#include <string>
#include <vector>

#include "ui_test_support.h"

namespace qimu {
namespace {

using WindowOverlayViewTest = testing::UITest;

TEST_F(WindowOverlayViewTest, CoversTheKeyWindowStaysInFrontAndFadesOutThenLeaves) {
  EXPECT_EQ(WindowOverlayView::overlayOnKeyWindow(), nullptr) << "no key window yet";
  auto root = std::make_shared<testing::RecordingController>(
      "A", std::make_shared<std::vector<std::string>>());
  auto window = showWindow(root);
  auto overlay = WindowOverlayView::overlayOnKeyWindow();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->window(), window.get());
  EXPECT_EQ(overlay->frame(), window->bounds());
  EXPECT_TRUE(overlay->isFrontMost());

  auto strip = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  overlay->addContentView(strip);
  EXPECT_EQ(strip->frame(), overlay->bounds());
  window->addSubview(std::make_shared<UIView>(CGRectMake(0, 0, 5, 5)));
  EXPECT_FALSE(overlay->isFrontMost());
  overlay->bringToFront();
  EXPECT_TRUE(overlay->isFrontMost());

  // The window turns: the overlay and its content follow.
  window->setFrame(CGRectMake(0, 0, 480, 320));
  EXPECT_EQ(overlay->frame().size, (CGSize{480, 320}));
  EXPECT_EQ(strip->frame().size, (CGSize{480, 320}));

  std::vector<std::string> log;
  overlay->fadeOutAndRemove([&log] { log.push_back("first"); });
  clock.advance(0.2);
  EXPECT_TRUE(overlay->isFadingOut());
  overlay->cancelFadeOut();  // a newer message wants it
  clock.advance(1.0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(overlay->window(), window.get());
  EXPECT_EQ(overlay->alpha(), 1);

  overlay->fadeOutAndRemove([&log] { log.push_back("second"); });
  clock.advance(WindowOverlayView::kFadeDuration);
  EXPECT_EQ(log, (std::vector<std::string>{"second"}));
  EXPECT_EQ(overlay->window(), nullptr);
  EXPECT_FALSE(overlay->isFadingOut());
}

TEST_F(WindowOverlayViewTest, ATouchNoContentTakesGoesToTheViewsBelow) {
  auto root = std::make_shared<testing::RecordingController>(
      "A", std::make_shared<std::vector<std::string>>());
  auto window = showWindow(root);
  auto below = std::make_shared<UIView>(window->bounds());
  window->addSubview(below);
  auto overlay = WindowOverlayView::overlayOnKeyWindow();
  ASSERT_NE(overlay, nullptr);

  // A strip that takes no touches, as the message strip: the screen below answers.
  auto strip = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  strip->setUserInteractionEnabled(false);
  overlay->addContentView(strip);
  EXPECT_EQ(window->hitTest(CGPointMake(50, 50), nullptr), below.get());

  // Content that takes touches (a sheet) still holds them.
  auto sheet = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  overlay->addContentView(sheet);
  EXPECT_EQ(window->hitTest(CGPointMake(50, 50), nullptr), sheet.get());
}

}  // namespace
}  // namespace qimu
