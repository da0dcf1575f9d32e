/*
 * Drives windows, containers, presentations, rotation and memory warnings, and compares the
 * life-cycle calls they cause with an exact expected sequence. The recording controllers of a test
 * write to one shared log, which is emptied each time it is read, so each check sees what happened
 * since the last one. A trailing "+" in an entry marks an animated call. Animated transitions stop
 * half way until the manual clock passes their duration, which separates the "will" calls from the
 * "did" calls. Beside the log, the tests check the state left behind: view parents, frames, stacks
 * and what has been freed.
 */
#include "platform/ui/ui_view_controller.h"

#include <gtest/gtest.h>

#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_alert_controller.h"
#include "platform/ui/ui_action_sheet.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::RecordingController;
using testing::UITest;
using Log = std::vector<std::string>;

// Controllers from make share one log, so calls to different controllers are kept in the order in
// which they happened relative to each other.
class ViewControllerTest : public UITest {
 protected:
  std::shared_ptr<RecordingController> make(const std::string& name) {
    return std::make_shared<RecordingController>(name, log);
  }
  // The calls made since the last take.
  Log take() {
    // The log is copied and then cleared in place. Pointing the fixture at a new vector would
    // leave the existing controllers writing to the old one.
    Log out = *log;
    log->clear();
    return out;
  }
  std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(ViewControllerTest, ShowingAWindowLoadsAndShowsItsRoot) {
  auto a = make("A");
  auto window = showWindow(a);
  EXPECT_EQ(take(), (Log{"A.loadView", "A.viewDidLoad", "A.willAppear", "A.didAppear"}));
  // Showing the window puts the root's view straight into it at full size, and the window follows
  // the controller in the responder chain.
  EXPECT_EQ(a->view()->superview(), window.get());
  EXPECT_EQ(a->view()->frame(), window->bounds());
  EXPECT_EQ(a->nextResponder(), window.get());
  // Hiding the window counts as the root disappearing, but its view stays loaded. Showing it again
  // therefore brings the appearance pair without loadView or viewDidLoad.
  window->setHidden(true);
  EXPECT_EQ(take(), (Log{"A.willDisappear", "A.didDisappear"}));
  window->setHidden(false);
  EXPECT_EQ(take(), (Log{"A.willAppear", "A.didAppear"})) << "loaded once";
  a->beginAppearanceTransition(true, false);
  EXPECT_TRUE(take().empty()) << "a shown controller does not appear twice";
}

TEST_F(ViewControllerTest, PushAndPopFollowThePlatformOrder) {
  auto a = make("A");
  auto nav = std::make_shared<UINavigationController>(a);
  showWindow(nav);
  // The calls from showing the root are dropped, so the next check starts with the push.
  take();

  auto b = make("B");
  b->setTitle(std::string("第二页"));
  // The push itself goes as far as the "will" calls: B gets its parent and its view before A is
  // told that it is leaving. The "did" calls wait for the transition to end, with didMoveToParent
  // last.
  nav->pushViewController(b, true);
  EXPECT_EQ(take(), (Log{"B.willMoveToParent", "B.loadView", "B.viewDidLoad", "A.willDisappear+",
                         "B.willAppear+"}));
  EXPECT_EQ(nav->topViewController(), b);
  EXPECT_EQ(b->navigationController(), nav.get());
  EXPECT_EQ(nav->navigationBar()->topItem()->title(), "第二页");
  clock.advance(UINavigationController::kTransitionDuration);
  EXPECT_EQ(take(), (Log{"A.didDisappear+", "B.didAppear+", "B.didMoveToParent"}));
  EXPECT_EQ(a->viewIfLoaded()->window(), nullptr) << "the covered view leaves the window";

  // Popping mirrors the push: the stack shrinks inside the call, while B keeps its place on screen
  // until the duration has passed and is told last that it has no parent.
  auto popped = nav->popViewControllerAnimated(true);
  EXPECT_EQ(popped, b);
  EXPECT_EQ(nav->viewControllers().size(), 1u) << "the stack changes at once";
  EXPECT_EQ(take(), (Log{"B.willMoveToNil", "B.willDisappear+", "A.willAppear+"}));
  clock.advance(UINavigationController::kTransitionDuration);
  EXPECT_EQ(take(), (Log{"B.didDisappear+", "A.didAppear+", "B.didMoveToNil"}));
  EXPECT_EQ(b->navigationController(), nullptr);
  EXPECT_EQ(nav->navigationBar()->items().size(), 1u);
  EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr) << "the root stays";
}

