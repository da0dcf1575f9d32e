// View animations on the manual clock: final values at once, layer animations readable while
// they run, completions exactly after their duration, nesting, the begin/commit style with
// its delegate, transitions, and the layers' own animations and actions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ca_basic_animation.h"
#include "platform/ui/ca_keyframe_animation.h"
#include "platform/ui/ca_transaction.h"
#include "platform/ui/ca_transition.h"
#include "platform/ui/ui_view.h"
#include "ui_test_support.h"

namespace qimu {
namespace {

using testing::UITest;

// The manual clock inherited from UITest stands still between advances, so these tests can read a
// value at an exact fraction of a duration without waiting.
class ViewAnimationTest : public UITest {};

// Neither helper checks its argument: the optional must hold a value, and std::get throws if that
// value has another type. A key path therefore has to be read with the helper that matches its
// kind.
double number(const std::optional<AnimationValue>& v) { return std::get<double>(*v); }
CGPoint point(const std::optional<AnimationValue>& v) { return std::get<CGPoint>(*v); }

TEST_F(ViewAnimationTest, BlockAnimationSetsFinalValuesAtOnceAndCompletesExactlyAfterItsDuration) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  std::vector<std::string> log;
  // The whole run takes 0.4 s, the 0.1 s delay plus the 0.3 s duration. The advances below add up
  // to exactly that: 0.25 + 0.125 + 0.025.
  UIView::animateWithDuration(
      0.3, 0.1, UIViewAnimationOptionCurveLinear,
      [&] {
        // The size stays 100 by 100 and just the origin moves, so the layer gets a "position"
        // animation and none for its bounds. The position is the centre, which goes from x = 50 to
        // x = 150.
        view->setFrame(CGRectMake(100, 0, 100, 100));
        view->setAlpha(0);
      },
      [&](bool finished) { log.push_back(finished ? "done" : "cut"); });

  // The model is final at once; the layer shows the way there.
  EXPECT_EQ(view->frame(), CGRectMake(100, 0, 100, 100));
  EXPECT_EQ(view->alpha(), 0);
  const auto& layer = *view->layer();
  // The keys come in the order in which the block made its changes.
  EXPECT_EQ(layer.animationKeys(), (std::vector<std::string>{"position", "opacity"}));
  auto running = UIView::runningAnimations();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_DOUBLE_EQ(running[0].duration, 0.3);
  EXPECT_DOUBLE_EQ(running[0].delay, 0.1);

  // During the delay it shows the old values; then it runs linearly.
  EXPECT_DOUBLE_EQ(point(layer.presentationValueForKeyPath("position")).x, 50);
  // After the delay, 0.15 s of the 0.3 s have run, which is half: x = 50 + 0.5 * 100 = 100, and
  // the opacity is half way from 1 to 0.
  clock.advance(0.25);
  EXPECT_NEAR(point(layer.presentationValueForKeyPath("position")).x, 100, 1e-4);
  EXPECT_NEAR(layer.presentationLayer()->opacity(), 0.5, 1e-6);

  // Now at 0.375 s, still 0.025 s short of the end, so a completion that ignored the delay would
  // already have been logged.
  clock.advance(0.125);
  EXPECT_TRUE(log.empty());
  clock.advance(0.025);
  EXPECT_EQ(log, (std::vector<std::string>{"done"}));
  EXPECT_TRUE(UIView::runningAnimations().empty());
  // The finished animations have left the layer, so the presentation layer reads the model's
  // opacity, 0.
  EXPECT_TRUE(layer.animationKeys().empty());
  EXPECT_DOUBLE_EQ(layer.presentationLayer()->opacity(), 0);
}

TEST_F(ViewAnimationTest, NestedAnimationsInheritDurationAndCurveUnlessTheyOverrideThem) {
  auto a = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  auto b = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  auto c = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  std::vector<std::string> log;
  // The outer block sets what the nested ones inherit: 1 s and the linear curve.
  UIView::animateWithDuration(
      1.0, 0, UIViewAnimationOptionCurveLinear,
      [&] {
        a->setAlpha(0.5);
        // This asks for 0.2 s without the override option, so b runs for the outer 1 s and its
        // completion waits as long.
        UIView::animateWithDuration(0.2, [&] { b->setAlpha(0.5); },
                                    [&](bool) { log.push_back("inherited"); });
        // The override option makes this one keep its own 0.2 s, although it starts inside the
        // outer block.
        UIView::animateWithDuration(
            0.2, 0, UIViewAnimationOptionOverrideInheritedDuration, [&] { c->setAlpha(0.5); },
            [&](bool) { log.push_back("own"); });
      },
      [&](bool) { log.push_back("outer"); });

  EXPECT_DOUBLE_EQ(b->layer()->animationForKey("opacity")->duration(), 1.0);
  EXPECT_DOUBLE_EQ(c->layer()->animationForKey("opacity")->duration(), 0.2);
  EXPECT_EQ(b->layer()->animationForKey("opacity")->timingFunction()->name(),
            kCAMediaTimingFunctionLinear);
  clock.advance(0.2);
  EXPECT_EQ(log, (std::vector<std::string>{"own"}));
  // At 1.0 s the inherited and the outer animations end at the same moment; the nested completion
  // is called before the outer one.
  clock.advance(0.8);
  EXPECT_EQ(log, (std::vector<std::string>{"own", "inherited", "outer"}));
}

TEST_F(ViewAnimationTest, ZeroDurationDisabledAnimationsAndPerformWithoutAnimationCompleteNextTurn) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  int completions = 0;
  // With no duration there is nothing to animate, but the completion is still put off, so a caller
  // meets the same order of events as with a real animation. Advancing by 0 runs that turn without
  // moving the time.
  UIView::animateWithDuration(0, [&] { view->setAlpha(0.2); }, [&](bool) { ++completions; });
  EXPECT_TRUE(view->layer()->animations().empty());
  EXPECT_EQ(completions, 0);  // never inside the call
  clock.advance(0);
  EXPECT_EQ(completions, 1);

