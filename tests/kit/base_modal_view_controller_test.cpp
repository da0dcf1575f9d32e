/*
 * Puts BaseModalViewController through a screen's life: loading and unloading, going back,
 * swiping, showing messages, rotating, and changing the status bar and tab bar. Most screens are
 * HookRecorders writing to one log per test; take() empties it, so each check sees only the calls
 * made since the last one. Delegates keep lists of their own. Animated transitions run on the test
 * clock, so a test must advance it before it looks at the stack or at the presented screen.
 */
#include "kit/base_modal_view_controller.h"

#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_tab_bar_controller.h"

namespace qimu {
namespace {

using testing::CallLog;
using testing::HookRecorder;
using testing::take;

using Screen = HookRecorder<BaseModalViewController>;

// Notes each call with the screen's title, which shows both the order of the calls and which
// screen was passed.
class RecordingDismissDelegate : public BaseModalViewControllerDelegate {
 public:
  void willDissModalViewController(UIViewController& c) override { calls.push_back("will:" + name(c)); }
  void DidDissModalViewController(UIViewController& c) override { calls.push_back("did:" + name(c)); }
  static std::string name(UIViewController& c) { return c.title().value_or("?"); }
  CallLog calls;
};

class RecordingPopDelegate : public NavigationPopedViewControllerDelegate {
 public:
  // The pointer is not owning: the navigation controller must live for as long as this delegate
  // can be called.
  explicit RecordingPopDelegate(UINavigationController* nav) : nav_(nav) {}
  void willPopNavViewController(UIViewController&) override { record("will"); }
  void DidPopNavViewController(UIViewController&) override { record("did"); }
  // The overloads with a status leave a different mark from those without, so a test can tell
  // which pair was called and with which value.
  void willPopNavViewController(UIViewController&, bool status) override {
    record(status ? "will+yes" : "will+no");
  }
  void DidPopNavViewController(UIViewController&, bool status) override {
    record(status ? "did+yes" : "did+no");
  }
  CallLog calls;

 private:
  // Each call notes the stack depth it saw.
  void record(const std::string& what) {
    // The depth proves the timing: "will@2" followed by "did@1" means the first call came before
    // the stack shrank and the second one after.
    calls.push_back(what + "@" + std::to_string(nav_->viewControllers().size()));
  }
  UINavigationController* nav_;
};

class BaseModalViewControllerTest : public testing::UITest {
 protected:
  // The name serves both as the prefix in the log and as the title that the dismiss delegate
  // reports.
  std::shared_ptr<Screen> make(const std::string& name) {
    auto screen = std::make_shared<Screen>(name, log);
    screen->setTitle(name);
    return screen;
  }
  // Shared by the screens of a test, so calls on different screens are logged in the order they
  // happened.
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
};

TEST_F(BaseModalViewControllerTest, HooksRunInTheirOrderAcrossAppearancesAndUnloads) {
  auto a = make("A");
  auto nav = std::make_shared<UINavigationController>(a);
  showWindow(nav);
  EXPECT_EQ(take(log), (CallLog{"A.addObservers", "A.kw_viewDidLoad"}));

  auto b = make("B");
  nav->pushViewController(b, false);
  // Throws away what B's appearance logged, so that the next check holds only A's calls.
  take(log);
  a->didReceiveMemoryWarning();  // A's view is off screen: it is let go
  EXPECT_FALSE(a->isViewLoaded());
  EXPECT_EQ(take(log), (CallLog{"A.removeObservers"}));

  nav->popViewControllerAnimated(false);
  EXPECT_EQ(take(log), (CallLog{"A.addObservers", "A.kw_viewWillAppear"}))
      << "a reloaded view registers again, but the first-appearance hook ran already";
  a->autoAddObservers();
  EXPECT_TRUE(take(log).empty()) << "registration is idempotent";
}

TEST_F(BaseModalViewControllerTest, DestroyingAScreenDropsItsRegistrations) {
  // Counts are compared with this starting value, as other parts of the application may have
  // registrations of their own.
  size_t before = NotificationCenter::defaultCenter().observerCount();
  {
    auto screen = make("A");
    NotificationCenter::defaultCenter().addObserver(screen.get(), "SomeName", nullptr,
                                                    [](const Notification&) {});
    // Exactly one more: a screen whose view was never loaded has not registered anything itself.
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), before + 1);
  }
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), before);
}

