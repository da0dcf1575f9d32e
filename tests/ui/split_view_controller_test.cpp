/*
 * Checks when a split view puts its master beside its detail, on a tablet in both orientations and
 * on a phone, and how nested controllers find the split view around them. The recording
 * controllers of a test share one log, so the order of appearance calls across controllers can be
 * compared as a single list. Taking that list empties the log, which makes the next expectation
 * cover just the step in between. Tablet tests set the device profile before they build a
 * controller; the phone test relies on the fixture's default device.
 */
#include "platform/ui/ui_split_view_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::RecordingController;
using testing::UITest;
using Log = std::vector<std::string>;

class SplitViewControllerTest : public UITest {
 protected:
  std::shared_ptr<RecordingController> make(const std::string& name) {
    return std::make_shared<RecordingController>(name, log);
  }
  // The appearance calls made since the last take.
  Log takeAppearance() {
    Log out;
    for (const auto& call : *log) {
      // Leaves out the first letter so that "willAppear" and "willDisappear" both match despite
      // the different case of their "a".
      if (call.find("ppear") != std::string::npos) out.push_back(call);
    }
    // Drops the other recorded calls too, not just the ones returned.
    log->clear();
    return out;
  }
  void useTablet() {
    DeviceProfile pad;
    pad.idiom = UserInterfaceIdiom::Pad;
    pad.model = "iPad";
    // Pixels, not points: at two pixels a point, the side of 2048 gives the width of 1024 checked
    // in landscape.
    pad.currentModePixelSize = CGSize{1536, 2048};
    UIDevice::setCurrent(pad);
  }
  std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(SplitViewControllerTest, ATabletShowsTheMasterBesideTheDetailWhereTheDelegateLetsIt) {
  useTablet();
  auto master = make("M"), detail = make("D");
  auto split = std::make_shared<UISplitViewController>();
  split->setViewControllers({master, detail});
  EXPECT_FALSE(split->isCollapsed());
  auto window = showWindow(split);
  // Upright, the platform hides the master.
  EXPECT_EQ(takeAppearance(), (Log{"D.willAppear", "D.didAppear"}));
  EXPECT_EQ(detail->view()->frame(), window->bounds());
  // The hidden master must not even have loaded its view yet.
  EXPECT_FALSE(master->isViewLoaded());

  ASSERT_TRUE(UIApplication::sharedApplication()->rotateToDeviceOrientation(
      UIDeviceOrientation::LandscapeLeft));
  window->layoutIfNeeded();
  EXPECT_EQ(takeAppearance(), (Log{"M.willAppear", "M.didAppear"}));
  const CGRect b = split->view()->bounds();
  EXPECT_EQ(b.size.width, 1024);
  EXPECT_EQ(master->view()->frame(), CGRectMake(0, 0, 320, b.size.height));
  // The master's 320 and a gap of 1 put the detail at 321, which leaves 1024 - 321 = 703 for its
  // width.
  EXPECT_EQ(detail->view()->frame(), CGRectMake(321, 0, 703, b.size.height));
  EXPECT_EQ(split->shownViewControllers(), (std::vector<UIViewControllerPtr>{master, detail}));

  // A delegate that keeps the master shows it upright too.
  ASSERT_TRUE(UIApplication::sharedApplication()->rotateToDeviceOrientation(
      UIDeviceOrientation::Portrait));
  window->layoutIfNeeded();
  EXPECT_EQ(takeAppearance(), (Log{"M.willDisappear", "M.didDisappear"}));
  struct KeepsMaster : UISplitViewControllerDelegate {
    bool shouldHideViewController(UISplitViewController&, UIViewController&,
                                  UIInterfaceOrientation) override {
      return false;
    }
  };
  auto keeps = std::make_shared<KeepsMaster>();
  split->setDelegate(keeps);
  // Setting the delegate is enough to have the question asked again; no rotation or layout pass
  // comes in between.
  EXPECT_EQ(takeAppearance(), (Log{"M.willAppear", "M.didAppear"}));
  EXPECT_EQ(master->view()->superview(), split->view().get());
}

TEST_F(SplitViewControllerTest, APhoneCollapsesToTheMaster) {
  auto master = make("M"), detail = make("D");
  auto split = std::make_shared<UISplitViewController>();
  // Two controllers are kept, so the third is dropped.
  split->setViewControllers({master, detail, make("extra")});
  EXPECT_EQ(split->viewControllers().size(), 2u);
  EXPECT_TRUE(split->isCollapsed());
  auto window = showWindow(split);
  EXPECT_EQ(takeAppearance(), (Log{"M.willAppear", "M.didAppear"}));
  EXPECT_EQ(master->view()->frame(), window->bounds());
  EXPECT_FALSE(detail->isViewLoaded());

  // Replacing the master while on screen swaps what shows.
  auto other = make("O");
  split->setViewControllers({other, detail});
  // The old master finishes disappearing before the new one starts to appear.
  EXPECT_EQ(takeAppearance(), (Log{"M.willDisappear", "M.didDisappear", "O.willAppear",
                                   "O.didAppear"}));
  EXPECT_EQ(master->parentViewController(), nullptr);
}

TEST_F(SplitViewControllerTest, ControllersInsideAnswerTheSplitViewAndOthersNone) {
  useTablet();
  auto top = make("T");
  auto nav = std::make_shared<UINavigationController>(top);
  auto tabs = std::make_shared<UITabBarController>();
  tabs->setViewControllers({nav});
  auto split = std::make_shared<UISplitViewController>();
  split->setViewControllers({make("M"), tabs});
  EXPECT_EQ(tabs->splitViewController(), split.get());
  // The answer has to come through two containers: T is in the navigation controller, which is a
  // tab of the split view's detail.
  EXPECT_EQ(top->splitViewController(), split.get());
  EXPECT_EQ(split->splitViewController(), nullptr);

  auto alone = std::make_shared<UITabBarController>();
  alone->setViewControllers({make("A")});
  EXPECT_EQ(alone->splitViewController(), nullptr);
  EXPECT_EQ(alone->viewControllers()[0]->splitViewController(), nullptr);
}

}  // namespace
}  // namespace qimu
