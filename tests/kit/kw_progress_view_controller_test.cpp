/*
 * Checks the progress screen's two kinds of activity display: an overlay laid over the rectangle
 * that MBFrame answers, and the application's shared network indicator. The overlay is made on
 * show, fitted again when the screen appears and dropped on hide. The indicator is shared by
 * several screens, so each test step checks whose request still holds it.
 */
#include "kit/kw_progress_view_controller.h"

#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "platform/ui/ui_application.h"

namespace qimu {
namespace {

class InsetScreen : public KWProgressViewController {
 public:
  // Answers a field, so that a test can change the rectangle while the overlay is up.
  CGRect MBFrame() override { return frame; }
  CGRect frame = CGRectMake(0, 64, 320, 300);
};

class KWProgressViewControllerTest : public testing::UITest {};

TEST_F(KWProgressViewControllerTest, TheOverlayCoversMBFrameUntilHidden) {
  auto screen = std::make_shared<InsetScreen>();
  showWindow(screen);
  screen->updateMBActive();  // no overlay: nothing
  screen->hideMBActive();
  EXPECT_FALSE(screen->mShowView());

  screen->showMBActive();
  auto overlay = screen->mShowView();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->superview(), screen->view().get());
  EXPECT_EQ(overlay->frame(), screen->frame);
  EXPECT_TRUE(overlay->isShowing());
  screen->showMBActive();
  EXPECT_EQ(screen->mShowView(), overlay) << "one overlay at a time";

  screen->frame = CGRectMake(0, 0, 320, 200);
  // The screen must first go through a whole disappearance, or the next appearance would not be a
  // change.
  screen->beginAppearanceTransition(false, false);
  screen->endAppearanceTransition();
  screen->beginAppearanceTransition(true, false);  // viewWillAppear: fits it again
  EXPECT_EQ(overlay->frame(), screen->frame);

  screen->hideMBActive();
  EXPECT_FALSE(screen->mShowView());
  // The test's own pointer keeps the overlay alive, so its state can be read after the screen has
  // let go of it.
  EXPECT_FALSE(overlay->superview());
  EXPECT_FALSE(overlay->isShowing());
}

TEST_F(KWProgressViewControllerTest, AScreenSwitchesOffOnlyTheIndicatorItSwitchedOn) {
  auto app = UIApplication::sharedApplication();
  auto a = std::make_shared<KWProgressViewController>();
  auto b = std::make_shared<KWProgressViewController>();
  b->hideApplicationNetworkStatus();
  EXPECT_FALSE(app->isNetworkActivityIndicatorVisible());

  a->showApplicationNetworkStatus();
  b->showApplicationNetworkStatus();
  a->hideApplicationNetworkStatus();
  EXPECT_TRUE(app->isNetworkActivityIndicatorVisible()) << "b still loads";
  // A second hide from a must not use up b's request.
  a->hideApplicationNetworkStatus();
  EXPECT_TRUE(app->isNetworkActivityIndicatorVisible());
  b.reset();
  EXPECT_FALSE(app->isNetworkActivityIndicatorVisible()) << "a screen that goes lets go of it";
}

}  // namespace
}  // namespace qimu