// Each block sets up its own window and screens and tests one way for the back action to end. The
// blocks don't build on each other.
TEST_F(BaseModalViewControllerTest, BackActionFollowsItsRules) {
  // A dismiss delegate wins whatever the stack holds: it is told, nothing is popped.
  {
    auto a = make("A");
    auto b = make("B");
    auto nav = std::make_shared<UINavigationController>(a);
    showWindow(nav);
    nav->pushViewController(b, false);
    auto closer = std::make_shared<RecordingDismissDelegate>();
    b->setDissDelegate(closer);
    b->backAction(nullptr);
    // Leaves time for a pop to finish, so that the two screens still counted below prove that none
    // was started.
    clock.advance(1);
    EXPECT_EQ(closer->calls, (CallLog{"will:B", "did:B"}));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
  }
  // A pop delegate hears the pop before and after.
  {
    auto a = make("A");
    auto b = make("B");
    auto nav = std::make_shared<UINavigationController>(a);
    showWindow(nav);
    nav->pushViewController(b, false);
    auto popper = std::make_shared<RecordingPopDelegate>(nav.get());
    b->setNavDelegate(popper);
    std::weak_ptr<Screen> weakB = b;
    b->backAction(nullptr);
    // The test gives up its own reference while the pop is still under way. From here only the
    // stack and the transition can keep the screen alive, so the weak pointer shows whether they
    // let go of it.
    b.reset();
    clock.advance(1);
    EXPECT_EQ(popper->calls, (CallLog{"will@2", "did@1"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(weakB.expired()) << "the popped screen is let go after the pop";
  }
  // Two screens in the stack: a plain pop.
  {
    auto a = make("A");
    auto b = make("B");
    auto nav = std::make_shared<UINavigationController>(a);
    showWindow(nav);
    nav->pushViewController(b, false);
    b->backAction(nullptr);
    clock.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
  }
  // Inside a tab bar controller that is pushed on a navigation controller: that one pops.
  {
    auto root = make("Root");
    auto tabs = std::make_shared<UITabBarController>();
    auto a = make("A");
    tabs->setViewControllers({a});
    auto nav = std::make_shared<UINavigationController>(root);
    showWindow(nav);
    nav->pushViewController(tabs, false);
    // The screen sits directly in the tab bar controller, so the action has to reach the
    // navigation controller further out. The stack goes from two to one as the whole tab bar
    // controller leaves.
    a->backAction(nullptr);
    clock.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
  }
  // The only screen of a modally shown navigation controller: the whole of it goes.
  {
    auto presenter = make("P");
    showWindow(presenter);
    auto a = make("A");
    auto nav = std::make_shared<UINavigationController>(a);
    presenter->presentViewController(nav, false);
    // Checked first, so that the null found at the end means a dismissal and not a presentation
    // that never took place.
    ASSERT_EQ(presenter->presentedViewController(), nav);
    // With a single screen in the stack there is nothing to pop, so the presented navigation
    // controller itself is dismissed.
    a->backAction(nullptr);
    clock.advance(1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
  }
}

TEST_F(BaseModalViewControllerTest, ARightSwipeFromTheLeftEdgeGoesBack) {
  struct Row {
    const char* name;
    double startX;
    bool withDelegate;
    bool pops;
    CallLog delegateCalls;
  };
  // The strip includes its last point: a swipe starting at x 100 goes back and one from 101
  // doesn't. Each swipe runs 150 points to the right at a constant height, so only the start
  // decides.
  const std::vector<Row> rows = {
      {"at the edge strip's last point", 100, false, true, {}},
      {"one point further in", 101, false, false, {}},
      // The swipe pops directly: a pop delegate is not told.
      {"with a pop delegate", 20, true, true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto a = make("A");
    auto nav = std::make_shared<UINavigationController>(a);
    auto window = showWindow(nav);
    auto b = make("B");
    nav->pushViewController(b, false);
    ASSERT_TRUE(b->swipGesuter());
    // Made for each row but attached only where the row asks for it. The empty list matters in the
    // last row, where a delegate is attached, the pop happens and it still hears nothing.
    auto delegate = std::make_shared<RecordingPopDelegate>(nav.get());
    if (row.withDelegate) b->setNavDelegate(delegate);

    TouchInjector::swipe({row.startX, 300}, {row.startX + 150, 300});
    TouchInjector::runUntilIdle();
    // Runs the transition to its end before the stack is counted.
    clock.advance(UINavigationController::kTransitionDuration);
    EXPECT_EQ(nav->viewControllers().size(), row.pops ? 1u : 2u);
    EXPECT_EQ(delegate->calls, row.delegateCalls);
  }

  auto alone = make("alone");
  showWindow(alone);
  EXPECT_FALSE(alone->swipGesuter()) << "loaded outside a navigation controller";
  // A recognizer the screen didn't create stands in for any foreign gesture: it may not begin
  // through this screen, yet it may run alongside others.
  auto other = std::make_shared<UISwipeGestureRecognizer>();
  EXPECT_FALSE(alone->gestureRecognizerShouldBegin(*other)) << "only the back swipe";
  EXPECT_TRUE(alone->shouldRecognizeSimultaneouslyWithGestureRecognizer(*other, *other));
}

TEST_F(BaseModalViewControllerTest, PopWithStatusPassesTheStatusAndNeedsANavigationController) {
  auto a = make("A");
  auto b = make("B");
  auto nav = std::make_shared<UINavigationController>(a);
  showWindow(nav);
  nav->pushViewController(b, false);
  auto popper = std::make_shared<RecordingPopDelegate>(nav.get());
  b->setNavDelegate(popper);
  // The first argument is the animation and the second the status to pass on. Without animation
  // both delegate calls have been made by the time this returns, so the clock isn't needed.
  b->popViewControllerAnimated(false, true);
  EXPECT_EQ(popper->calls, (CallLog{"will+yes@2", "did+yes@1"}));

  auto lone = make("L");
  lone->setNavDelegate(popper);
  // The delegate is used again, so its list is emptied; an empty list afterwards then means that
  // no call was made.
  popper->calls.clear();
  lone->popViewControllerAnimated(false, false);
  EXPECT_TRUE(popper->calls.empty()) << "outside a navigation controller nothing happens";
  lone->ZCDismissModalViewControllerAnimated(true);  // no dismiss delegate: nothing
}

TEST_F(BaseModalViewControllerTest, StatusBarMessagesArePostedOnlyForNonEmptyTexts) {
  std::vector<std::string> posted;
  NotificationCenter::defaultCenter().addObserver(
      APP_STATUES_BAR_MESSAGENOTIFICATION, nullptr,
      [&](const Notification& n) { posted.push_back(n.object.stringValue()); });
  auto screen = make("A");
  screen->showStatusBarMessage(Value("登录失败"));
  screen->showStatusBarMessage(Value(""));
  screen->showStatusBarMessage(Value());
  // A number is not turned into text: 42 is dropped just like the empty string and the null value.
  screen->showStatusBarMessage(Value(42));
  // Tips and alerts go out through the same notification as status bar messages, so they land in
  // the same list and in order.
  screen->ShowTipMessage(Value("提示"));
  screen->ShowAlertMessage(Value("警告"));
  EXPECT_EQ(posted, (std::vector<std::string>{"登录失败", "提示", "警告"}));
}

TEST_F(BaseModalViewControllerTest, RotationRulesDependOnTheDevice) {
  struct Case {
    UserInterfaceIdiom idiom;
    bool autorotates;
    UIInterfaceOrientationMask mask;
  };
  for (const Case& c : {Case{UserInterfaceIdiom::Phone, false, UIInterfaceOrientationMaskPortrait},
                        Case{UserInterfaceIdiom::Pad, true, UIInterfaceOrientationMaskAll}}) {
    // Each device gets an application state of its own. It is declared before the device profile
    // and so outlives it when the scope ends.
    AppContext fresh;
    DeviceProfile profile;
    profile.idiom = c.idiom;
    ScopedDeviceProfile device(profile);
    auto screen = make("A");
    EXPECT_EQ(screen->shouldAutorotate(), c.autorotates);
    EXPECT_EQ(screen->supportedInterfaceOrientations(), c.mask);
    if (c.idiom == UserInterfaceIdiom::Phone) {
      EXPECT_EQ(screen->preferredInterfaceOrientationForPresentation(),
                UIInterfaceOrientation::Portrait);
      // On a phone the preferred size follows the screen's own view; on a pad it is the fixed size
      // checked in the other branch.
      EXPECT_EQ(screen->preferredContentSize(), screen->view()->bounds().size);
    } else {
      EXPECT_EQ(screen->preferredContentSize(), (CGSize{320, 660}));
    }
  }
}

// A full-screen modal screen outside a navigation controller gets the status-bar background
// on system 7; a form sheet does not, nor does a screen inside a navigation controller.
TEST_F(BaseModalViewControllerTest, TheStatusBarBackgroundShowsForFullScreenModalScreens) {
  struct Case {
    const char* name;
    UIModalPresentationStyle style;
    bool inNavigation;
    bool shown;
  };
  for (const Case& c : {Case{"full screen", UIModalPresentationStyle::FullScreen, false, true},
                        Case{"form sheet", UIModalPresentationStyle::FormSheet, false, false},
                        Case{"in navigation", UIModalPresentationStyle::FullScreen, true, false}}) {
    SCOPED_TRACE(c.name);
    AppContext fresh;
    DeviceProfile profile;
    profile.systemVersion = "7.0";
    // A pad, because there a form sheet really differs from a full-screen presentation.
    profile.idiom = UserInterfaceIdiom::Pad;
    ScopedDeviceProfile device(profile);
    ScopedManualClock manual;
    auto presenter = make("P");
    auto window = showWindow(presenter);
    auto screen = make("A");
    screen->setModalPresentationStyle(c.style);
    // The object presented is either the screen itself or a navigation controller around it, while
    // the checks below always look at the screen inside.
    UIViewControllerPtr shown = screen;
    if (c.inNavigation) shown = std::make_shared<UINavigationController>(screen);
    presenter->presentViewController(shown, false);
    // Makes sure that the view is loaded, since the checks read what loading sets up.
    screen->view();
    EXPECT_EQ(screen->handledCustomTopView(), c.shown);
    if (c.shown) {
      UIViewPtr background = screen->statusBarBackgroundView();
      ASSERT_TRUE(background);
      EXPECT_FALSE(background->isHidden());
      EXPECT_EQ(background->superview(), screen->view().get());
      EXPECT_EQ(screen->view()->subviews().back(), background) << "brought to the front";
      // As wide as the screen's view and 20 points high, at its very top.
      EXPECT_EQ(background->frame(),
                CGRectMake(0, 0, screen->view()->frame().size.width, 20));
    }
    // These two settings hold in all three cases, with or without the background.
    EXPECT_EQ(screen->edgesForExtendedLayout(), UIRectEdgeNone);
    EXPECT_TRUE(screen->extendedLayoutIncludesOpaqueBars());
  }
}

TEST_F(BaseModalViewControllerTest, StatusBarHidingAndStyleFollowTheScreen) {
  // A class of its own, because the test has to override the style and count the finished updates,
  // which the recorder doesn't offer.
  class Light : public BaseModalViewController {
   public:
    bool lightStatusBar() const override { return true; }
    void updateStatusBarFinished() override { ++finished; }
    int finished = 0;
  };
  auto screen = std::make_shared<Light>();
  showWindow(screen);
  screen->updateStatuesBar(false);
  EXPECT_EQ(UIApplication::sharedApplication()->statusBarStyle(), UIStatusBarStyle::LightContent);
  // Showing the window and the call above may already have counted, so the count starts again from
  // zero here.
  screen->finished = 0;
  screen->setStatusBarHidden(true, true);
  EXPECT_TRUE(UIApplication::sharedApplication()->isStatusBarHidden());
  EXPECT_TRUE(screen->prefersStatusBarHidden());
  EXPECT_EQ(UIApplication::sharedApplication()->lastStatusBarAnimation(), UIStatusBarAnimation::Fade);
  EXPECT_EQ(screen->finished, 0) << "an animated update finishes on the next turn";
  RunLoop::main().runPending();
  EXPECT_EQ(screen->finished, 1);
  // Without animation the update finishes inside the call: the count reaches 2 without another
  // turn of the run loop.
  screen->setStatusBarHidden(false, false);
  EXPECT_EQ(screen->finished, 2);
}

TEST_F(BaseModalViewControllerTest, TabBarHidingResizesTheContent) {
  auto a = make("A");
  auto tabs = std::make_shared<UITabBarController>();
  tabs->setViewControllers({a});
  showWindow(tabs);
  const CGRect bounds = tabs->view()->bounds();
  a->setTabBarHidden(true);
  EXPECT_TRUE(tabs->tabBar()->isHidden());
  // The content may lie before or after the bar among the subviews, so the test takes whichever of
  // the first two isn't the bar.
  UIViewPtr content = tabs->view()->subviews()[0] == tabs->tabBar() ? tabs->view()->subviews()[1]
                                                                    : tabs->view()->subviews()[0];
  EXPECT_EQ(content->frame(), bounds);
  a->setTabBarHidden(false);
  EXPECT_FALSE(tabs->tabBar()->isHidden());
  // With the bar back, the content gives up exactly the bar's height.
  EXPECT_EQ(content->frame().size.height, bounds.size.height - tabs->tabBar()->frame().size.height);
  make("B")->setTabBarHidden(true);  // no tab bar controller: nothing
}

TEST_F(BaseModalViewControllerTest, ResetViewMovesAndGrowsAViewAtOnceOrAnimated) {
  auto screen = make("A");
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 320, 400));
  // The first number moves the top edge and the second changes the height. With 20 and -20 the
  // frame goes from y 0, height 400 to y 20, height 380, so the bottom edge stays at 400.
  screen->resetView(view, 20, -20);
  EXPECT_EQ(view->frame(), CGRectMake(0, 20, 320, 380));
  screen->resetView(view, 20, -20, true);
  // The frame holds its final values as soon as the call returns, even though the animation is
  // still running. The change adds to the previous one: 20 + 20 = 40 and 380 - 20 = 360.
  EXPECT_EQ(view->frame(), CGRectMake(0, 40, 320, 360));
  ASSERT_FALSE(UIView::runningAnimations().empty());
  EXPECT_DOUBLE_EQ(UIView::runningAnimations().back().duration, 0.35);
  // A null view is accepted and nothing is moved; the call only has to return.
  screen->resetView(nullptr, 20, 20, true);
}

}  // namespace
}  // namespace qimu
