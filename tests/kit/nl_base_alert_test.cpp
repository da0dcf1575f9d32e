/*
 * Checks the blocking questions, the action sheets, the alerts that return at once and the tip
 * strip shown over a window. Blocking calls return the index of the tapped button, so a test must
 * script or queue the tap before it makes the call. Each alert shown also leaves a record, from
 * which the tests read the button titles after the alert has closed. Tests of timed views move a
 * manual clock forward and look at the view just before and after its limit.
 */
#include "kit/nl_base_alert.h"

#include <gtest/gtest.h>

#include "kit/auto_alert_view.h"
#include "kit_test_support.h"
#include "platform/ui/ui_alert_controller.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_navigation_controller.h"

namespace qimu {
namespace {

class NLBaseAlertTest : public testing::UITest {
 protected:
  // Declared before scope, which takes it in its initialiser; members are built in this order and
  // destroyed in reverse, so the responder outlives the scope that uses it.
  std::shared_ptr<ScriptedAlertResponder> user = std::make_shared<ScriptedAlertResponder>();
  ScopedAlertResponder scope{user};
};

TEST_F(NLBaseAlertTest, BlockingAlertsAnswerTheTappedButton) {
  // The answer is scripted first because ModeAlertTitle does not return until a button is tapped.
  // Cancel is button 0, confirm is 1 and the other title is 2.
  user->tapTitled("确认");
  EXPECT_EQ(NLBaseAlert::ModeAlertTitle("尚未登录无法发帖。现在就登录？", std::nullopt, "取消", "确认"),
            1);
  user->tapTitled("取消");
  EXPECT_EQ(NLBaseAlert::ModeAlertTitle("问题", std::nullopt, "取消", "确认"), 0);

  user->tapTitled("其他");
  EXPECT_EQ(NLBaseAlert::ModeAlertTitle("问题", "说明", "取消", "确认", "其他"), 2);
  user->tap(0);
  EXPECT_EQ(NLBaseAlert::ModeAlertTitle("问题", "说明", "取消", std::nullopt, "其他"), 0);
  user->tap(0);
  EXPECT_EQ(NLBaseAlert::ModeAlertTitle("问题", "说明", "取消", "确认", std::nullopt), 0);

  const auto shown = UIAlertView::shownAlerts();
  // One record for each of the five calls above, in call order, so shown[3] is the call without a
  // confirm title.
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].buttonTitles, (std::vector<std::string>{"取消", "确认"}));
  EXPECT_EQ(shown[2].buttonTitles, (std::vector<std::string>{"取消", "确认", "其他"}));
  EXPECT_EQ(shown[3].buttonTitles, (std::vector<std::string>{"取消"}))
      << "without a confirm title the other title goes too";
  EXPECT_EQ(shown[4].buttonTitles, (std::vector<std::string>{"取消", "确认"}));
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

// While a question is up the main loop keeps running: a delayed call fires and may even ask a
// second question, whose loop nests inside the first.
TEST_F(NLBaseAlertTest, AQuestionRunsTheMainLoopAndNestsAnother) {
  // Expected course: the outer question starts its loop, which runs the queued closure; that asks
  // the inner question and gets 1, then taps the outer one, which returns 1 after the closure has
  // unwound.
  std::vector<std::string> order;
  RunLoop::main().performAfter(0, nullptr, [&] {
    order.push_back("inner asks");
    // Queued before the inner question is asked, since nothing after that call runs until it is
    // answered. The inner loop is what fires this tap.
    RunLoop::main().performAfter(0, nullptr, [] { UIAlertView::topAlert()->tapButton(1); });
    const long inner = NLBaseAlert::ModeAlertTitle("内层", std::nullopt, "不", "好");
    order.push_back("inner " + std::to_string(inner));
    // With the inner question closed, the outer one is on top again and can be tapped from inside
    // its own loop.
    ASSERT_EQ(UIAlertView::topAlert()->title(), "外层");
    UIAlertView::topAlert()->tapButton(1);
  });
  const long outer = NLBaseAlert::ModeAlertTitle("外层", std::nullopt, "取消", "确认");
  order.push_back("outer " + std::to_string(outer));
  EXPECT_EQ(order, (std::vector<std::string>{"inner asks", "inner 1", "outer 1"}));
}

TEST_F(NLBaseAlertTest, ActionSheetsNumberDestructiveFirstAndCancelLast) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
  // Four buttons give the indexes 0 to 3: destructive 0, the two other titles 1 and 2, cancel 3.
  // Tapping each in turn shows that the returned number is the position in the sheet.
  for (long tapped : {0L, 1L, 2L, 3L}) {
    user->tap(tapped);
    EXPECT_EQ(NLBaseAlert::ActionSheetWithTitle("操作", "取消", "删除", view, "复制", "转发"),
              tapped);
  }
  const ShownAlert sheet = UIAlertView::shownAlerts().back();
  EXPECT_EQ(sheet.kind, "UIActionSheet");
  EXPECT_EQ(sheet.buttonTitles, (std::vector<std::string>{"删除", "复制", "转发", "取消"}));

