/*
 * Checks the life of a progress overlay on a plain parent view: hidden at first, shown with or
 * without a fade, then hidden at once or after a delay. The test clock drives delays and fades, so
 * each stage is reached by advancing it by a set time. One test follows a full animated cycle, the
 * other a hide that is called off.
 */
#include "platform/ui/progress_overlay_view.h"

#include <string>
#include <vector>

#include "platform/ui/ui_activity_indicator_view.h"
#include "platform/ui/ui_label.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

class ProgressOverlayViewTest : public testing::UITest {
 protected:
  std::shared_ptr<UIView> screen = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
  std::shared_ptr<ProgressOverlayView> overlay =
      std::make_shared<ProgressOverlayView>(screen->bounds());
  void SetUp() override { screen->addSubview(overlay); }
};

TEST_F(ProgressOverlayViewTest, ShowsSpinningAndHidesAfterItsDelayAndFade) {
  EXPECT_TRUE(overlay->isHidden());
  overlay->setLabelText("正在加载...");
  // Makes the overlay leave its parent when hidden; the other test does not ask for this and finds
  // it still attached.
  overlay->setRemoveFromSuperviewOnHide(true);
  overlay->show(true);
  EXPECT_TRUE(overlay->isShowing());
  EXPECT_FALSE(overlay->isHidden());
  EXPECT_TRUE(overlay->indicator()->isAnimating());
  EXPECT_FALSE(overlay->label()->isHidden());
  clock.advance(ProgressOverlayView::kFadeDuration);
  EXPECT_EQ(overlay->alpha(), 1);

  std::vector<std::string> log;
  overlay->hideAfterDelay(true, 1.0, [&log] { log.push_back("gone"); });
  // This uses up just the delay. The overlay no longer counts as showing, but it stays in its
  // parent and the callback waits until the fade is over.
  clock.advance(1.0);
  EXPECT_FALSE(overlay->isShowing()) << "fading out";
  EXPECT_EQ(overlay->superview(), screen.get());
  clock.advance(ProgressOverlayView::kFadeDuration);
  EXPECT_EQ(log, (std::vector<std::string>{"gone"}));
  EXPECT_TRUE(overlay->isHidden());
  EXPECT_FALSE(overlay->indicator()->isAnimating());
  EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(ProgressOverlayViewTest, AShowCancelsAPendingHideAndTextModeHasNoSpinner) {
  overlay->setMode(ProgressOverlayMode::Text);
  overlay->setLabelText("已保存");
  overlay->show(false);
  EXPECT_EQ(overlay->alpha(), 1);
  EXPECT_TRUE(overlay->indicator()->isHidden());
  overlay->hideAfterDelay(false, 0.5);
  clock.advance(0.2);
  // Shown again at 0.2 s, before the hide due at 0.5 s. The clock then runs to 1.2 s, where a hide
  // still pending would have taken effect.
  overlay->show(false);
  clock.advance(1.0);
  EXPECT_TRUE(overlay->isShowing());
  EXPECT_FALSE(overlay->isHidden());
  overlay->hide(false);
  EXPECT_TRUE(overlay->isHidden());
  EXPECT_EQ(overlay->superview(), screen.get()) << "kept unless asked to go";
}

}  // namespace
}  // namespace qimu
