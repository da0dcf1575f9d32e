// The navigation bar's views: the title button, the plain bar and the picture bar.
#include <gtest/gtest.h>

#include "engine/app/settings.h"
#include "kit/custom_navigation_bar.h"
#include "kit/navigation_view.h"
#include "kit/navigtion_title_button.h"
#include "kit_test_support.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/cg_context.h"
#include "platform/graphics/ui_image_drawing.h"
#include "platform/graphics/view_drawing.h"
#include "platform/graphics/view_rendering.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

// Reading back what a view drew needs view drawing installed first, so the fixture does that
// before each test. A test then calls displayIfNeeded and inspects the recorded operations.
class NavigationBarViewsTest : public ::testing::Test {
 protected:
  void SetUp() override { installViewDrawing(); }
  // The names of the pictures the view drew in its last drawing.
  static std::vector<std::string> drawnImages(const UIView& view) {
    // A view that has not drawn gives an empty list. An operation without a picture still adds an
    // empty name, so the list keeps one entry for each image drawn, in order.
    std::vector<std::string> names;
    auto drawing = lastDrawing(view);
    if (!drawing) return names;
    for (const auto& op : drawing->operationsOfKind(DrawingOperationKind::DrawImage)) {
      names.push_back(op.image ? op.image->name() : "");
    }
    return names;
  }
  ScopedTestHome home;
  ScopedManualClock clock;
};

TEST_F(NavigationBarViewsTest, ATapFlipsTheArrowThenCallsTheScreen) {
  std::vector<std::string> calls;
  // Declared apart from its assignment because the callback reads it by reference. That works
  // since the callback runs on a tap, when the assignment is long done.
  std::shared_ptr<NavigtionTitleButton> button;
  button = NavigtionTitleButton::navigationTitleButtonWithString(
      "热帖", TargetAction([&](const ObjectPtr&) {
        calls.push_back(button->menuDown() ? "action:down" : "action:up");
      }));
  EXPECT_TRUE(button->menuDown());
  // The button pads the title itself, two spaces before and five after. updateTitle pads its new
  // text the same way, so callers pass the bare word.
  EXPECT_EQ(button->titleForState(UIControlStateNormal), "  热帖     ");
  button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(calls, (std::vector<std::string>{"action:up", "action:down"}))
      << "the arrow turns before the screen hears the tap";
  EXPECT_TRUE(button->menuDown());
  button->updateTitle("版块");
  EXPECT_EQ(button->currentTitle(), "  版块     ");
}

TEST_F(NavigationBarViewsTest, TitleColoursDependOnTheDevice) {
  auto phone = NavigtionTitleButton::navigationTitleButtonWithString("热帖", TargetAction());
  // The expected colour comes from a plain custom button instead of a literal, so the check is
  // that a phone's title button leaves the colour alone unless one is given.
  auto phoneDefault = UIButton(UIButtonType::Custom).titleColorForState(UIControlStateNormal);
  EXPECT_EQ(phone->titleColorForState(UIControlStateNormal), phoneDefault)
      << "a phone keeps the platform's default";
  auto red = UIColor::colorWithRed(1, 0, 0, 1);
  EXPECT_EQ(NavigtionTitleButton::navigationTitleButtonWithString("热帖", red, true, TargetAction())
                ->titleColorForState(UIControlStateNormal),
            red);

  DeviceProfile pad;
  pad.idiom = UserInterfaceIdiom::Pad;
  AppContext fresh;
  // The grey depends on the device, so the pad profile has to be in force when the next button is
  // made.
  ScopedDeviceProfile device(pad);
  auto tablet = NavigtionTitleButton::navigationTitleButtonWithString("热帖", TargetAction());
  EXPECT_EQ(tablet->titleColorForState(UIControlStateNormal), UIColor::colorWithWhite(0.4, 1.0));
  // Passing no colour does not clear the title colour on a pad: it falls back to the same grey of
  // 0.4.
  tablet->updateTitleColor(std::nullopt);
  EXPECT_EQ(tablet->titleColorForState(UIControlStateNormal), UIColor::colorWithWhite(0.4, 1.0));
}