TEST_F(ViewControllerTest, TheNavigationBarSettlesAfterShowingItsItemsViews) {
  auto a = make("A");
  auto nav = std::make_shared<UINavigationController>(a);
  auto left = std::make_shared<UIView>(CGRectMake(0, 0, 40, 30));
  auto right = std::make_shared<UIView>(CGRectMake(0, 0, 50, 30));
  auto title = std::make_shared<UIView>(CGRectMake(0, 0, 100, 30));
  a->navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(left));
  a->navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(right));
  a->navigationItem()->setTitleView(title);
  showWindow(nav);
  // A bar that took its views out and put them back on every pass asked for another pass
  // each time, and the main loop never went idle.
  EXPECT_LT(RunLoop::main().runPending(), 10u);
  // A settled bar wants no further layout and still has all three item views in it, so it did not
  // become idle by dropping them.
  auto bar = nav->navigationBar();
  EXPECT_FALSE(bar->needsLayout());
  for (const auto& view : {left, right, title}) EXPECT_EQ(view->superview(), bar.get());
  EXPECT_EQ(left->frame().origin.x, 8);  // the bar's edge margin
  // The title view is centred on the whole bar and not between the buttons, although these are 40
  // and 50 points wide.
  EXPECT_EQ(title->frame().origin.x, (bar->bounds().size.width - 100) / 2);

  // The next screen's item shows its own title view and none of the first screen's views.
  auto b = make("B");
  auto otherTitle = std::make_shared<UIView>(CGRectMake(0, 0, 80, 30));
  b->navigationItem()->setTitleView(otherTitle);
  // Without animation the bar changes over within the push. B's item has no buttons, so both of
  // A's have to leave along with A's title view.
  nav->pushViewController(b, false);
  EXPECT_LT(RunLoop::main().runPending(), 10u);
  EXPECT_FALSE(bar->needsLayout());
  EXPECT_EQ(otherTitle->superview(), bar.get());
  for (const auto& view : {left, right, title}) EXPECT_EQ(view->superview(), nullptr);
}