  // The inner call wins over the 0.5 s block around it: alpha is set to 0.4 with no animation on
  // the layer.
  UIView::animateWithDuration(0.5, [&] {
    UIView::performWithoutAnimation([&] { view->setAlpha(0.4); });
  });
  EXPECT_TRUE(view->layer()->animations().empty());

  // The switch counts at the time the block runs. Turning it back on straight afterwards does not
  // animate the change already made, and the completion still arrives on the next turn, taking the
  // count from 1 to 2.
  UIView::setAnimationsEnabled(false);
  UIView::animateWithDuration(0.5, [&] { view->setAlpha(0.6); }, [&](bool) { ++completions; });
  UIView::setAnimationsEnabled(true);
  EXPECT_TRUE(view->layer()->animations().empty());
  clock.advance(0);
  EXPECT_EQ(completions, 2);
  EXPECT_DOUBLE_EQ(view->alpha(), 0.6);

  // Outside any animation a view's layer does not animate.
  view->setAlpha(1);
  EXPECT_TRUE(view->layer()->animations().empty());
}

// The delegate needs no callback methods, because the selectors are lambdas set on the animation
// block. The object matters for its lifetime, and here also as the place of the log.
class StopRecorder : public Object {
 public:
  std::string className() const override { return "StopRecorder"; }
  std::vector<std::string> log;
};

TEST_F(ViewAnimationTest, BeginCommitUsesTheSettingsMadeBeforeCommitAndCallsTheDelegatesSelectors) {
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, 320, 44));
  auto delegate = std::make_shared<StopRecorder>();
  // The id and the context are handed back unchanged to both selectors, so each log line can be
  // checked for them.
  UIView::beginAnimations("upview animation", Value("ctx"));
  view->setFrame(CGRectMake(0, 200, 320, 44));
  UIView::setAnimationDuration(0.35);  // applies to the change above too
  UIView::setAnimationDelegate(delegate);
  UIView::setAnimationWillStartSelector([&](const std::string& id, const Value& context) {
    delegate->log.push_back("start " + id + " " + context.description());
  });
  UIView::setAnimationDidStopSelector(
      [&](const std::string& id, bool finished, const Value& context) {
        delegate->log.push_back("stop " + id + (finished ? " 1 " : " 0 ") + context.description());
      });
  UIView::commitAnimations();

  EXPECT_EQ(view->frame().origin.y, 200);
  EXPECT_DOUBLE_EQ(view->layer()->animationForKey("position")->duration(), 0.35);
  ASSERT_EQ(UIView::runningAnimations().size(), 1u);
  EXPECT_EQ(UIView::runningAnimations()[0].name, "upview animation");
  // The will-start selector is called on the next turn and not inside commitAnimations; the stop
  // follows once the 0.35 s have passed.
  clock.advance(0);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"start upview animation ctx"}));
  clock.advance(0.35);
  EXPECT_EQ(delegate->log.back(), "stop upview animation 1 ctx");

  // The default duration is 0.2 s; a delegate that is gone hears nothing; the setters do
  // nothing outside begin/commit.
  bool called = false;
  // No block is open here. If this 9 were kept for the next one, the duration checked below would
  // be 9 instead of the default 0.2.
  UIView::setAnimationDuration(9);
  UIView::beginAnimations("second");
  view->setAlpha(0.5);
  {
    // The inner scope holds the one strong reference, so the delegate is gone before the commit.
    // The block must not keep it alive, and the stop selector must stay silent even though it was
    // set.
    auto temporary = std::make_shared<StopRecorder>();
    UIView::setAnimationDelegate(temporary);
  }
  UIView::setAnimationDidStopSelector([&](const std::string&, bool, const Value&) { called = true; });
  UIView::commitAnimations();
  EXPECT_DOUBLE_EQ(view->layer()->animationForKey("opacity")->duration(), 0.2);
  clock.advance(1);
  EXPECT_FALSE(called);
  EXPECT_TRUE(UIView::runningAnimations().empty());
}

