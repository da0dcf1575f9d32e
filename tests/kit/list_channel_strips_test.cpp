// The list screens' title and section strips: making, filling, showing, hiding, removing and
// re-laying them after rotation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/drawing/uicolor_ex.h"
#include "engine/app/settings.h"
#include "kit/list_channel_strips.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/view_drawing.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_view_controller.h"
#include "ui/ui_test_support.h"

namespace qimu {
namespace {

// Puts a screen with a table into a window and checks where its 40-point strips and the table end
// up. StripScreen answers the strip code from plain fields and records its callbacks, so a test
// sets sections or titles, loads, shows or hides a strip, and then compares frames and recorded
// calls. A shown section strip takes 40 points from the top of the table, and a hidden or removed
// one gives them back. The manual clock lets delayed steps be checked at exact moments.
class StripScreen : public UIViewController, public ListChannelStrips {
 public:
  std::string className() const override { return "StripScreen"; }
  void viewDidLoad() override {
    UIViewController::viewDidLoad();
    // The table starts at the full bounds, the frame that fullTable() expects, and goes in before
    // the section strip, which is why the strip can end up as the last subview.
    table = std::make_shared<UITableView>(view()->bounds());
    view()->addSubview(table);
  }

  Array getSectionArray() override { return sections; }
  Array topSectionScrollViewItems() override { return titles; }
  long defaultTopSectionSelectedIndex() override { return topIndex; }
  // One rather than zero, so a strip that took this default can be told from an index that was
  // merely reset to 0.
  long defaultSelectedIndex() override { return 1; }
  UIView* channelStripsView() override { return view().get(); }
  UIView* channelStripsTableView() override { return table.get(); }
  // Needs the screen to be owned by a shared_ptr, as SetUp makes it. The weak result doesn't keep
  // the screen alive.
  std::weak_ptr<ListChannelStrips> channelStripsSelf() override {
    return std::dynamic_pointer_cast<StripScreen>(shared_from_this());
  }
  void didSelecteChannel(ChannelView& view, long index) override {
    (void)view;
    selections.push_back(index);
  }
  void viewControllerTransformMakeRotation(double degrees) override {
    rotations.push_back(degrees);
  }

  Array sections;
  Array titles;
  long topIndex = 0;
  std::shared_ptr<UITableView> table;
  std::vector<long> selections;
  std::vector<double> rotations;
};

class ListChannelStripsTest : public ::testing::Test {
 protected:
  // The size is read last, once the window has the screen as its root, because the expected frames
  // below are worked out from it.
  void SetUp() override {
    installViewDrawing();
    screen = std::make_shared<StripScreen>();
    window = std::make_shared<UIWindow>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    size = screen->view()->bounds().size;
  }

  // Inset by 5 on both sides, so a view 320 wide gives a strip 310 wide.
  CGRect shownStrip() const { return CGRectMake(5, 0, size.width - 10, 40); }
  // The same strip moved up by its own height, so its bottom edge just touches the view's top.
  CGRect hiddenStrip() const { return CGRectMake(5, -40, size.width - 10, 40); }
  CGRect tableBelowStrip() const { return CGRectMake(0, 40, size.width, size.height - 40); }
  CGRect fullTable() const { return CGRectMake(0, 0, size.width, size.height); }

