/*
 * Checks how alerts and action sheets are shown, answered, dismissed and recorded, with a scripted
 * user in place of a person. A test queues taps on the responder, shows the alert and then runs
 * the main loop, because the answer comes from the loop and not from inside show(). Delegates
 * write down the calls they hear, and the tests compare those notes with what was expected. Alerts
 * and sheets share the fixture, the responder and one record of what was shown, so a test that
 * counts shown alerts counts sheets too.
 */
#include "platform/ui/ui_alert_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/app_context.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_action_sheet.h"
#include "platform/ui/ui_view.h"

namespace qimu {
namespace {

// Records every tap it hears; optionally stops the main loop, as a blocking question does.
struct RecordingDelegate : UIAlertViewDelegate {
  std::vector<long> taps;
  bool stopsLoop = false;
  bool wasVisibleDuringTap = false;
  void alertView(UIAlertView& alert, long buttonIndex) override {
    taps.push_back(buttonIndex);
    // Has to be read during the call, as the alert closes right after it.
    wasVisibleDuringTap = alert.isVisible();
    if (stopsLoop) RunLoop::main().stop();
  }
};

class AlertViewTest : public ::testing::Test {
 protected:
  // Queued calls may refer to locals of a test that is over, so the loop is emptied before and
  // after each test.
  void SetUp() override { RunLoop::main().discardAll(); }
  void TearDown() override { RunLoop::main().discardAll(); }

  std::shared_ptr<ScriptedAlertResponder> user = std::make_shared<ScriptedAlertResponder>();
  // Declared after `user`, which it is built from; members are initialised in the order they are
  // declared.
  ScopedAlertResponder scope{user};
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

  // The cancel button has index 0 and "确认" index 1, which is what tap(0) and tap(1) mean in the
  // tests below.
  std::shared_ptr<UIAlertView> question() {
    return UIAlertView::create("尚未登录无法发帖。现在就登录？", std::nullopt, delegate, "取消",
                             {"确认"});
  }

  // Runs the main loop nested until the delegate stops it (or a real-time watchdog does);
  // answers the tapped index, -1 without a tap.
  long runBlocking(const std::shared_ptr<UIAlertView>& alert) {
    delegate->stopsLoop = true;
    // Taps from earlier questions stay in the list, so only growth beyond this count is an answer
    // to this one.
    const size_t before = delegate->taps.size();
    bool watchdogFired = false;
    // Keeps a lost answer from hanging the test program. The call refers to a local variable, so
    // it must be cancelled under the same key, `this`, before the function returns.
    RunLoop::main().performAfter(5.0, this, [&watchdogFired] {
      watchdogFired = true;
      RunLoop::main().stop();
    });
    alert->show();
    RunLoop::main().run();
    RunLoop::main().cancelPerforms(this);
    EXPECT_FALSE(watchdogFired) << "the alert was never answered";
    return delegate->taps.size() > before ? delegate->taps.back() : -1;
  }
};

TEST_F(AlertViewTest, ButtonsAreNumberedCancelFirstThenTheOthers) {
  // With a cancel title and two others the indexes are 0, 1 and 2. Without a cancel title the
  // others start at 0 and the cancel index is -1.
  struct Case {
    std::optional<std::string> cancel;
    std::vector<std::string> others;
    std::vector<std::string> expected;
    long cancelIndex;
  } cases[] = {
      {"取消", {"确认", "其他"}, {"取消", "确认", "其他"}, 0},
      {std::nullopt, {"确认"}, {"确认"}, -1},
      {"确认", {}, {"确认"}, 0},
      {std::nullopt, {}, {}, -1},
  };
  for (const auto& c : cases) {
    auto alert = UIAlertView::create("t", "m", {}, c.cancel, c.others);
    EXPECT_EQ(alert->buttonTitles(), c.expected);
    EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex);
    // A button added later goes to the end, so its index is the old count: 3 in the first case, 0
    // in the last.
    EXPECT_EQ(alert->addButtonWithTitle("added"), static_cast<long>(c.expected.size()));
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->numberOfButtons() - 1), "added");
    // One below the first index and one past the last both give no title.
    EXPECT_FALSE(alert->buttonTitleAtIndex(-1).has_value());
    EXPECT_FALSE(alert->buttonTitleAtIndex(alert->numberOfButtons()).has_value());
  }
}