TEST_F(ViewControllerTest, ANewTransitionFinishesTheRunningOne) {
  auto a = make("A");
  auto nav = std::make_shared<UINavigationController>(a);
  showWindow(nav);
  auto b = make("B"), c = make("C");
  // This transition is left running on purpose: the clock is not advanced before the next push.
  nav->pushViewController(b, true);
  take();
  // The waiting "did" calls of the first push come first and keep their "+", then C's whole push
  // follows without it. Finishing the old transition first keeps each controller's "will" and
  // "did" calls paired.
  nav->pushViewController(c, false);
  EXPECT_EQ(take(), (Log{"A.didDisappear+", "B.didAppear+", "B.didMoveToParent",
                         "C.willMoveToParent", "C.loadView", "C.viewDidLoad", "B.willDisappear",
                         "C.willAppear", "B.didDisappear", "C.didAppear", "C.didMoveToParent"}));

  // The popped controllers are returned from the bottom up, B before C. Both lose their parent,
  // but just C gets disappearance calls, since B was already covered.
  auto popped = nav->popToRootViewControllerAnimated(false);
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(popped[0], b);
  EXPECT_EQ(take(), (Log{"B.willMoveToNil", "C.willMoveToNil", "C.willDisappear", "A.willAppear",
                         "C.didDisappear", "A.didAppear", "B.didMoveToNil", "C.didMoveToNil"}));

  // The captured log shows that the refusal is reported: one line is written and the stack still
  // holds just the root.
  LogCapture capture;
  nav->pushViewController(a, false);  // already in the stack
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(ViewControllerTest, PresentAndDismissCoverAndUncoverThePresenter) {
  auto a = make("A");
  auto nav = std::make_shared<UINavigationController>(a);
  auto window = showWindow(nav);
  take();
  auto m = make("M");
  bool presented = false;
  // A asks, but the navigation controller that contains it does the presenting. A still gets the
  // disappearance calls, because its view goes away with its container's.
  a->presentViewController(m, true, [&] { log->push_back("presented"); presented = true; });
  EXPECT_EQ(take(), (Log{"M.loadView", "M.viewDidLoad", "A.willDisappear+", "M.willAppear+"}));
  EXPECT_EQ(m->presentingViewController(), nav.get()) << "the root of the containers presents";
  // The presentation is held by the container, and a child asked for it gets the same answer.
  EXPECT_EQ(a->presentedViewController(), m);
  EXPECT_TRUE(m->isBeingPresented());
  // Passing the duration ends the presentation. The completion runs after both "did" calls, so it
  // may rely on M having appeared.
  clock.advance(UIViewController::kPresentationDuration);
  EXPECT_TRUE(presented);
  EXPECT_EQ(take(), (Log{"A.didDisappear+", "M.didAppear+", "presented"}));
  EXPECT_EQ(window->subviews().back(), m->view());
  // A full-screen presentation takes the presenter's view out of the window once it is covered.
  EXPECT_EQ(nav->view()->window(), nullptr);

  // While M is up, a second presentation is refused with one log line; the take afterwards drops
  // anything recorded by the attempt.
  LogCapture capture;
  a->presentViewController(make("N"), false);
  EXPECT_EQ(capture.lines().size(), 1u) << "one presentation at a time";
  take();

  // The presented controller can dismiss itself. The presenter's view is back in the window as
  // soon as the dismissal starts, so that it can be seen during the animation, while M's view
  // stays until the end.
  m->dismissViewControllerAnimated(true, [&] { log->push_back("dismissed"); });
  EXPECT_EQ(take(), (Log{"M.willDisappear+", "A.willAppear+"}));
  EXPECT_EQ(nav->view()->window(), window.get());
  clock.advance(UIViewController::kPresentationDuration);
  EXPECT_EQ(take(), (Log{"M.didDisappear+", "A.didAppear+", "dismissed"}));
  EXPECT_EQ(m->presentingViewController(), nullptr);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(m->viewIfLoaded()->window(), nullptr);
}

TEST_F(ViewControllerTest, SheetsCoverNothingOnATabletAndEverythingOnAPhone) {
  auto a = make("A");
  auto window = showWindow(a);
  take();
  {
    auto sheet = make("S");
    // On the phone the form sheet style is not honoured: the sheet fills the window, so A is
    // covered and gets its disappearance calls.
    sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
    a->presentViewController(sheet, false);
    EXPECT_EQ(take(), (Log{"S.loadView", "S.viewDidLoad", "A.willDisappear", "S.willAppear",
                           "A.didDisappear", "S.didAppear"}));
    EXPECT_EQ(sheet->viewIfLoaded()->frame(), window->bounds());
    a->dismissViewControllerAnimated(false);
    take();
  }
  // The same style is now tried on a tablet whose screen measures 768 by 1024 points.
  DeviceProfile pad;
  pad.idiom = UserInterfaceIdiom::Pad;
  pad.currentModePixelSize = CGSize{1536, 2048};
  UIDevice::setCurrent(pad);
  // The window was made for the phone's screen and has to be resized by hand, since the sheet is
  // centred in it.
  window->setFrame(UIScreen::mainScreen()->bounds());
  auto sheet = make("S");
  sheet->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
  a->presentViewController(sheet, false);
  EXPECT_EQ(take(), (Log{"S.loadView", "S.viewDidLoad", "S.willAppear", "S.didAppear"}));
  // The 540 by 620 sheet is centred: (768 - 540) / 2 = 114 and (1024 - 620) / 2 = 202. A stays
  // visible around it and so gets no calls.
  EXPECT_EQ(sheet->viewIfLoaded()->frame(), CGRectMake(114, 202, 540, 620));
  EXPECT_EQ(a->viewIfLoaded()->window(), window.get());
}

TEST_F(ViewControllerTest, TabSwitchesAndTheDelegateDecideOnTaps) {
  auto a = make("A"), b = make("B");
  auto tabs = std::make_shared<UITabBarController>();
  // Both controllers get their parent at once, but just the selected one loads its view. B's view
  // is loaded when its tab is first chosen.
  tabs->setViewControllers({a, b});
  showWindow(tabs);
  EXPECT_EQ(take(), (Log{"A.willMoveToParent", "A.didMoveToParent", "B.willMoveToParent",
                         "B.didMoveToParent", "A.loadView", "A.viewDidLoad", "A.willAppear",
                         "A.didAppear"}));
  tabs->setSelectedIndex(1);
  EXPECT_EQ(take(), (Log{"B.loadView", "B.viewDidLoad", "A.willDisappear", "B.willAppear",
                         "A.didDisappear", "B.didAppear"}));
  EXPECT_EQ(tabs->tabBar()->selectedItem(), b->tabBarItem());
  // There are two tabs, so index 7 is out of range; it is ignored and the selection stays at 1.
  tabs->setSelectedIndex(7);
  EXPECT_EQ(tabs->selectedIndex(), 1);

  // The delegate gives a settable answer and notes each question and each report, so a refused tap
  // can be told from an accepted one.
  struct Delegate : UITabBarControllerDelegate {
    bool allow = false;
    std::vector<std::string> told;
    bool shouldSelectViewController(UITabBarController&, UIViewController&) override {
      told.push_back("should");
      return allow;
    }
    void didSelectViewController(UITabBarController&, UIViewController&) override {
      told.push_back("did");
    }
  };
  auto delegate = std::make_shared<Delegate>();
  tabs->setDelegate(delegate);
  // The tap counts as delivered, hence true, even though the delegate turns it down. The bar's
  // highlighted item must then stay with B, or it would disagree with the selected controller.
  EXPECT_TRUE(tabs->tabBar()->tapItemAtIndex(0));
  EXPECT_EQ(tabs->selectedIndex(), 1) << "the delegate refused";
  EXPECT_EQ(tabs->tabBar()->selectedItem(), b->tabBarItem());
  delegate->allow = true;
  tabs->tabBar()->tapItemAtIndex(0);
  EXPECT_EQ(tabs->selectedIndex(), 0);
  // The refused tap left one "should"; the accepted one added "should" and "did".
  EXPECT_EQ(delegate->told, (std::vector<std::string>{"should", "should", "did"}));
  take();
  tabs->setSelectedIndex(1);
  EXPECT_TRUE(delegate->told.size() == 3) << "selection in code tells the delegate nothing";

  // The badge is set on the controller's item after the bar was built and still shows there, so
  // later changes to the item reach the bar.
  b->tabBarItem()->setBadgeValue(std::string("3"));
  EXPECT_EQ(tabs->tabBar()->items()[1]->badgeValue(), "3");
}

TEST_F(ViewControllerTest, HidesBottomBarWhenPushedHidesTheTabBar) {
  auto a = make("A");
  auto nav = std::make_shared<UINavigationController>(a);
  auto tabs = std::make_shared<UITabBarController>();
  tabs->setViewControllers({nav});
  showWindow(tabs);
  auto detail = make("D");
  // The flag sits on the pushed controller and not on the tab controller. The bar hides while D is
  // on top and returns once the pop uncovers A, which does not ask for it.
  detail->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(detail, false);
  EXPECT_TRUE(tabs->tabBar()->isHidden());
  nav->popViewControllerAnimated(false);
  EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(ViewControllerTest, RotationCallsComeInPlatformOrderFromOneCall) {
  auto a = make("A");
  auto nav = std::make_shared<UINavigationController>(a);
  auto window = showWindow(nav);
  take();
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name : {UIDeviceOrientationDidChangeNotification,
                           UIApplicationWillChangeStatusBarOrientationNotification,
                           UIApplicationDidChangeStatusBarOrientationNotification}) {
    // The notifications go into the same log as the controller calls, so that their relative order
    // can be checked. The block captures the fixture, which is also the observer key used to
    // remove it further down.
    center.addObserver(this, name, nullptr,
                       [this](const Notification& n) { log->push_back("note " + n.name); });
  }
  auto app = UIApplication::sharedApplication();
  // Device and interface landscape are named from opposite sides: the device turned left gives the
  // interface LandscapeRight, logged as 3, coming from Portrait, logged as 1.
  EXPECT_TRUE(app->rotateToDeviceOrientation(UIDeviceOrientation::LandscapeLeft));
  EXPECT_EQ(take(), (Log{"note UIDeviceOrientationDidChangeNotification",
                         "note UIApplicationWillChangeStatusBarOrientationNotification",
                         "A.willTransitionTo667x375", "A.willRotate3", "A.willAnimateRotation3",
                         "A.didRotateFrom1",
                         "note UIApplicationDidChangeStatusBarOrientationNotification"}));
  EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientation::LandscapeRight);
  EXPECT_EQ(window->frame(), CGRectMake(0, 0, 667, 375));
  // The bar takes the new width of 667 and still starts below the 20-point status bar, while A's
  // view covers the full window behind it.
  EXPECT_EQ(nav->navigationBar()->frame(), CGRectMake(0, 20, 667, 44));
  EXPECT_EQ(a->view()->frame(), CGRectMake(0, 0, 667, 375));

  // Upside down is not for phones; face up turns nothing; the controller may refuse.
  EXPECT_FALSE(app->rotateToDeviceOrientation(UIDeviceOrientation::PortraitUpsideDown));
  EXPECT_FALSE(app->rotateToDeviceOrientation(UIDeviceOrientation::FaceUp));
  // The device's orientation is recorded even when the interface does not follow it.
  EXPECT_EQ(UIDevice::orientation(), UIDeviceOrientation::FaceUp);
  center.removeObserver(this);
  take();
  auto fixed = make("F");
  // F allows landscape alone, and the interface is already in landscape. The turn to portrait is
  // refused before any controller hears of it, so the log stays empty.
  fixed->mask = UIInterfaceOrientationMaskLandscape;
  window->setRootViewController(fixed);
  take();
  EXPECT_FALSE(app->rotateToDeviceOrientation(UIDeviceOrientation::Portrait));
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientation::LandscapeRight);
}

