/*
 * Sends injected touches and typed text to views, recognisers and controls, and checks who
 * receives what and in which order. The fixture shows a window holding a pad that logs the touches
 * reaching it, and an action log collects the recognisers' states. Injected input is played later,
 * not during the call, so a test has to advance the clock, run the main loop or call runUntilIdle
 * before it reads a log. Injected points are in window coordinates while frames inside the pad
 * count from its corner at (0, 100), so a child at y 10 is touched from y 110. Logs keep growing
 * until a test clears them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/touch_delivery.h"
#include "platform/ui/touch_injector.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_segmented_control.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_switch.h"
#include "platform/ui/ui_long_press_gesture_recognizer.h"
#include "platform/ui/ui_pan_gesture_recognizer.h"
#include "platform/ui/ui_pinch_gesture_recognizer.h"
#include "platform/ui/ui_swipe_gesture_recognizer.h"
#include "platform/ui/ui_tap_gesture_recognizer.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_text_view.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::UITest;

const char* stateName(UIGestureRecognizerState s) {
  switch (s) {
    case UIGestureRecognizerState::Possible:
      return "possible";
    case UIGestureRecognizerState::Began:
      return "began";
    case UIGestureRecognizerState::Changed:
      return "changed";
    case UIGestureRecognizerState::Ended:
      return "ended";
    case UIGestureRecognizerState::Cancelled:
      return "cancelled";
    case UIGestureRecognizerState::Failed:
      return "failed";
  }
  // The switch has no default label, so a compiler can warn about a state that is left out; only a
  // value outside the list gets here.
  return "?";
}

// Logs "<name> <state>" for every action of the recognisers it watches (a run of "changed"
// is logged once).
struct ActionLog {
  std::vector<std::string> entries;
  template <class R>
  std::shared_ptr<R> watch(std::shared_ptr<R> r, std::string name) {
    // The recogniser keeps the action, so a strong pointer inside it would make the recogniser own
    // itself and never be freed.
    std::weak_ptr<R> weak = r;
    r->addTarget(TargetAction([this, weak, name](const ObjectPtr&) {
      // The recogniser is alive while it sends its action, and the code relies on that by using
      // the locked pointer unchecked.
      auto held = weak.lock();
      const std::string entry = name + " " + stateName(held->state());
      // Any entry equal to the last one is dropped, not only "changed". Two taps in a row from one
      // recogniser would leave one entry, so tests clear the log between gestures.
      if (entries.empty() || entries.back() != entry) entries.push_back(entry);
    }));
    return r;
  }
};

// Records what reaches a view that takes touches itself.
class TouchRecordingView : public UIView {
 public:
  using UIView::UIView;
  std::vector<std::string> log;
  void touchesBegan(const std::vector<UITouchPtr>& t, UIEvent*) override { record("began", t); }
  void touchesMoved(const std::vector<UITouchPtr>&, UIEvent*) override {
    // The number of moves depends on how a drag is cut into steps, so a run of them is logged
    // once.
    if (log.empty() || log.back() != "moved") log.push_back("moved");
  }
  void touchesEnded(const std::vector<UITouchPtr>& t, UIEvent*) override { record("ended", t); }
  void touchesCancelled(const std::vector<UITouchPtr>& t, UIEvent*) override {
    record("cancelled", t);
  }

 private:
  // Writes the phase, the number of touches and the tap count of the first one, as in "began x1
  // tap2". The touch list must not be empty.
  void record(const std::string& what, const std::vector<UITouchPtr>& t) {
    log.push_back(what + " x" + std::to_string(t.size()) + " tap" +
                  std::to_string(t.front()->tapCount()));
  }
};

struct Delegate : UIGestureRecognizerDelegate {
  // The defaults allow the gesture and the touch but no sharing with another recogniser. The
  // answers are the same whichever recogniser asks.
  bool begin = true, receive = true, together = false;
  bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return begin; }
  bool shouldReceiveTouch(UIGestureRecognizer&, UITouch&) override { return receive; }
  bool shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&,
                                                          UIGestureRecognizer&) override {
    return together;
  }
};

class GestureInjectionTest : public UITest {
 protected:
  GestureInjectionTest() {
    screen = std::make_shared<UIViewController>();
    window = showWindow(screen);
    // The pad covers y 100 to 400 of the screen, leaving room above it for touches that miss it.
    pad = std::make_shared<TouchRecordingView>(CGRectMake(0, 100, 320, 300));
    screen->view()->addSubview(pad);
  }
  UIViewControllerPtr screen;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<TouchRecordingView> pad;
  ActionLog actions;
};

// One view with every kind of recogniser: the single tap waits for the double tap to fail,
// and (in some rows) the pan for the swipe.
TEST_F(GestureInjectionTest, EachGestureReachesItsRecogniser) {
  struct Row {
    const char* gesture;
    // Set, the pan may not begin until the swipe has failed.
    bool panWaitsForSwipe;
    std::vector<std::string> expected;
  };
  // Both rightward swipes send the same touches; only the wait decides the winner, since without
  // it the pan begins before the swipe is complete. The upward swipe goes to the pan even with the
  // wait, because the swipe recogniser is left at its default direction, right.
  const std::vector<Row> rows = {
      {"tap", true, {"single ended"}},
      {"double tap", true, {"double ended"}},
      {"long press", true, {"long began", "long ended"}},
      {"fast swipe right", true, {"swipe ended"}},
      {"fast swipe right", false, {"pan began", "pan changed", "pan ended"}},
      {"fast swipe up", true, {"pan began", "pan changed", "pan ended"}},
      {"slow drag right", true, {"pan began", "pan changed", "pan ended"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.gesture) + (row.panWaitsForSwipe ? " (pan waits)" : ""));
    // A fresh view and fresh recognisers for each row, added over the pad at the same place, so no
    // state carries over and the pad gets none of these touches.
    auto view = std::make_shared<UIView>(CGRectMake(0, 100, 320, 300));
    screen->view()->addSubview(view);
    ActionLog log;
    auto single = log.watch(std::make_shared<UITapGestureRecognizer>(), "single");
    auto dbl = log.watch(std::make_shared<UITapGestureRecognizer>(), "double");
    dbl->setNumberOfTapsRequired(2);
    // Without this the first tap of a double tap would already fire the single tap.
    single->requireGestureRecognizerToFail(dbl);
    auto longPress = log.watch(std::make_shared<UILongPressGestureRecognizer>(), "long");
    auto swipe = log.watch(std::make_shared<UISwipeGestureRecognizer>(), "swipe");
    auto pan = log.watch(std::make_shared<UIPanGestureRecognizer>(), "pan");
    if (row.panWaitsForSwipe) pan->requireGestureRecognizerToFail(swipe);
    for (auto r : std::vector<UIGestureRecognizerPtr>{single, dbl, longPress, swipe, pan})
      view->addGestureRecognizer(r);

    const std::string g = row.gesture;
    // All paths stay inside the view: the swipe right ends at x = 300 of 320, the swipe up at y =
    // 110, just below the view's top at 100.
    const CGPoint c{100, 250};
    if (g == "tap") TouchInjector::tap(c);
    if (g == "double tap") TouchInjector::doubleTap(c);
    if (g == "long press") TouchInjector::longPress(c);
    if (g == "fast swipe right") TouchInjector::swipe(c, {c.x + 200, c.y});
    if (g == "fast swipe up") TouchInjector::swipe(c, {c.x, c.y - 140});
    // 50 points a second: too slow for a swipe, which gives up after half a second.
    if (g == "slow drag right") TouchInjector::drag({c, {c.x + 100, c.y}}, 2.0);
    // Also sits out the single tap's wait for a possible second tap, which goes on after the
    // finger is up.
    TouchInjector::runUntilIdle();
    EXPECT_EQ(log.entries, row.expected);
    // Once the touches are over, no recogniser may stay active and each must be back at possible,
    // ready for a new gesture.
    EXPECT_TRUE(TouchDelivery::activeRecognizers().empty());
    for (auto r : view->gestureRecognizers()) EXPECT_EQ(r->state(), UIGestureRecognizerState::Possible);
    view->removeFromSuperview();
  }
}

// A delegate that lets a swipe begin only near the left edge, as a back swipe does.
struct EdgeDelegate : UIGestureRecognizerDelegate {
  // Not owned, and used on each question, so it must be set before the first touch. The limit of
  // 100 is measured in this view's coordinates.
  UIView* view = nullptr;
  bool gestureRecognizerShouldBegin(UIGestureRecognizer& r) override {
    return r.locationInView(view).x <= 100;
  }
};

TEST_F(GestureInjectionTest, ASwipeIsWhereItBegan) {
  auto swipe = actions.watch(std::make_shared<UISwipeGestureRecognizer>(), "swipe");
  auto edge = std::make_shared<EdgeDelegate>();
  edge->view = screen->view().get();
  swipe->setDelegate(edge);
  screen->view()->addGestureRecognizer(swipe);
  // The two starts lie on either side of the limit. Both swipes travel 200 points, far past x =
  // 100 by the time they end, so the first can pass only if the recogniser reports where the swipe
  // began.
  for (double x : {100.0, 101.0}) {
    SCOPED_TRACE(x);
    actions.entries.clear();
    TouchInjector::swipe({x, 50}, {x + 200, 50});
    TouchInjector::runUntilIdle();
    EXPECT_EQ(actions.entries, x <= 100 ? std::vector<std::string>{"swipe ended"}
                                        : std::vector<std::string>{});
  }
}

TEST_F(GestureInjectionTest, SingleTapFiresOnlyOnceTheDoubleTapHasFailed) {
  auto single = actions.watch(std::make_shared<UITapGestureRecognizer>(), "single");
  auto dbl = actions.watch(std::make_shared<UITapGestureRecognizer>(), "double");
  dbl->setNumberOfTapsRequired(2);
  single->requireGestureRecognizerToFail(dbl);
  pad->addGestureRecognizer(single);
  pad->addGestureRecognizer(dbl);

  TouchInjector::tap({50, 150});
  // Takes the tap just to its lift. The view has had both phases by now, but the single tap still
  // has to wait.
  clock.advance(TouchInjector::kTapHold);  // the finger is up
  EXPECT_TRUE(actions.entries.empty());
  EXPECT_EQ(pad->log, (std::vector<std::string>{"began x1 tap1", "ended x1 tap1"}));
  // Stops 0.01 s short of the end of the wait; the 0.02 s further down goes 0.01 s beyond it. In
  // between, the injector must count as busy, or runUntilIdle would return before the single tap
  // fires.
  clock.advance(UITapGestureRecognizer::kMaximumTapInterval - 0.01);
  EXPECT_TRUE(actions.entries.empty());
  EXPECT_TRUE(TouchInjector::isBusy());
  clock.advance(0.02);
  EXPECT_EQ(actions.entries, std::vector<std::string>{"single ended"});
  EXPECT_FALSE(TouchInjector::isBusy());

  // The second tap of a double tap is taken from the view.
  actions.entries.clear();
  pad->log.clear();
  TouchInjector::doubleTap({50, 150});
  TouchInjector::runUntilIdle();
  EXPECT_EQ(actions.entries, std::vector<std::string>{"double ended"});
  // The first tap was delivered whole before anyone could know of a second. Only the second is
  // cancelled, when the double tap is recognised.
  EXPECT_EQ(pad->log, (std::vector<std::string>{"began x1 tap1", "ended x1 tap1", "began x1 tap2",
                                                "cancelled x1 tap2"}));
}

// A person's finger as the display passes it on: each phase comes on the next turn with the
// person's own timing (no hold, no gap), and two presses in place are one double tap.
TEST_F(GestureInjectionTest, ALiveFingerComesAsThePersonMovesIt) {
  auto single = actions.watch(std::make_shared<UITapGestureRecognizer>(), "single");
  auto dbl = actions.watch(std::make_shared<UITapGestureRecognizer>(), "double");
  dbl->setNumberOfTapsRequired(2);
  single->requireGestureRecognizerToFail(dbl);
  auto hold = actions.watch(std::make_shared<UILongPressGestureRecognizer>(), "hold");
  for (auto r : std::vector<UIGestureRecognizerPtr>{single, dbl, hold}) pad->addGestureRecognizer(r);
  // Runs what is due now without moving the clock, so the test alone decides how much time passes
  // between phases.
  const auto settle = [&] { RunLoop::main().runPending(); };

  const double start = clock.now();
  // The returned number names this finger in the later calls for moving, lifting and cancelling
  // it.
  uint64_t finger = TouchInjector::fingerDown({50, 150});
  EXPECT_TRUE(pad->log.empty()) << "nothing happens during the call";
  settle();
  EXPECT_EQ(pad->log, (std::vector<std::string>{"began x1 tap1"}));
  TouchInjector::fingerUp(finger, {50, 150});
  settle();
  EXPECT_EQ(pad->log, (std::vector<std::string>{"began x1 tap1", "ended x1 tap1"}));
  EXPECT_EQ(clock.now(), start) << "no hold of its own";
  // A second press soon after: the double tap, and no third tap.
  clock.advance(0.1);
  // Two points across and one down from the first press, yet near enough to count as the second
  // tap in the same place.
  finger = TouchInjector::fingerDown({52, 151});
  settle();
  TouchInjector::fingerUp(finger, {52, 151});
  settle();
  EXPECT_EQ(actions.entries, std::vector<std::string>{"double ended"});
  EXPECT_EQ(pad->log.back(), "cancelled x1 tap2");  // the double tap took it
  // Lets any remaining wait run out, to show that no single tap follows the double one.
  TouchInjector::runUntilIdle();
  EXPECT_EQ(actions.entries, std::vector<std::string>{"double ended"});
  // A single tap is the single tap once the double tap's wait is over: the app's own wait,
  // counted from the lifting.
  clock.advance(1);
  actions.entries.clear();
  finger = TouchInjector::fingerDown({50, 150});
  settle();
  TouchInjector::fingerUp(finger, {50, 150});
  settle();
  const double lifted = clock.now();
  TouchInjector::runUntilIdle();
  EXPECT_EQ(actions.entries, std::vector<std::string>{"single ended"});
  // Allows one move interval on top of the tap wait, counted from the lift and not from the press.
  EXPECT_LE(clock.now() - lifted, UITapGestureRecognizer::kMaximumTapInterval + TouchInjector::kMoveInterval);

  // A finger held down is a hold when the recogniser says so, however long it stays; its
  // later phases after it is up are ignored.
  clock.advance(1);
  actions.entries.clear();
  finger = TouchInjector::fingerDown({50, 150});
  settle();
  // The hold is reported while the finger is still down; it does not wait for the lift.
  clock.advance(0.6);
  EXPECT_EQ(actions.entries, std::vector<std::string>{"hold began"});
  // The move and the lift are sent without a turn of the loop between them, and still arrive as
  // two phases in order.
  TouchInjector::fingerMoved(finger, {52, 152});
  TouchInjector::fingerUp(finger, {52, 152});
  settle();
  EXPECT_EQ(actions.entries, (std::vector<std::string>{"hold began", "hold changed", "hold ended"}));
  // This finger is already up, so a second lift and a cancellation must neither reach a recogniser
  // nor leave the injector busy.
  TouchInjector::fingerUp(finger, {60, 160});
  TouchInjector::fingerCancelled(finger);
  settle();
  EXPECT_FALSE(TouchInjector::isBusy());

  // A cancelled finger is no tap.
  clock.advance(1);
  actions.entries.clear();
  pad->log.clear();
  finger = TouchInjector::fingerDown({50, 150});
  settle();
  // The recogniser must fail on a cancelled touch even though the press was short and did not
  // move.
  TouchInjector::fingerCancelled(finger);
  TouchInjector::runUntilIdle();
  EXPECT_EQ(pad->log, (std::vector<std::string>{"began x1 tap1", "cancelled x1 tap1"}));
  EXPECT_TRUE(actions.entries.empty());
}

// A live finger is timed by its source's own times when it gives them (a browser's event
// time stamps): a quick press is a tap however late its lifting comes (a busy browser sends
// it late), a press held past a tap's length is none however soon its lifting comes; without
// them the phases are timed as they come.
TEST_F(GestureInjectionTest, ALiveFingerIsTimedByItsSourcesOwnTimes) {
  auto single = actions.watch(std::make_shared<UITapGestureRecognizer>(), "single");
  pad->addGestureRecognizer(single);
  const struct {
    const char* name;
    // These run on a clock unrelated to the test's; only their difference counts, 0.1 s for the
    // first case and 0.9 s for the second. Empty means that the source gives no times.
    std::optional<double> pressed, lifted;  // on the source's clock
    // How far the test's own clock moves between press and lift. In the first two cases it
    // contradicts the source's times, which have to win.
    double liftComesAfter;
    bool taps;
  } cases[] = {
      {"a quick press whose lifting comes a second late", 5000.0, 5000.1, 1.0, true},
      {"a press held 0.9 s whose lifting comes at once", 5000.0, 5000.9, 0.05, false},
      {"untimed, the lifting coming in time", std::nullopt, std::nullopt, 0.1, true},
      {"untimed, the lifting coming a second later", std::nullopt, std::nullopt, 1.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A second of rest keeps a press from being joined with the tap of the case before.
    clock.advance(1);
    actions.entries.clear();
    const uint64_t finger = TouchInjector::fingerDown({50, 150}, c.pressed);
    // Delivers the press before the clock moves, so that an untimed press is stamped at the start
    // of the wait.
    RunLoop::main().runPending();
    clock.advance(c.liftComesAfter);
    TouchInjector::fingerUp(finger, {50, 150}, c.lifted);
    TouchInjector::runUntilIdle();
    EXPECT_EQ(actions.entries, c.taps ? std::vector<std::string>{"single ended"} : std::vector<std::string>{});
  }
}

TEST_F(GestureInjectionTest, RecogniserAndDelegateRulesDecideWhoGetsTheTouches) {
  struct Row {
    const char* name;
    Delegate delegate;
    // Goes to the inner pan only; the outer pan keeps its default and cancels.
    bool cancelsTouches;
    bool enabled;
    std::vector<std::string> actions;
    std::vector<std::string> view;
  };
  // Delegate has virtual functions and so cannot be filled with a braced list; this sets its flags
  // in the order begin, receive, together.
  auto d = [](bool begin, bool receive, bool together) {
    Delegate x;
    x.begin = begin;
    x.receive = receive;
    x.together = together;
    return x;
  };
  const std::vector<std::string> innerPan = {"pan began", "pan changed", "pan ended"};
  // Where the inner pan does not take the drag, the outer one does.
  const std::vector<std::string> outerPan = {"outer began", "outer changed", "outer ended"};
  // No "moved" appears, because the winning pan begins on the first move and takes the touch away.
  // This holds for the outer pan too, although it sits on the parent view.
  const std::vector<std::string> cancelled = {"began x1 tap1", "cancelled x1 tap1"};
  // In the "keeps touches" row the inner pan still wins over the outer one, but the view sees the
  // touch to its end. In the three rows where the inner pan is held back, the drag is not lost but
  // goes to the outer pan. Only the last row lets both run, with the inner one reporting first.
  const std::vector<Row> rows = {
      {"plain", d(true, true, false), true, true, innerPan, cancelled},
      {"keeps touches", d(true, true, false), false, true, innerPan,
       {"began x1 tap1", "moved", "ended x1 tap1"}},
      {"refuses to begin", d(false, true, false), true, true, outerPan, cancelled},
      {"refuses the touch", d(true, false, false), true, true, outerPan, cancelled},
      {"disabled", d(true, true, false), true, false, outerPan, cancelled},
      {"with the outer pan", d(true, true, true), true, true,
       {"pan began", "outer began", "pan changed", "outer changed", "pan ended", "outer ended"},
       cancelled},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto inner = std::make_shared<TouchRecordingView>(CGRectMake(10, 10, 200, 200));
    pad->addSubview(inner);
    ActionLog log;
    auto delegate = std::make_shared<Delegate>(row.delegate);
    auto pan = log.watch(std::make_shared<UIPanGestureRecognizer>(), "pan");
    pan->setDelegate(delegate);
    pan->setCancelsTouchesInView(row.cancelsTouches);
    pan->setEnabled(row.enabled);
    inner->addGestureRecognizer(pan);
    auto outer = log.watch(std::make_shared<UIPanGestureRecognizer>(), "outer");
    pad->addGestureRecognizer(outer);

    // A press and two moves of 20 points, one interval each: the first begins the pan, the second
    // changes it and the lift ends it.
    TouchInjector::drag({{50, 150}, {50, 170}, {50, 190}}, 2 * TouchInjector::kMoveInterval);
    TouchInjector::runUntilIdle();
    EXPECT_EQ(log.entries, row.actions);
    EXPECT_EQ(inner->log, row.view);
    inner->removeFromSuperview();
    // The pad outlives the row. Left in place, this recogniser would compete in the next one and
    // write to a log that no longer exists.
    pad->removeGestureRecognizer(outer.get());
  }
}

TEST_F(GestureInjectionTest, ButtonKeepsItsTapFromTheViewsRecogniser) {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(100, 100, 80, 40));
  pad->addSubview(button);
  std::vector<std::string> events;
  const std::vector<std::pair<UIControlEvents, std::string>> names = {
      {UIControlEventTouchDown, "down"},
      {UIControlEventTouchUpInside, "up inside"},
      {UIControlEventTouchUpOutside, "up outside"},
      {UIControlEventTouchCancel, "cancel"}};
  for (const auto& [event, name] : names) {
    button->addTarget(TargetAction([&events, name = name](const ObjectPtr&) { events.push_back(name); }),
                      event);
  }
  auto tap = actions.watch(std::make_shared<UITapGestureRecognizer>(), "pad tap");
  pad->addGestureRecognizer(tap);

  struct Row {
    const char* name;
    // Kept as a function so that the touches are sent after the logs have been cleared.
    std::function<void()> inject;
    std::vector<std::string> events;
    std::vector<std::string> actions;
  };
  // The button's centre in the window: (140, 220).
  const std::vector<Row> rows = {
      {"tap on the button", [] { TouchInjector::tap({140, 220}); }, {"down", "up inside"}, {}},
      {"tap beside it", [] { TouchInjector::tap({20, 220}); }, {}, {"pad tap ended"}},
      {"drag off it", [] { TouchInjector::drag({{140, 220}, {140, 380}}, 0.3); },
       {"down", "up outside"}, {}},
      {"drag back onto it", [] { TouchInjector::drag({{140, 220}, {140, 380}, {140, 225}}, 0.4); },
       {"down", "up inside"}, {}},
  };
  // The button ends at y = 240 in the window, so a lift at 380 is 140 points below it and counts
  // as outside, while one at 225 is back on it. In the rows that start on the button, the pad's
  // recogniser has to stay silent.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    events.clear();
    actions.entries.clear();
    row.inject();
    TouchInjector::runUntilIdle();
    EXPECT_EQ(events, row.events);
    EXPECT_EQ(actions.entries, row.actions);
    EXPECT_FALSE(button->isHighlighted());
  }
  // A double-tap recogniser around the button is not the button's: it takes the taps.
  pad->removeGestureRecognizer(tap.get());
  auto dbl = actions.watch(std::make_shared<UITapGestureRecognizer>(), "pad double");
  dbl->setNumberOfTapsRequired(2);
  pad->addGestureRecognizer(dbl);
  events.clear();
  actions.entries.clear();
  TouchInjector::doubleTap({140, 220});
  TouchInjector::runUntilIdle();
  EXPECT_EQ(actions.entries, std::vector<std::string>{"pad double ended"});
  // The first tap reaches the button whole. The second press arrives as well, but its lift
  // completes the double tap, so the button gets a cancellation and no second action.
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside", "down", "cancel"}));
}

// Controls inside a view that pans take their own touches and send value changed.
TEST_F(GestureInjectionTest, ControlsChangeTheirValuesUnderInjectedTouches) {
  // A rival for the slider's drag: if the pad took it, the slider would stop short and the pan
  // would show up in the log.
  auto pan = actions.watch(std::make_shared<UIPanGestureRecognizer>(), "pad pan");
  pad->addGestureRecognizer(pan);
  auto toggle = std::make_shared<UISwitch>(CGRectMake(10, 10, 51, 31));
  auto slider = std::make_shared<UISlider>(CGRectMake(10, 60, 200, 30));
  auto segments = std::make_shared<UISegmentedControl>(std::vector<std::string>{"a", "b", "c"});
  // Three segments of 100 points start at x = 10, so the tap at x = 260 is 250 points in and hits
  // index 2.
  segments->setFrame(CGRectMake(10, 110, 300, 30));
  std::vector<std::string> changes;
  auto record = [&changes](std::string what) {
    return TargetAction([&changes, what](const ObjectPtr&) { changes.push_back(what); });
  };
  toggle->addTarget(record("switch"), UIControlEventValueChanged);
  slider->addTarget(record("slider"), UIControlEventValueChanged);
  segments->addTarget(record("segments"), UIControlEventValueChanged);
  for (UIViewPtr v : std::vector<UIViewPtr>{toggle, slider, segments}) pad->addSubview(v);

  TouchInjector::tap({35, 125});  // the switch
  // The thumb moves 100 points along a slider 200 wide, which is 0.5 of its default range.
  TouchInjector::drag({{10, 175}, {110, 175}}, 0.2);  // the slider's thumb to the middle
  TouchInjector::tap({260, 225});  // the third segment
  TouchInjector::runUntilIdle();
  EXPECT_TRUE(toggle->isOn());
  EXPECT_DOUBLE_EQ(slider->value(), 0.5);
  EXPECT_EQ(segments->selectedSegmentIndex(), 2);
  // front() and back() need at least one entry, so the test stops here if there is none. The
  // slider may report several changes, so only the two ends of the list are fixed.
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front(), "switch");
  EXPECT_EQ(changes.back(), "segments");
  EXPECT_TRUE(actions.entries.empty()) << "the pad's pan never began";
}

TEST_F(GestureInjectionTest, PanAndPinchReportTheirMovement) {
  auto pan = std::make_shared<UIPanGestureRecognizer>();
  std::vector<CGPoint> translations;
  CGPoint endVelocity;
  pan->addTarget(TargetAction([&](const ObjectPtr&) {
    translations.push_back(pan->translationInView(pad.get()));
    if (pan->state() == UIGestureRecognizerState::Ended) endVelocity = pan->velocityInView(pad.get());
  }));
  pad->addGestureRecognizer(pan);
  // 16 movements of 10 points, one every 60th of a second.
  TouchInjector::drag({{100, 150}, {100, 310}}, 16 * TouchInjector::kMoveInterval);
  TouchInjector::runUntilIdle();
  // One action for each of the 16 moves and one for the lift. The size has to match before the
  // entries are indexed.
  ASSERT_EQ(translations.size(), 17u);  // began, 15 changed, ended
  EXPECT_EQ(translations[0], (CGPoint{0, 10}));  // begins past the hysteresis
  // The distance counts from the press, not from the point where the pan began, so it is the full
  // 160.
  EXPECT_EQ(translations.back(), (CGPoint{0, 160}));
  EXPECT_NEAR(endVelocity.x, 0, 0.1);
  // 10 points every 60th of a second is 600 points a second.
  EXPECT_NEAR(endVelocity.y, 600, 0.1);

  // setTranslation rebases what follows.
  pad->removeGestureRecognizer(pan.get());
  auto rebased = std::make_shared<UIPanGestureRecognizer>();
  CGPoint last;
  rebased->addTarget(TargetAction([&](const ObjectPtr&) {
    // The reset must come before the reading below, so that the first reading is already 0.
    if (rebased->state() == UIGestureRecognizerState::Began) rebased->setTranslation({0, 0}, pad.get());
    last = rebased->translationInView(pad.get());
  }));
  pad->addGestureRecognizer(rebased);
  TouchInjector::drag({{100, 150}, {160, 150}}, 0.1);
  TouchInjector::runUntilIdle();
  // The drag is 6 moves of 10 points. The first begins the pan and is wiped by the reset, which
  // leaves 50 of the 60.
  EXPECT_EQ(last, (CGPoint{50, 0}));

  pad->removeGestureRecognizer(rebased.get());
  auto pinch = std::make_shared<UIPinchGestureRecognizer>();
  std::vector<std::string> states;
  double endScale = 0, endVelocityScale = 0;
  pinch->addTarget(TargetAction([&](const ObjectPtr&) {
    states.push_back(stateName(pinch->state()));
    endScale = pinch->scale();
    endVelocityScale = pinch->velocity();
  }));
  pad->addGestureRecognizer(pinch);
  // Two fingers around (160, 250) go from 100 to 200 points apart in half a second: the scale ends
  // at 200 / 100 = 2.
  TouchInjector::pinch({160, 250}, 100, 200, 0.5);
  TouchInjector::runUntilIdle();
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), "began");
  EXPECT_EQ(states.back(), "ended");
  EXPECT_DOUBLE_EQ(endScale, 2.0);
  EXPECT_NEAR(endVelocityScale, 2.0, 0.01);  // one start span more per half second
}

TEST_F(GestureInjectionTest, TouchesLandOnTheTopmostWindowThatTakesThem) {
  // Covers the pad's lower part, y 300 to 400, in a window of a higher level; the pad above that
  // stays uncovered.
  auto overlay = std::make_shared<UIWindow>(CGRectMake(0, 300, 320, 100));
  overlay->setWindowLevel(UIWindowLevelAlert);
  auto panel = std::make_shared<TouchRecordingView>(CGRectMake(0, 0, 320, 100));
  overlay->addSubview(panel);
  overlay->setHidden(false);
  TouchInjector::tap({50, 350});  // on the panel, above the pad
  TouchInjector::tap({50, 200});  // outside the overlay: the pad
  TouchInjector::runUntilIdle();
  // Both logs read "tap1": the second tap lands on another view 150 points away and is not counted
  // as a follow-up to the first.
  EXPECT_EQ(panel->log, (std::vector<std::string>{"began x1 tap1", "ended x1 tap1"}));
  EXPECT_EQ(pad->log, (std::vector<std::string>{"began x1 tap1", "ended x1 tap1"}));

  // While the application ignores interaction, taps go nowhere.
  panel->log.clear();
  UIApplication::sharedApplication()->beginIgnoringInteractionEvents();
  // The tap has to be played out before interaction is allowed again, or it would be delivered
  // after all. The application object is shared, so the ignoring must also be ended for the tests
  // that follow.
  TouchInjector::tap({50, 350});
  TouchInjector::runUntilIdle();
  UIApplication::sharedApplication()->endIgnoringInteractionEvents();
  EXPECT_TRUE(panel->log.empty());
}

// Refuses replacements holding a digit; logs every question.
struct DigitRefusingDelegate : UITextFieldDelegate, UITextViewDelegate {
  std::vector<std::string> log;
  // Logs before it decides, so refused text shows up too. An empty replacement, which is how a
  // deletion asks, holds no digit and is allowed.
  bool allows(const std::string& s) {
    log.push_back(s);
    return s.find_first_of("0123456789") == std::string::npos;
  }
  bool textField(UITextField&, NSRange, const std::string& s) override { return allows(s); }
  bool textFieldShouldReturn(UITextField&) override {
    log.push_back("return");
    return true;
  }
  bool textView(UITextView&, NSRange, const std::string& s) override { return allows(s); }
  void textViewDidChange(UITextView&) override { log.push_back("changed"); }
};

TEST_F(GestureInjectionTest, TypedTextGoesKeyByKeyThroughTheDelegate) {
  auto delegate = std::make_shared<DigitRefusingDelegate>();
  auto field = std::make_shared<UITextField>(CGRectMake(10, 10, 200, 30));
  field->setDelegate(delegate);
  auto textView = std::make_shared<UITextView>(CGRectMake(10, 60, 200, 100));
  textView->setDelegate(delegate);
  pad->addSubview(field);
  pad->addSubview(textView);

  // Typing before anything takes text is dropped.
  TouchInjector::typeText("lost");
  // A tap on the field starts editing; typing follows the tap.
  TouchInjector::tap({100, 125});
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape before it. The four escaped bytes form one character and reach the delegate as one key.
  TouchInjector::typeText("a1\xF0\x9F\x98\x80" "b");
  TouchInjector::deleteBackward();
  TouchInjector::pressReturn();
  TouchInjector::runUntilIdle();
  EXPECT_TRUE(field->isFirstResponder());
  // "1" was refused and "b" deleted again, which leaves the first letter and the four-byte
  // character.
  EXPECT_EQ(field->text(), "a\xF0\x9F\x98\x80");
  EXPECT_EQ(delegate->log,
            (std::vector<std::string>{"a", "1", "\xF0\x9F\x98\x80", "b", "", "return"}));

  // The text view takes a line break for return, and typing goes where the taps went.
  delegate->log.clear();
  // Lands in the text view, which spans y 160 to 260 in the window, and so moves the focus away
  // from the field.
  TouchInjector::tap({100, 200});
  TouchInjector::typeText("x9\ny");
  TouchInjector::runUntilIdle();
  EXPECT_TRUE(textView->isFirstResponder());
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(textView->text(), "x\ny");
  // Each accepted key is asked about and then reported as changed; "9" is refused, so no "changed"
  // follows it.
  EXPECT_EQ(delegate->log,
            (std::vector<std::string>{"x", "changed", "9", "\n", "changed", "y", "changed"}));
}

}  // namespace
}  // namespace qimu