TEST_F(AlertViewTest, TheScriptAnswersEachAlertInTurn) {
  enum Step { TapIndex, TapTitle, Open, Nothing };
  struct Case {
    std::string name;
    Step step;
    long index;
    std::string title;
    std::vector<long> expectedTaps;
    bool stillVisible;
    std::string logFragment;
  } cases[] = {
      {"tap by index", TapIndex, 1, "", {1}, false, ""},
      {"tap by title", TapTitle, 0, "取消", {0}, false, ""},
      {"left open", Open, 0, "", {}, true, ""},
      {"empty script leaves the alert up", Nothing, 0, "", {}, true, ""},
      {"no such index", TapIndex, 2, "", {}, true, "has no button 2"},
      {"no such title", TapTitle, 0, "评分", {}, true, "has no button \"评分\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppContext fresh;  // no alert up and an empty record
    // A responder for each case, so that its pending steps and asked titles belong to this case
    // alone.
    auto responder = std::make_shared<ScriptedAlertResponder>();
    UIAlertView::setResponder(responder);
    delegate->taps.clear();
    if (c.step == TapIndex) responder->tap(c.index);
    if (c.step == TapTitle) responder->tapTitled(c.title);
    if (c.step == Open) responder->leaveOpen();

    LogCapture log;
    auto alert = question();
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    // show() must return before any answer comes; the tap is made in the loop pass that follows.
    EXPECT_TRUE(delegate->taps.empty()) << "answered inside show()";
    RunLoop::main().runPending();
    EXPECT_EQ(delegate->taps, c.expectedTaps);
    EXPECT_EQ(alert->isVisible(), c.stillVisible);
    // A step that names a missing button is used up as well. tap(2) on a question with indexes 0
    // and 1 leaves the alert up, tells the delegate nothing and writes a log line.
    EXPECT_EQ(responder->pendingSteps(), 0u);
    EXPECT_EQ(responder->askedTitles(), std::vector<std::string>{"尚未登录无法发帖。现在就登录？"});
    if (!c.logFragment.empty()) {
      EXPECT_TRUE(log.contains(c.logFragment));
    }
  }
}

TEST_F(AlertViewTest, TheDelegateHearsTheTapWhileTheAlertIsUpAndItClosesAfter) {
  user->tap(1);
  auto alert = question();
  alert->show();
  EXPECT_EQ(UIAlertView::topAlert(), alert);
  RunLoop::main().runPending();
  EXPECT_EQ(delegate->taps, std::vector<long>{1});
  EXPECT_TRUE(delegate->wasVisibleDuringTap);
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
  // A closed alert cannot be tapped again.
  EXPECT_FALSE(alert->tapButton(0));
  EXPECT_EQ(delegate->taps, std::vector<long>{1});
}

TEST_F(AlertViewTest, TheFallbackAnswersOnceTheScriptIsUsedUp) {
  // The 0 is the button tapped when no step is left. The first alert takes the scripted tap 1 and
  // the second falls back to 0, hence {1, 0}.
  auto fallbackUser = std::make_shared<ScriptedAlertResponder>(0);
  UIAlertView::setResponder(fallbackUser);
  fallbackUser->tap(1);
  auto first = question();
  auto second = question();
  first->show();
  second->show();
  RunLoop::main().runPending();
  EXPECT_EQ(delegate->taps, (std::vector<long>{1, 0}));
}

TEST_F(AlertViewTest, ADelayedTapComesOnTimeAndDismissalCancelsIt) {
  ScopedManualClock clock;
  // One delayed tap for each of the two alerts below.
  user->tap(1, 1.0);
  user->tap(1, 1.0);
  auto alert = question();
  alert->show();
  RunLoop::main().runPending();
  clock.advance(0.9);
  EXPECT_TRUE(alert->isVisible());
  EXPECT_TRUE(delegate->taps.empty());
  // 0.9 and 0.1 make up the full second. Advancing the manual clock runs the due tap by itself; no
  // runPending() is needed after it.
  clock.advance(0.1);
  EXPECT_EQ(delegate->taps, std::vector<long>{1});
  EXPECT_FALSE(alert->isVisible());

  auto dismissed = question();
  dismissed->show();
  RunLoop::main().runPending();
  dismissed->dismissWithClickedButtonIndex(0, true);
  // Goes well past the moment the second tap was due. The count of pending calls then shows that
  // the tap was removed from the loop, not merely ignored.
  clock.advance(2.0);
  EXPECT_EQ(delegate->taps, std::vector<long>{1});  // the dismissal told nobody of a tap
  EXPECT_EQ(RunLoop::main().pendingCount(), 0u);
}

TEST_F(AlertViewTest, ABlockingQuestionRunsTheLoopUntilAnsweredAndOtherWorkRunsMeanwhile) {
  // This test uses real time: the delay keeps the nested loop running long enough for the work
  // queued next to get its turn.
  user->tap(1, 0.05);
  bool otherWorkRan = false;
  dispatchMain([&otherWorkRan] { otherWorkRan = true; });
  EXPECT_EQ(runBlocking(question()), 1);
  EXPECT_TRUE(otherWorkRan);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(AlertViewTest, NestedBlockingQuestionsEachEndTheirOwnLoop) {
  user->leaveOpen();  // the first question waits...
  user->tap(0);       // ...while a second one, asked meanwhile, is answered first
  auto first = question();
  // -2 means the inner question was not reached, -1 that its loop ended without a tap.
  long innerAnswer = -2;
  auto inner = std::make_shared<RecordingDelegate>();
  inner->stopsLoop = true;
  // Queued rather than called, so that it runs inside the loop runBlocking() starts for the first
  // question. The order is then: the second alert is tapped at 0, its delegate stops the inner
  // run, the first alert is tapped at 1, and that stops the outer run.
  RunLoop::main().performAfter(0, nullptr, [&] {
    auto second = UIAlertView::create("second", "", inner, "取消", {"确认"});
    second->show();
    RunLoop::main().run();
    innerAnswer = inner->taps.empty() ? -1 : inner->taps.back();
    // Now the user answers the first question.
    EXPECT_TRUE(first->isVisible());
    first->tapButton(1);
  });
  EXPECT_EQ(runBlocking(first), 1);
  EXPECT_EQ(innerAnswer, 0);
  EXPECT_EQ(user->askedTitles(),
            (std::vector<std::string>{"尚未登录无法发帖。现在就登录？", "second"}));
}

TEST_F(AlertViewTest, ShownAlertsAreRecordedOnceAsTheyWereShown) {
  user->leaveOpen();
  auto alert = UIAlertView::create("评分", "喜欢吗", delegate, "下次再说", {"评分"});
  alert->setTag(20934);
  alert->show();
  alert->show();  // already up: not shown twice
  // The record was taken when the alert was shown, so it must still hold "评分" below.
  alert->setTitle("changed later");
  // No step is left for this alert, and an empty script leaves it up like the first one.
  auto plain = UIAlertView::create(std::nullopt, "", {}, "确认");
  plain->show();
  RunLoop::main().runPending();

  const auto shown = UIAlertView::shownAlerts();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "评分");
  EXPECT_EQ(shown[0].message, "喜欢吗");
  EXPECT_EQ(shown[0].buttonTitles, (std::vector<std::string>{"下次再说", "评分"}));
  EXPECT_EQ(shown[0].cancelButtonIndex, 0);
  EXPECT_EQ(shown[0].tag, 20934);
  EXPECT_TRUE(shown[0].hasDelegate);
  EXPECT_FALSE(shown[1].title.has_value());
  EXPECT_FALSE(shown[1].hasDelegate);
  // Alerts that are up are listed in the order shown, and the latest is the top one.
  EXPECT_EQ(UIAlertView::visibleAlerts(), (std::vector<std::shared_ptr<UIAlertView>>{alert, plain}));
  EXPECT_EQ(UIAlertView::topAlert(), plain);
}

TEST_F(AlertViewTest, TheScreenKeepsAShownAlertAliveButNotItsDelegate) {
  user->tap(0, 1.0);
  ScopedManualClock clock;
  std::weak_ptr<UIAlertView> weakAlert;
  {
    // The block drops the test's only owning pointer, so from here on the alert lives only because
    // it is on screen.
    auto alert = question();
    weakAlert = alert;
    alert->show();
  }
  RunLoop::main().runPending();
  ASSERT_FALSE(weakAlert.expired());
  delegate.reset();  // the delegate goes away before the tap
  // With the fixture's delegate gone, the tap must still close the alert, and closing must release
  // the last hold on it.
  clock.advance(1.0);
  EXPECT_TRUE(weakAlert.expired()) << "closed alerts are released";
}

TEST_F(AlertViewTest, ShowingFromAnotherThreadShowsOnTheMainThread) {
  user->tap(1);
  auto alert = question();
  // Joined before the check: show() has returned on the other thread, yet nothing is up until the
  // main loop takes its turn.
  std::thread([alert] { alert->show(); }).join();
  EXPECT_FALSE(alert->isVisible());
  RunLoop::main().runPending();
  EXPECT_EQ(delegate->taps, std::vector<long>{1});
}

TEST_F(AlertViewTest, AnAlertNotHeldBySharedOwnershipIsNotShown) {
  LogCapture log;
  // An object on the stack has no shared owner, so the screen could not keep it alive. The request
  // is refused with a log line and leaves no entry in the record.
  UIAlertView onStack("t", "m", {}, "确认");
  onStack.show();
  EXPECT_FALSE(onStack.isVisible());
  EXPECT_TRUE(UIAlertView::shownAlerts().empty());
  EXPECT_TRUE(log.contains("cannot be shown"));
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

// Records the sheet's calls in order; stops the main loop at the dismissal, as a blocking
// question waiting on a sheet does.
struct SheetDelegate : UIActionSheetDelegate {
  std::vector<std::string> calls;
  bool visibleAtTap = false;
  bool stopsLoop = true;
  void actionSheet(UIActionSheet& sheet, long index) override {
    visibleAtTap = sheet.isVisible();
    calls.push_back("clicked " + std::to_string(index));
  }
  void actionSheetDidDismiss(UIActionSheet& sheet, long index) override {
    // The suffix appears only if the sheet is still up, so a plain "dismissed 1" also proves that
    // it was down by then.
    calls.push_back("dismissed " + std::to_string(index) + (sheet.isVisible() ? " visible" : ""));
    // Stopping here and not at the tap lets both calls be noted before the nested run ends.
    if (stopsLoop) RunLoop::main().stop();
  }
};

// Unlike an alert, a sheet puts its cancel button last. With all kinds present, the destructive
// one is 0, the others start at 1 and cancel is 3; a kind that is absent has index -1.
TEST_F(AlertViewTest, ActionSheetsNumberDestructiveFirstOthersThenCancel) {
  struct Case {
    std::optional<std::string> cancel, destructive;
    std::vector<std::string> others;
    std::vector<std::string> expected;
    long cancelIndex, destructiveIndex, firstOther;
  } cases[] = {
      {"取消", "删除", {"相册", "拍照"}, {"删除", "相册", "拍照", "取消"}, 3, 0, 1},
      {"取消", std::nullopt, {"相册", "拍照"}, {"相册", "拍照", "取消"}, 2, -1, 0},
      {std::nullopt, "删除", {}, {"删除"}, -1, 0, -1},
      {"取消", std::nullopt, {}, {"取消"}, 0, -1, -1},
  };
  for (const auto& c : cases) {
    auto sheet = UIActionSheet::create("t", {}, c.cancel, c.destructive, c.others);
    EXPECT_EQ(sheet->buttonTitles(), c.expected);
    EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex);
    EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), c.firstOther);
  }
}