TEST_F(ViewControllerTest, MemoryWarningUnloadsViewsOffScreenOnly) {
  auto a = make("A");
  auto nav = std::make_shared<UINavigationController>(a);
  showWindow(nav);
  auto b = make("B");
  // Pushing without animation leaves A covered and settled at once, so its view is off screen when
  // the warning arrives.
  nav->pushViewController(b, false);
  take();
  UIApplication::sharedApplication()->receiveMemoryWarning();
  const Log calls = take();
  // The calls are searched for single entries, because the warning itself is logged too and the
  // exact sequence is not the point here.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "A.viewDidUnload"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "B.viewWillUnload"), calls.end());
  EXPECT_FALSE(a->isViewLoaded());
  EXPECT_TRUE(b->isViewLoaded());
  // A's view has to be loaded again before the pop can show it, so the load calls come ahead of
  // the appearance calls.
  nav->popViewControllerAnimated(false);
  EXPECT_EQ(take(), (Log{"B.willMoveToNil", "A.loadView", "A.viewDidLoad", "B.willDisappear",
                         "A.willAppear", "B.didDisappear", "A.didAppear", "B.didMoveToNil"}));
}

TEST_F(ViewControllerTest, EachContextKnowsItsOwnLivingControllers) {
  // This controller and `early` belong to the fixture's context, and `inner` to the one opened in
  // the block below.
  const auto outer = make("outer");
  auto early = make("early");
  // Declared outside the block so that it outlives the context it was made in.
  std::shared_ptr<RecordingController> inner;
  {
    AppContext context;
    inner = make("inner");
    EXPECT_EQ(UIViewController::livingControllers(), std::vector<UIViewControllerPtr>{inner});
    early.reset();  // goes while another context is current: it leaves its own context's list
  }
  // The inner context ended before its controller; the controller still goes cleanly.
  inner.reset();
  // `early` must be missing here although it was released while the inner context was current;
  // just `outer` is left.
  EXPECT_EQ(UIViewController::livingControllers(), std::vector<UIViewControllerPtr>{outer});
}