  user->tap(0);
  // The list stops at the missing second title, so the third is never shown. With no destructive
  // button the first title moves up to index 0 and cancel to 1.
  NLBaseAlert::ActionSheetWithTitle("操作", "取消", std::nullopt, view, "一", std::nullopt, "三");
  EXPECT_EQ(UIAlertView::shownAlerts().back().buttonTitles,
            (std::vector<std::string>{"一", "取消"}))
      << "the other titles end at the first nil";
}

TEST_F(NLBaseAlertTest, ArraySheetsShowEveryTitleInTheKeyWindowByDefault) {
  auto root = std::make_shared<UIViewController>();
  auto window = showWindow(root);
  std::vector<std::string> titles;
  for (int i = 0; i < 11; ++i) titles.push_back("第" + std::to_string(i + 1) + "项");
  // Destructive takes index 0, so the eleven titles run from 1 to 11 and cancel is 12. Tapping 11
  // therefore picks the last title, which a sheet that cut the list short would not have.
  user->tap(11);
  EXPECT_EQ(NLBaseAlert::ActionSheet(UIActionSheetStyle::Default, "选择", "取消", "清空", titles),
            11);
  const ShownAlert sheet = UIAlertView::shownAlerts().back();
  ASSERT_EQ(sheet.buttonTitles.size(), 13u) << "all eleven titles, with destructive and cancel";
  EXPECT_EQ(sheet.buttonTitles.back(), "取消");

  // A missing list counts as an empty one: cancel is then the only button and has index 0.
  user->tap(0);
  NLBaseAlert::ActionSheet(UIActionSheetStyle::Default, std::nullopt, "取消", std::nullopt,
                           nullptr, std::nullopt);
  EXPECT_EQ(UIAlertView::shownAlerts().back().buttonTitles, (std::vector<std::string>{"取消"}));
}

TEST_F(NLBaseAlertTest, SystemAlertsReturnAtOnce) {
  // The alert is left open so that it can be inspected after the call, which shows that
  // SystemAlert does not wait for an answer.
  user->leaveOpen();
  NLBaseAlert::SystemAlert(std::nullopt, "网络错误", nullptr);
  std::shared_ptr<UIAlertView> alert = UIAlertView::topAlert();
  ASSERT_TRUE(alert);
  // A missing title becomes an empty string, not an alert without a title value.
  EXPECT_EQ(alert->title(), "");
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"确认"}));
  EXPECT_FALSE(alert->delegate());
  // Closed by hand so that this alert is not still up when the second half of the test presents
  // its own.
  alert->tapButton(0);

  // With the key window's root and alert controllers, presented by the root's last child.
  auto root = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
  showWindow(root);
  user->leaveOpen();
  NLBaseAlert::SystemAlert("已保存");
  auto presented = std::dynamic_pointer_cast<UIAlertController>(root->presentedViewController());
  ASSERT_TRUE(presented);
  EXPECT_EQ(presented->message(), "已保存");
  ASSERT_EQ(presented->actions().size(), 1u);
  EXPECT_EQ(presented->actions()[0]->title(), "确认");
  EXPECT_EQ(presented->actions()[0]->style(), UIAlertActionStyle::Cancel);
}

TEST_F(NLBaseAlertTest, TheTimedAlertClosesItselfAfterThreeQuarters) {
  user->leaveOpen();
  // This alert has no buttons, so only its timer can close it. It is still visible at 0.7 seconds
  // and gone at 0.8, which brackets the limit.
  NLBaseAlert::SystemAsyTimerAlert("已复制");
  std::shared_ptr<UIAlertView> alert = UIAlertView::topAlert();
  ASSERT_TRUE(alert);
  auto timed = std::dynamic_pointer_cast<AutoAlertView>(alert);
  ASSERT_TRUE(timed);
  EXPECT_TRUE(alert->buttonTitles().empty());
  clock.advance(0.7);
  EXPECT_TRUE(alert->isVisible());
  clock.advance(0.1);
  EXPECT_FALSE(alert->isVisible());
  EXPECT_FALSE(timed->mTimer()) << "its removal stops the timer";
}