TEST_F(AlertViewTest, ASheetIsAnsweredInsideANestedRunWhileATimerFires) {
  auto sheetDelegate = std::make_shared<SheetDelegate>();
  // There is no destructive button, so "相册" is 0 and "拍照" is 1, the index both delegate calls must
  // carry.
  user->tapTitled("拍照", 0.05);
  int ticks = 0;
  // Due about every 5 ms against a tap after 50 ms, so it should fire while the sheet waits.
  auto timer = Timer::scheduled(0.005, true, [&ticks](Timer&) { ++ticks; });
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
  {
    // Nobody but the screen holds the sheet while it is up.
    auto sheet = UIActionSheet::create("上传图片", sheetDelegate, "取消", std::nullopt,
                                       {"相册", "拍照"});
    sheet->setTag(999);
    sheet->setActionSheetStyle(UIActionSheetStyle::BlackOpaque);
    sheet->showInView(view);
    EXPECT_EQ(sheet->shownInView(), view);
  }
  // A guard against a sheet that is not answered. If it ended the run, the delegate's calls would
  // be missing and the comparison below would fail.
  RunLoop::main().performAfter(5.0, this, [] { RunLoop::main().stop(); });
  RunLoop::main().run();
  RunLoop::main().cancelPerforms(this);
  // The timer's callback refers to the local `ticks`, so it is stopped before the test ends.
  timer->invalidate();
  EXPECT_EQ(sheetDelegate->calls, (std::vector<std::string>{"clicked 1", "dismissed 1"}));
  EXPECT_TRUE(sheetDelegate->visibleAtTap);
  EXPECT_GT(ticks, 0);
  ASSERT_EQ(UIAlertView::shownAlerts().size(), 1u);
  const ShownAlert shown = UIAlertView::shownAlerts()[0];
  EXPECT_EQ(shown.kind, "UIActionSheet");
  EXPECT_EQ(shown.buttonTitles, (std::vector<std::string>{"相册", "拍照", "取消"}));
  EXPECT_EQ(shown.cancelButtonIndex, 2);
  EXPECT_EQ(shown.tag, 999);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(AlertViewTest, DismissingASheetTellsOnlyTheDismissal) {
  auto sheetDelegate = std::make_shared<SheetDelegate>();
  // The dismissal is called directly here, with no nested run for the delegate to stop.
  sheetDelegate->stopsLoop = false;
  user->leaveOpen();
  auto sheet = UIActionSheet::create(std::nullopt, sheetDelegate, "取消", "删除", {});
  sheet->showInView(nullptr);
  RunLoop::main().runPending();
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(UIAlertView::shownAlerts().at(0).destructiveButtonIndex, 0);
  // Index 1 is the cancel button, after the destructive one at 0. A dismissal from code is
  // reported as such, without a "clicked" entry before it.
  sheet->dismissWithClickedButtonIndex(1, true);
  EXPECT_EQ(sheetDelegate->calls, (std::vector<std::string>{"dismissed 1"}));
  EXPECT_FALSE(sheet->tapButton(0));
}

}  // namespace
}  // namespace qimu