TEST_F(ViewControllerTest, AContextEndingWithAnAlertAndASheetOnScreenFreesThem) {
  // Weak pointers watch the two objects without keeping them alive after the block.
  std::weak_ptr<UIAlertController> alert;
  std::weak_ptr<UIActionSheet> sheet;
  {
    // Declared first, the context is destroyed last, after the local strong pointers. Whatever
    // still holds the alert and the sheet then, such as their being on screen, has to let go as
    // the context ends.
    AppContext context;
    auto window = showWindow(make("A"));
    auto shownAlert = UIAlertController::alertControllerWithTitle("提示", "发帖成功!",
                                                                UIAlertControllerStyle::Alert);
    shownAlert->addAction(UIAlertAction::actionWithTitle("确认", UIAlertActionStyle::Cancel));
    window->rootViewController()->presentViewController(shownAlert, false);
    auto shownSheet = UIActionSheet::create("草稿", {}, "取消", "删除草稿", {"存储草稿"});
    shownSheet->showInView(window);
    // Both must really be on screen, otherwise their being freed would prove nothing.
    ASSERT_TRUE(shownAlert->presentation() && shownSheet->isVisible());
    alert = shownAlert;
    sheet = shownSheet;
  }
  EXPECT_TRUE(alert.expired());
  EXPECT_TRUE(sheet.expired());
}