class TipStripTest : public NLBaseAlertTest {
 protected:
  // Tips need a window to appear in, so each test of this fixture starts with one. The test of the
  // case without a window uses the base fixture instead.
  void SetUp() override {
    root = std::make_shared<UIViewController>();
    window = showWindow(root);
  }
  // The label is the tip's first subview. The result is null when there is no tip, so callers read
  // its text only after showing one.
  std::shared_ptr<UILabel> tipLabel() {
    auto tip = NLBaseAlert::currentTip();
    return tip ? std::dynamic_pointer_cast<UILabel>(tip->subviews().front()) : nullptr;
  }
  std::shared_ptr<UIViewController> root;
  std::shared_ptr<UIWindow> window;
};

TEST_F(TipStripTest, OneTipAtATimeForAtLeastTwoSeconds) {
  NLBaseAlert::ShowTipMessage("第一条");
  // Holding the pointer keeps the first tip alive after its removal, so the later comparisons
  // cannot be fooled by a new view at the same address.
  auto first = NLBaseAlert::currentTip();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->superview(), root->view().get()) << "the first subview of the first window";
  EXPECT_EQ(tipLabel()->text(), "第一条");
  const double width = root->view()->bounds().size.width;
  // In a view 375 points wide, for example, the left edge is (375 - 320) / 2 = 27.5.
  EXPECT_EQ(first->frame(), CGRectMake((width - 320) / 2, 20, 320, 40))
      << "centred, resting just below the status bar";

  clock.advance(1);
  NLBaseAlert::ShowTipMessage("第二条");
  EXPECT_EQ(NLBaseAlert::currentTip(), first) << "a tip while one shows is dropped";
  // Two seconds have now passed since the first tip appeared. The dropped message at one second
  // neither extended its stay nor queued up behind it.
  clock.advance(1);
  EXPECT_FALSE(first->superview());
  clock.advance(0.5);
  NLBaseAlert::ShowTipMessage("第三条");
  EXPECT_NE(NLBaseAlert::currentTip(), first);
  EXPECT_EQ(tipLabel()->text(), "第三条");
}

TEST_F(TipStripTest, TheDelayIsAtLeastTwoSeconds) {
  // Each pair is the delay asked for and the time the tip stays: 0.5 is raised to 2, while 5 is
  // kept. Each round must end with the tip gone, or the next message would be dropped.
  for (auto [delay, stays] : {std::pair{0.5, 2.0}, std::pair{5.0, 5.0}}) {
    NLBaseAlert::ShowTipMessage("提示", delay);
    auto tip = NLBaseAlert::currentTip();
    clock.advance(stays - 0.01);
    EXPECT_TRUE(tip->superview()) << delay;
    clock.advance(0.01);
    EXPECT_FALSE(tip->superview()) << delay;
  }
}

TEST_F(TipStripTest, WithTheStatusBarHiddenTheTipRestsAtTheTop) {
  UIApplication::sharedApplication()->setStatusBarHidden(true);
  NLBaseAlert::ShowTipMessage("提示");
  // The strip moves up by the 20 points it otherwise leaves for the status bar.
  EXPECT_EQ(NLBaseAlert::currentTip()->frame().origin.y, 0);
}

TEST_F(NLBaseAlertTest, TipsNeedAWindowAndUseAnEmptyWindowItself) {
  // Without a window the call does nothing, and it leaves no state behind that would block the
  // next tip. A window without a root controller has no subview to hold the strip, so the strip
  // goes into the window itself.
  NLBaseAlert::ShowTipMessage("没有窗口");
  EXPECT_FALSE(NLBaseAlert::currentTip());
  auto window = std::make_shared<UIWindow>();
  window->makeKeyAndVisible();
  NLBaseAlert::ShowTipMessage("空窗口");
  ASSERT_TRUE(NLBaseAlert::currentTip());
  EXPECT_EQ(NLBaseAlert::currentTip()->superview(), window.get());
}

}  // namespace
}  // namespace qimu