#include "platform/ui/ui_bar_button_item.h"
#include "platform/ui/ui_tab_bar.h"
#include "platform/ui/ui_toolbar.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

TEST_F(AlertViewTest, SheetsShownFromBarsItemsAndRectsKnowWhereTheyPoint) {
  user->leaveOpen();
  // The key window is where a sheet lands when it is given no view, or an item that is in no bar.
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  window->makeKeyAndVisible();
  auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, 436, 320, 44));
  window->addSubview(toolbar);
  auto custom = std::make_shared<UIView>(CGRectMake(0, 0, 40, 30));
  auto item = UIBarButtonItem::initWithCustomView(custom);
  toolbar->setItems({item});
  // Laid out before the table below is built, because the "item" case copies the custom view's
  // frame at that moment.
  toolbar->layoutIfNeeded();
  auto loose = UIBarButtonItem::initWithTitle("x", UIBarButtonItemStyle::Plain, {});
  auto tabBar = std::make_shared<UITabBar>();
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 200, 200));

  // Each row holds one way of showing a sheet and the view, rectangle and item it must report.
  // Forms without a rectangle of their own report the bounds of the view they end up in.
  struct Case {
    std::string form;
    std::function<void(UIActionSheet&)> show;
    std::shared_ptr<UIView> in;
    std::optional<CGRect> rect;
    std::shared_ptr<UIBarButtonItem> item;
  } cases[] = {
      {"view", [&](UIActionSheet& s) { s.showInView(view); }, view, view->bounds(), nullptr},
      {"no view", [&](UIActionSheet& s) { s.showInView(nullptr); }, window, window->bounds(),
       nullptr},
      {"toolbar", [&](UIActionSheet& s) { s.showFromToolbar(toolbar); }, toolbar,
       toolbar->bounds(), nullptr},
      {"tab bar", [&](UIActionSheet& s) { s.showFromTabBar(tabBar); }, tabBar, tabBar->bounds(),
       nullptr},
      {"item", [&](UIActionSheet& s) { s.showFromBarButtonItem(item, true); }, toolbar,
       custom->frame(), item},
      {"loose item", [&](UIActionSheet& s) { s.showFromBarButtonItem(loose, false); }, window,
       window->bounds(), loose},
      {"rect", [&](UIActionSheet& s) { s.showFromRect(CGRectMake(5, 6, 7, 8), view, true); },
       view, CGRectMake(5, 6, 7, 8), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    auto sheet = UIActionSheet::create("t", {}, "取消", std::nullopt, {"a"});
    c.show(*sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->shownInView(), c.in);
    EXPECT_EQ(sheet->shownFromRect(), c.rect);
    EXPECT_EQ(sheet->shownFromBarButtonItem(), c.item);
    // A sheet that is up stays where it is.
    sheet->showInView(view);
    // The "no view" case shows it best: the sheet must still report the window after being asked
    // to move to `view`.
    EXPECT_EQ(sheet->shownInView(), c.in);
    // Dismissal must clear all three places, and takes down each sheet before the next case
    // starts.
    sheet->dismissWithClickedButtonIndex(1, false);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->shownInView(), nullptr);
    EXPECT_EQ(sheet->shownFromRect(), std::nullopt);
    EXPECT_EQ(sheet->shownFromBarButtonItem(), nullptr);
  }
  // Pointing a sheet at the item must not take its custom view out of the toolbar.
  EXPECT_EQ(custom->superview(), toolbar.get());
}

}  // namespace
}  // namespace qimu