TEST_F(ViewControllerTest, StatusBarFollowsTheGoverningControllerWhenAsked) {
  auto a = make("A");
  auto nav = std::make_shared<UINavigationController>(a);
  showWindow(nav);
  auto app = UIApplication::sharedApplication();
  a->statusBarStyle = UIStatusBarStyle::LightContent;
  a->statusBarHidden = true;
  // Setting the two fields has no effect by itself; the application asks the controllers again on
  // this call.
  a->setNeedsStatusBarAppearanceUpdate();
  EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyle::Default) << "the navigation bar decides the style";
  EXPECT_TRUE(app->isStatusBarHidden()) << "the top controller decides hiding";
  EXPECT_EQ(nav->navigationBar()->frame().origin.y, 0) << "the bar moves up";
  // With the bar hidden the style is no longer the bar's to decide, so the next update takes
  // LightContent from A.
  nav->setNavigationBarHidden(true);
  a->setNeedsStatusBarAppearanceUpdate();
  EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyle::LightContent);
  app->setStatusBarStyle(UIStatusBarStyle::BlackOpaque, true);  // the last write holds
  EXPECT_EQ(app->statusBarStyle(), UIStatusBarStyle::BlackOpaque);
  EXPECT_EQ(app->lastStatusBarAnimation(), UIStatusBarAnimation::Fade);
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

TEST_F(ViewControllerTest, AnAlertControllerIsAnsweredByTheResponderThenDismissedThenHandled) {
  // The scripted user answers the alert in place of a person by tapping the button with the given
  // title; the scope puts it in charge for this test.
  auto user = std::make_shared<ScriptedAlertResponder>();
  ScopedAlertResponder scope{user};
  user->tapTitled("确认");
  auto a = make("A");
  auto window = showWindow(a);
  take();
  auto alert = UIAlertController::alertControllerWithTitle("提示", "已保存",
                                                           UIAlertControllerStyle::Alert);
  std::vector<std::string> handled;
  alert->addAction(UIAlertAction::actionWithTitle("确认", UIAlertActionStyle::Cancel,
                                                  [&](UIAlertAction& action) {
                                                    handled.push_back(action.title());
                                                    // The controller is gone by now.
                                                    EXPECT_EQ(a->presentedViewController(), nullptr);
                                                  }));
  // The alert is visible as soon as it is presented, but the scripted answer is not given inside
  // this call.
  a->presentViewController(alert, false);
  ASSERT_TRUE(alert->presentation() && alert->presentation()->isVisible());
  clock.advance(UIViewController::kPresentationDuration);
  EXPECT_EQ(a->view()->window(), window.get()) << "the screen stays in view behind its alert";
  // The answer is given on this turn: the alert leaves the screen, but the action's handler has
  // not run yet.
  RunLoop::main().runPending();
  EXPECT_EQ(alert->presentation(), nullptr) << "off screen";
  EXPECT_TRUE(handled.empty()) << "the handler waits for the dismissal";
  // The dismissal takes its full duration, and the handler runs after it. A handler can therefore
  // present something else without meeting the alert still in place.
  clock.advance(UIViewController::kPresentationDuration);
  EXPECT_EQ(handled, (std::vector<std::string>{"确认"}));
  // The record of shown alerts outlasts the alert itself, so its texts can be checked after the
  // dismissal.
  ASSERT_EQ(UIAlertView::shownAlerts().size(), 1u);
  const ShownAlert shown = UIAlertView::shownAlerts()[0];
  EXPECT_EQ(shown.kind, "UIAlertController");
  EXPECT_EQ(shown.title, "提示");
  EXPECT_EQ(shown.message, "已保存");
  // The single action has the cancel style, so the cancel button's index is 0.
  EXPECT_EQ(shown.cancelButtonIndex, 0);
  EXPECT_EQ(user->askedTitles(), (std::vector<std::string>{"提示"}));
}

}  // namespace
}  // namespace qimu