TEST_F(ViewAnimationTest, TransitionsAreRecordedWithTypeSubtypeAndDuration) {
  auto container = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  auto button = std::make_shared<UIView>(CGRectMake(0, 0, 20, 20));
  container->addSubview(button);
  bool done = false;
  // One option value carries both the kind of transition and its direction: FlipFromRight is split
  // into the type flip and the subtype fromRight.
  UIView::transitionWithView(
      button, 0.25,
      UIViewAnimationOptionTransitionFlipFromRight | UIViewAnimationOptionCurveEaseInOut,
      [&] { button->setAlpha(0.5); }, [&](bool) { done = true; });
  // The transition is stored under the fixed key kCATransition. The cast gives null for a missing
  // animation or one of another class, so the assertion must come before the reads.
  auto transition = std::dynamic_pointer_cast<CATransition>(
      button->layer()->animationForKey(kCATransition));
  ASSERT_TRUE(transition);
  EXPECT_EQ(transition->type(), kCATransitionFlip);
  EXPECT_EQ(transition->subtype(), kCATransitionFromRight);
  EXPECT_DOUBLE_EQ(transition->duration(), 0.25);
  // The content changes at once, without an animation of its own.
  EXPECT_FALSE(button->layer()->animationForKey("opacity"));
  clock.advance(0.25);
  EXPECT_TRUE(done);

  struct Case {
    UIViewAnimationTransition transition;
    const char* type;
    const char* subtype;
  };
  // Each old-style transition maps to a type and a side. The curls differ in both: up is a page
  // curl from the bottom, down is an uncurl from the top.
  for (const Case& c : {Case{UIViewAnimationTransition::CurlUp, kCATransitionPageCurl, "fromBottom"},
                        Case{UIViewAnimationTransition::CurlDown, kCATransitionPageUnCurl, "fromTop"},
                        Case{UIViewAnimationTransition::FlipFromLeft, kCATransitionFlip, "fromLeft"}}) {
    UIView::beginAnimations("curl");
    UIView::setAnimationDuration(1.0);
    UIView::setAnimationTransition(c.transition, container, true);
    UIView::commitAnimations();
    auto t = std::dynamic_pointer_cast<CATransition>(container->layer()->animationForKey(kCATransition));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type(), c.type);
    EXPECT_EQ(t->subtype(), c.subtype);
    EXPECT_DOUBLE_EQ(t->duration(), 1.0);
    // The rounds share one container and one key. Running each transition to its end makes sure
    // that the next round cannot find the previous one's animation.
    clock.advance(1.0);
    EXPECT_FALSE(container->layer()->animationForKey(kCATransition));
  }

  // From one view to another: the new one takes the old one's place.
  auto other = std::make_shared<UIView>(CGRectMake(0, 0, 20, 20));
  auto under = std::make_shared<UIView>();
  // With `under` at index 0 the button moves to index 1, and `other` must end up there too, above
  // `under`.
  container->insertSubviewAtIndex(under, 0);
  UIView::transitionFromView(button, other, 0.5, UIViewAnimationOptionTransitionCrossDissolve);
  EXPECT_EQ(container->subviews(), (std::vector<UIViewPtr>{under, other}));
  EXPECT_EQ(button->superview(), nullptr);
  // The transition belongs to the container, whose content changes, and not to either of the two
  // swapped views.
  EXPECT_EQ(std::dynamic_pointer_cast<CATransition>(
                container->layer()->animationForKey(kCATransition))->type(),
            kCATransitionFade);
}