  ScopedTestHome home;
  ScopedManualClock clock;
  std::shared_ptr<StripScreen> screen;
  std::shared_ptr<UIWindow> window;
  CGSize size;
};

TEST_F(ListChannelStripsTest, TheSectionStripComesWithTwoSectionsAndGoesWithNone) {
  screen->sections = Array{"全部"};
  screen->loadSection();
  EXPECT_FALSE(screen->sectionScrollView()) << "one section makes no strip";
  EXPECT_EQ(screen->table->frame(), fullTable());

  screen->sections = Array{"全部", "精华", "图片"};
  screen->loadSection();
  // Held here so the strip can still be examined after the screen has dropped it below.
  auto strip = screen->sectionScrollView();
  ASSERT_TRUE(strip);
  EXPECT_TRUE(screen->sectionShow());
  EXPECT_EQ(strip->frame(), shownStrip());
  EXPECT_EQ(screen->table->frame(), tableBelowStrip());
  EXPECT_EQ(strip->superview(), screen->view().get());
  EXPECT_EQ(screen->view()->subviews().back(), strip) << "on top of the table";
  EXPECT_TRUE(strip->showBottomLine());
  EXPECT_TRUE(strip->bottomSingleLine());
  EXPECT_EQ(strip->backgroundColor(), Settings::defaultSetting()->backgroundColor2());
  EXPECT_EQ(strip->channelView()->selectedItem(), 1);
  EXPECT_EQ(strip->channelView()->selectUnderLineColor(), kw_colorWithString("A54A00FF"));
  EXPECT_EQ(strip->channelView()->titleNormalColor(), kw_colorWithString("585858FF"));
  EXPECT_EQ(strip->contentSize(), (CGSize{strip->channelView()->totalWidth(), 40}));
  EXPECT_EQ(screen->currentSectionIndex(), 1);

  // A tap on a section reaches the screen.
  const CGRect third = *strip->channelView()->rectArray()[2];
  // The point is the middle of the third title, at half the strip's 40 points, converted to window
  // coordinates because the target view is null.
  TouchInjector::tap(strip->channelView()->convertPointToView(
      CGPoint{CGRectGetMidX(third), 20}, nullptr));
  TouchInjector::runUntilIdle();
  // Holds the tap alone: selecting index 1 while loading was not reported as a choice.
  EXPECT_EQ(screen->selections, (std::vector<long>{2}));

  screen->sections = Array{};
  screen->loadSection();
  EXPECT_FALSE(screen->sectionScrollView());
  EXPECT_FALSE(screen->sectionShow());
  EXPECT_EQ(strip->superview(), nullptr);
  EXPECT_EQ(screen->table->frame(), fullTable()) << "the table gets its 40 points back";
  EXPECT_EQ(screen->currentSectionIndex(), 0);
}

TEST_F(ListChannelStripsTest, HidingMovesTheStripOutOfSightAndShowingBringsItBack) {
  screen->sections = Array{"全部", "精华", "图片"};
  screen->loadSection();
  auto strip = screen->sectionScrollView();

  // revertSection toggles: the strip is shown at this point, so this call hides it, and the later
  // one shows it again.
  screen->revertSection(nullptr);
  EXPECT_FALSE(screen->sectionShow());
  // Frames already hold their final values while the animation is still running, so they are
  // checked before the clock moves.
  EXPECT_EQ(strip->frame(), hiddenStrip()) << "the animated hide moves the strip away";
  EXPECT_EQ(screen->table->frame(), fullTable());
  auto running = UIView::runningAnimations();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_DOUBLE_EQ(running[0].duration, 0.2);
  clock.advance(0.3);

  // If hiding didn't look at the shown state first, each further call would add another 40 points
  // to the table.
  screen->hidSection();
  screen->hidSectionNoAnimation();
  EXPECT_EQ(screen->table->frame(), fullTable()) << "hiding a hidden strip changes nothing";

  screen->revertSection(nullptr);
  EXPECT_TRUE(screen->sectionShow());
  EXPECT_EQ(strip->frame(), shownStrip());
  EXPECT_EQ(screen->table->frame(), tableBelowStrip());
  EXPECT_EQ(screen->currentSectionIndex(), 1) << "shown again with the previous selection";

  // Index 2 is ignored because the strip is already up, so the selection stays at 1.
  screen->showSection(2);
  EXPECT_EQ(screen->currentSectionIndex(), 1) << "showing a shown strip changes nothing";
  screen->hidSectionNoAnimation();
  EXPECT_EQ(strip->frame(), hiddenStrip());
  EXPECT_EQ(screen->table->frame(), fullTable());

  // A refill keeps the strip hidden; the next tap on the title shows it.
  screen->sections = Array{"全部", "精华"};
  screen->loadSection();
  EXPECT_FALSE(screen->sectionShow());
  EXPECT_EQ(strip->frame(), hiddenStrip());
  EXPECT_EQ(screen->table->frame(), fullTable());
  EXPECT_EQ(screen->sectionScrollView(), strip);

  screen->showSectionNoAnimation(0);
  EXPECT_EQ(screen->currentSectionIndex(), 0);
  EXPECT_EQ(screen->table->frame(), tableBelowStrip());
  screen->sections = Array{"全部", "精华", "图片", "投票"};
  screen->loadSection();
  EXPECT_TRUE(screen->sectionShow());
  EXPECT_EQ(screen->table->frame(), tableBelowStrip()) << "a refill does not move the table";

  // Removal after a hide gives back exactly the view's height.
  screen->hidSectionNoAnimation();
  screen->sections = Array{};
  screen->loadSection();
  // The hide has already returned the 40 points; adding them again on removal would give a height
  // of size.height + 40.
  EXPECT_EQ(screen->table->frame(), fullTable());
}

TEST_F(ListChannelStripsTest, ResetSectionArrayRefillsAnExistingStripOnly) {
  // No strip exists yet, and handing over titles must not create one.
  screen->resetSectionArray(Array{"a", "b"});
  EXPECT_FALSE(screen->sectionScrollView());
  screen->sections = Array{"全部", "精华"};
  screen->loadSection();
  // The new titles go into the strip without a change to the sections field, and the scrollable
  // width is measured again for three items.
  screen->resetSectionArray(Array{"一", "二", "三"});
  auto& view = *screen->sectionScrollView()->channelView();
  EXPECT_EQ(view.items().size(), 3u);
  EXPECT_EQ(screen->sectionScrollView()->contentSize(), (CGSize{view.totalWidth(), 40}));
}

TEST_F(ListChannelStripsTest, ABurstOfRotationsReLaysTheStripOnce) {
  screen->sections = Array{"全部", "精华", "图片"};
  screen->loadSection();
  screen->addDeviceOrientationObservers();
  // The second registration must not double the callbacks: three notifications below give three
  // rotations.
  screen->addDeviceOrientationObservers();
  EXPECT_TRUE(screen->isAddDeviceOrientationObservers());

  // The view turns wider; the strip follows only once the burst is over.
  screen->view()->setFrame(CGRectMake(0, 0, 480, 320));
  auto app = UIApplication::sharedApplication();
  const UIInterfaceOrientation turns[] = {UIInterfaceOrientation::LandscapeLeft,
                                          UIInterfaceOrientation::LandscapeRight,
                                          UIInterfaceOrientation::PortraitUpsideDown};
  // Notifications come at 0, 0.1 and 0.2 s, and the clock stands at 0.3 s afterwards. Each one
  // restarts the wait, otherwise the first would have come due within the next step.
  for (UIInterfaceOrientation turn : turns) {
    app->setStatusBarOrientation(turn);
    NotificationCenter::defaultCenter().post(UIDeviceOrientationDidChangeNotification);
    clock.advance(0.1);
  }
  EXPECT_EQ(screen->rotations, (std::vector<double>{90, -90, 180})) << "one call per notification";
  clock.advance(0.24);  // 0.34 s after the last
  EXPECT_NE(screen->sectionScrollView()->frame().size.width, 470);
  EXPECT_TRUE(UIView::runningAnimations().empty());
  // Now 0.36 s after the last turn, just past the wait. From the 480 by 320 view the strip gets
  // 480 - 10 = 470 and the table 320 - 40 = 280.
  clock.advance(0.02);
  EXPECT_EQ(screen->sectionScrollView()->frame(), CGRectMake(5, 0, 470, 40));
  EXPECT_EQ(screen->table->frame(), CGRectMake(0, 40, 480, 280));
  EXPECT_EQ(UIView::runningAnimations().size(), 1u) << "one re-layout";

  screen->removeDeviceOrientationObservers();
  app->setStatusBarOrientation(UIInterfaceOrientation::Portrait);
  NotificationCenter::defaultCenter().post(UIDeviceOrientationDidChangeNotification);
  EXPECT_EQ(screen->rotations.size(), 3u) << "no longer observed";
}

TEST_F(ListChannelStripsTest, TheTitleStripIsMadeWithItemsAndEmptiedWithout) {
  EXPECT_FALSE(screen->topSectionScrollView()) << "no items, no strip";

  screen->titles = Array{"收藏", "历史"};
  screen->topIndex = 1;
  auto strip = screen->topSectionScrollView();
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->frame(), CGRectMake(0, 0, 280, 40));
  EXPECT_FALSE(strip->showBottomLine());
  EXPECT_FALSE(strip->showIndicator());
  EXPECT_EQ(strip->backgroundColor(), Settings::defaultSetting()->backgroundColor());
  EXPECT_EQ(strip->channelView()->titleSelectedColor(), kw_colorWithString("A54A00FF"));
  EXPECT_EQ(strip->channelView()->selectedItem(), 1);

  // Shown as a title view, a tap reaches the screen.
  strip->setFrame(CGRectMake(20, 100, 280, 40));
  screen->view()->addSubview(strip);
  const CGRect first = *strip->channelView()->rectArray()[0];
  TouchInjector::tap(strip->channelView()->convertPointToView(
      CGPoint{CGRectGetMidX(first), 20}, nullptr));
  TouchInjector::runUntilIdle();
  EXPECT_EQ(screen->selections, (std::vector<long>{0}));
  EXPECT_EQ(strip->channelView()->selectedItem(), 0);

  // Same object, but the selection the tap left at 0 goes back to topIndex, so calling this just
  // to look at the strip loses the user's choice.
  EXPECT_EQ(screen->topSectionScrollView(), strip);
  EXPECT_EQ(strip->channelView()->selectedItem(), 1) << "each access resets the selection";

  // With no items the index falls back to 0 although topIndex is still 1, since there is nothing
  // to select.
  screen->titles = Array{};
  EXPECT_EQ(screen->topSectionScrollView(), strip) << "the strip stays and is emptied";
  EXPECT_TRUE(strip->channelView()->items().empty());
  EXPECT_EQ(strip->channelView()->selectedItem(), 0);
}

}  // namespace
}  // namespace qimu