TEST_F(NavigationBarViewsTest, TheArrowFollowsTheDirectionAndTheThemeWhenDrawn) {
  auto button = NavigtionTitleButton::navigationTitleButtonWithString("热帖", false, TargetAction());
  button->displayIfNeeded();
  EXPECT_EQ(drawnImages(*button), (std::vector<std::string>{"nav_title_up.png"}));
  auto drawing = lastDrawing(*button);
  const auto ops = drawing->operationsOfKind(DrawingOperationKind::DrawImage);
  const CGRect b = button->bounds();
  // The arrow is a 12 point square placed 10 points in from the right edge and centred vertically;
  // in a button 44 points high its top would be at (44 - 12) / 2 = 16.
  EXPECT_EQ(ops.front().rect, CGRectMake(b.size.width - 10, (b.size.height - 12) / 2, 12, 12));

  // No setNeedsDisplay follows, so the new picture appears only because these changes themselves
  // leave the button due for drawing. Direction picks "up" or "down" in the name, and night adds
  // "_nt".
  Settings::defaultSetting()->setNight(true);
  button->setMenuDown(true);
  button->displayIfNeeded();
  EXPECT_EQ(drawnImages(*button), (std::vector<std::string>{"nav_title_down_nt.png"}));
}

TEST_F(NavigationBarViewsTest, ThePlainBarFillsWithTheThemeAndDrawsItsBottomLine) {
  auto bar = std::make_shared<NavigationView>(CGRectMake(0, 0, 320, 44));
  bar->displayIfNeeded();
  auto drawing = lastDrawing(*bar);
  ASSERT_TRUE(drawing);
  auto fills = drawing->operationsOfKind(DrawingOperationKind::FillPath);
  // The count is asserted before the element is read, so a bar that drew nothing fails here
  // instead of indexing an empty list.
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].state.fillColor, Settings::defaultSetting()->backgroundColor());
  auto strokes = drawing->operationsOfKind(DrawingOperationKind::StrokePath);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].state.strokeColor, Settings::defaultSetting()->navLine());
  // Half a point is one pixel on a screen of scale 2; without antialiasing the line is not smeared
  // over its neighbours.
  EXPECT_DOUBLE_EQ(strokes[0].state.lineWidth, 0.5);
  EXPECT_FALSE(strokes[0].state.shouldAntialias);
}

TEST_F(NavigationBarViewsTest, APictureBarBuildsABackButtonOfAtMost160Points) {
  auto bar = std::make_shared<CustomNavigationBar>();
  auto nav = std::make_shared<UINavigationController>();
  bar->setNavigationController(nav);
  // Sixty letters are far wider than the button may be, so the width limit of 160 is what decides
  // the frame checked below.
  auto back = std::make_shared<UINavigationItem>(std::string(60, 'x'));
  auto top = std::make_shared<UINavigationItem>(std::string("主题"));
  bar->setItems({back, top});
  // The bar is laid out by its window's passes, which must come to rest.
  auto window = std::make_shared<UIWindow>();
  window->setRootViewController(std::make_shared<UIViewController>());
  window->makeKeyAndVisible();
  window->rootViewController()->view()->addSubview(bar);
  // A layout that marked the bar dirty again on each pass would never settle, so the test bounds
  // the work instead of fixing an exact number.
  EXPECT_LT(RunLoop::main().runPending(), 10u);
  EXPECT_FALSE(top->leftBarButtonItem()) << "no picture: the platform's bar";

  bar->setImage(imageNamed("nav_img_bk.png"));
  bar->setNeedsLayout();
  EXPECT_LT(RunLoop::main().runPending(), 10u);
  EXPECT_FALSE(bar->needsLayout());
  ASSERT_TRUE(top->leftBarButtonItem());
  auto button = std::dynamic_pointer_cast<UIButton>(top->leftBarButtonItem()->customView());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->superview(), bar.get());
  EXPECT_EQ(button->frame().size.width, 160);
  // The whole title stays on the button; shortening is left to the label's tail truncation, so the
  // text can still be read back in full.
  EXPECT_EQ(button->currentTitle(), std::string(60, 'x'));
  EXPECT_EQ(button->titleLabel()->lineBreakMode(), NSLineBreakMode::ByTruncatingTail);
  // The pointer is kept so that the next layout can be compared by identity: a rebuilt item with
  // the same title would fail.
  auto kept = top->leftBarButtonItem();
  bar->setNeedsLayout();
  EXPECT_LT(RunLoop::main().runPending(), 10u);
  EXPECT_EQ(top->leftBarButtonItem(), kept) << "built once";
}

}  // namespace
}  // namespace qimu