TEST_F(ViewAnimationTest, LayersOfTheirOwnAnimateImplicitlyUnlessTheTransactionDisablesActions) {
  auto root = CALayer::layer();
  auto layer = CALayer::layer();
  layer->setOpacity(0.3);  // not in a tree yet: no action
  EXPECT_TRUE(layer->animations().empty());
  root->addSublayer(layer);

  layer->setOpacity(1);
  // The implicit animation starts from the opacity the model had before the change, 0.3, and lasts
  // the default 0.25 s.
  auto implicit = std::dynamic_pointer_cast<CABasicAnimation>(layer->animationForKey("opacity"));
  ASSERT_TRUE(implicit);
  EXPECT_DOUBLE_EQ(implicit->duration(), 0.25);
  EXPECT_DOUBLE_EQ(std::get<double>(*implicit->fromValue()), 0.3);
  clock.advance(0.25);
  EXPECT_TRUE(layer->animations().empty());

  // Inside an explicit transaction the switch lasts until the commit, so the opacity changes
  // without an action.
  CATransaction::begin();
  CATransaction::setDisableActions(true);
  layer->setOpacity(0.5);
  CATransaction::commit();
  EXPECT_TRUE(layer->animations().empty());

  // The implicit transaction's switch holds for the rest of the turn only.
  CATransaction::setDisableActions(true);
  layer->setCornerRadius(4);
  EXPECT_TRUE(layer->animations().empty());
  // Ending the turn closes the implicit transaction and resets its switch, so the change from 4 to
  // 8 animates where the one to 4 did not.
  clock.advance(0);
  EXPECT_FALSE(CATransaction::disableActions());
  layer->setCornerRadius(8);
  EXPECT_TRUE(layer->animationForKey("cornerRadius"));
}

// The finished flag goes into the log, so that an animation that ran to its end can be told from
// one that was cut short.
class AnimationLog : public CAAnimationDelegate {
 public:
  void animationDidStart(CAAnimation&) override { log.push_back("start"); }
  void animationDidStop(CAAnimation&, bool finished) override {
    log.push_back(finished ? "stop" : "stop unfinished");
  }
  std::vector<std::string> log;
};

TEST_F(ViewAnimationTest, KeyframeTransformPopUpHoldsItsValuesOverTime) {
  auto view = std::make_shared<UIView>(CGRectMake(30, 5, 260, 170));
  auto delegate = std::make_shared<AnimationLog>();
  auto popup = CAKeyframeAnimation::animationWithKeyPath("transform");
  popup->setValues({CATransform3DMakeScale(0.5, 0.5, 1), CATransform3DMakeScale(1.2, 1.2, 1),
                    CATransform3DMakeScale(0.9, 0.9, 1), CATransform3DIdentity});
  // The times are fractions of the 0.3 s duration: 1.2 is reached at 0.15 s, 0.9 at 0.27 s and the
  // identity at 0.3 s.
  popup->setKeyTimes({0, 0.5, 0.9, 1});
  popup->setDuration(0.3);
  // Holding the last value takes both settings: the fill mode extends it past the end, and the
  // animation must stay on the layer to supply it.
  popup->setFillMode(kCAFillModeForwards);
  popup->setRemovedOnCompletion(false);
  popup->setDelegate(delegate);
  view->layer()->addAnimation(popup, "popup");
  popup->setDuration(5);  // the layer runs its own copy

  // Every keyframe scales x and y alike, so m11 alone stands for the whole transform.
  const auto scaleAt = [&] {
    return std::get<CATransform3D>(*view->layer()->presentationValueForKeyPath("transform")).m11;
  };
  EXPECT_DOUBLE_EQ(scaleAt(), 0.5);
  clock.advance(0.075);  // a quarter: half way from 0.5 to 1.2
  // Time 0.25 lies half way between the key times 0 and 0.5, so the scale is 0.5 + 0.5 * (1.2 -
  // 0.5) = 0.85.
  EXPECT_NEAR(scaleAt(), 0.85, 1e-6);
  clock.advance(0.075);
  EXPECT_NEAR(scaleAt(), 1.2, 1e-6);
  clock.advance(0.12);  // 0.9 of the time
  EXPECT_NEAR(scaleAt(), 0.9, 1e-6);
  clock.advance(0.03);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"start", "stop"}));
  // Kept after its end, holding the last value; the model never changed.
  clock.advance(10);
  EXPECT_TRUE(view->layer()->animationForKey("popup"));
  EXPECT_DOUBLE_EQ(scaleAt(), 1.0);
  EXPECT_TRUE(CATransform3DIsIdentity(view->layer()->transform()));

  // A replaced running animation stops unfinished.
  auto first = CABasicAnimation::animationWithKeyPath("opacity");
  // No from value is given, so the fade starts at the layer's current opacity of 1 and stands at
  // 0.5 after half its second.
  first->setToValue(0.0);
  first->setDuration(1);
  first->setDelegate(delegate);
  view->layer()->addAnimation(first, "fade");
  clock.advance(0.5);
  EXPECT_NEAR(number(view->layer()->presentationValueForKeyPath("opacity")), 0.5, 1e-6);
  // The log is shared with the pop-up and also holds this fade's start, so it is emptied to leave
  // the replacement's effect alone.
  delegate->log.clear();
  // Using the key "fade" again pushes the running animation out. The new one has no delegate, so
  // the single entry comes from the old one, delivered on the next turn.
  view->layer()->addAnimation(CABasicAnimation::animationWithKeyPath("opacity"), "fade");
  clock.advance(0);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"stop unfinished"}));
}

}  // namespace
}  // namespace qimu
