// The view animations of UIView: describing them (blocks, begin/commit), turning the
// changes made meanwhile into layer animations, and delivering completions on the clock.
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform/foundation/app_context.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ca_basic_animation.h"
#include "platform/ui/ca_transition.h"
#include "platform/ui/ui_view.h"
#include "platform/ui/view_animation_context.h"

namespace qimu {
namespace {

// One property change noted while a description was open. The layer is held weakly, so one freed
// before the commit is skipped instead of kept alive.
struct Change {
  std::weak_ptr<Object> layer;
  std::string keyPath;
  AnimationValue from;
  AnimationValue to;
};

struct Transition {
  std::weak_ptr<Object> layer;
  std::string type;
  std::string subtype;
};

// A view animation being described.
struct Description {
  // True for beginAnimations. It decides whether the setAnimation... setters apply and whether
  // finish calls didStop or the completion.
  bool oldStyle = false;
  // False inside performWithoutAnimation and in a transition's non-animated content.
  bool animates = true;
  // The part that outlives the commit: it is copied into the running list and handed out by
  // runningAnimations.
  UIViewAnimationRecord record;
  double repeatCount = 0;
  bool autoreverses = false;
  bool beginsFromCurrentState = false;
  // Set when the delegate was alive at the time it was given. Without it commit schedules no
  // willStart and finish calls no didStop.
  bool hasDelegate = false;
  std::weak_ptr<Object> delegate;
  UIView::AnimationWillStartHandler willStart;
  UIView::AnimationDidStopHandler didStop;
  UIView::AnimationCompletion completion;
  std::vector<Change> changes;
  std::vector<Transition> transitions;
};

// A committed animation whose end has not been delivered yet; finish finds it by its serial.
struct Running {
  uint64_t serial = 0;
  UIViewAnimationRecord record;
};

struct AnimationState {
  // A stack whose back is the innermost description. Nested animations push onto it and may move
  // its elements, so hold no reference or pointer into it while caller code runs.
  std::vector<Description> open;
  std::vector<Running> running;
  bool enabled = true;
  uint64_t nextSerial = 1;
};

// The application context's animations.
AnimationState& animationState() {
  return AppContext::current().state<AnimationState>();
}

// Only its address is used, as the tag of the run loop calls made by commit.
int g_runningTag;

double animationNow() { return Clock::current().now(); }

// EaseInOut leaves the switch and shares the last return with any value that has no case, such as
// an unknown curve number taken from the options.
CAMediaTimingFunction timingFor(UIViewAnimationCurve curve) {
  switch (curve) {
    case UIViewAnimationCurve::EaseIn:
      return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
    case UIViewAnimationCurve::EaseOut:
      return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
    case UIViewAnimationCurve::Linear:
      return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
    case UIViewAnimationCurve::EaseInOut:
      break;
  }
  return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
}

// The curve sits in bits 16 to 19: options of 0x20000 give curve number 2. The number is cast
// unchecked, and timingFor copes with one that has no enumerator.
UIViewAnimationCurve curveOf(UIViewAnimationOptions options) {
  return static_cast<UIViewAnimationCurve>((options >> 16) & 0xF);
}

// The CATransition type and subtype of a transition among the options.
std::pair<std::string, std::string> transitionOf(UIViewAnimationOptions options) {
  // The transition number sits in bits 20 to 23, so 0x500000 gives 5, a fade. Zero and unlisted
  // numbers give an empty type, which transitionWithView takes as no transition.
  switch ((options >> 20) & 0xF) {
    case 1: return {kCATransitionFlip, kCATransitionFromLeft};
    case 2: return {kCATransitionFlip, kCATransitionFromRight};
    case 3: return {kCATransitionPageCurl, kCATransitionFromBottom};
    case 4: return {kCATransitionPageUnCurl, kCATransitionFromTop};
    case 5: return {kCATransitionFade, ""};
    case 6: return {kCATransitionFlip, kCATransitionFromTop};
    case 7: return {kCATransitionFlip, kCATransitionFromBottom};
    default: return {"", ""};
  }
}

std::pair<std::string, std::string> transitionOf(UIViewAnimationTransition transition) {
  switch (transition) {
    case UIViewAnimationTransition::FlipFromLeft: return {kCATransitionFlip, kCATransitionFromLeft};
    case UIViewAnimationTransition::FlipFromRight:
      return {kCATransitionFlip, kCATransitionFromRight};
    case UIViewAnimationTransition::CurlUp: return {kCATransitionPageCurl, kCATransitionFromBottom};
    case UIViewAnimationTransition::CurlDown: return {kCATransitionPageUnCurl, kCATransitionFromTop};
    case UIViewAnimationTransition::None: break;
  }
  return {"", ""};
}

// Null when nothing is open or when a block description is innermost, even if a beginAnimations is
// open around that block. The pointer is good only until the stack next changes.
Description* openOldStyle() {
  auto& open = animationState().open;
  if (open.empty() || !open.back().oldStyle) return nullptr;
  return &open.back();
}

// A new description inside the innermost open one: it takes that one's duration and curve
// unless its options override them, and never animates inside a non-animating one.
Description describe(double duration, double delay, UIViewAnimationOptions options) {
  Description d;
  d.record.duration = duration;
  d.record.delay = delay;
  d.record.options = options;
  d.record.curve = curveOf(options);
  // With an outer duration of 0.5, an inner 0.2 becomes 0.5 unless the override option is set.
  // Delay, repeat count and autoreverse are not inherited.
  if (!animationState().open.empty()) {
    const Description& outer = animationState().open.back();
    if (!(options & UIViewAnimationOptionOverrideInheritedDuration)) {
      d.record.duration = outer.record.duration;
    }
    if (!(options & UIViewAnimationOptionOverrideInheritedCurve)) {
      d.record.curve = outer.record.curve;
    }
    // No option overrides this, so content inside performWithoutAnimation stays still however
    // deeply it is nested.
    d.animates = outer.animates;
  }
  if (options & UIViewAnimationOptionRepeat) {
    d.repeatCount = std::numeric_limits<double>::infinity();
  }
  d.autoreverses = (options & UIViewAnimationOptionAutoreverse) != 0;
  d.beginsFromCurrentState = (options & UIViewAnimationOptionBeginFromCurrentState) != 0;
  return d;
}

// Seconds from the commit to the end of the animation; infinite for a repeating one.
double totalTime(const Description& d) {
  if (!animationState().enabled || !d.animates) return 0;
  // A repeat count of 0 means one run. Delay 0.5, duration 0.2, count 3 and autoreverse give 0.5 +
  // 0.2 * 3 * 2 = 1.7 seconds. Call this with a duration above zero, as commit does: zero times an
  // infinite count is not a number, and the isinf test would miss it.
  const double runs = d.repeatCount > 0 ? d.repeatCount : 1;
  return std::max(0.0, d.record.delay) +
         std::max(0.0, d.record.duration) * runs * (d.autoreverses ? 2 : 1);
}

// Removes the entry before calling out, so a handler that reads runningAnimations no longer sees
// this one, and a handler that commits a new animation cannot disturb the loop over the list.
void finish(uint64_t serial, Description d) {
  auto& running = animationState().running;
  for (auto it = running.begin(); it != running.end(); ++it) {
    if (it->serial == serial) {
      running.erase(it);
      break;
    }
  }
  if (d.oldStyle) {
    // The delegate may have gone since the commit, so it is checked again here.
    const bool delegateAlive = d.hasDelegate && !d.delegate.expired();
    if (delegateAlive && d.didStop) d.didStop(d.record.name, true, d.record.context);
  } else if (d.completion) {
    d.completion(true);
  }
}

// Turns the description's changes and transitions into layer animations and schedules its
// end.
void commit(Description d) {
  const double t = animationNow();
  d.record.startTime = t;
  // When this is false no layer animation is added, but the description still goes through the run
  // loop with a total of 0, so its completion is delivered all the same.
  const bool animating = animationState().enabled && d.animates && d.record.duration > 0;
  // An absolute clock time: a commit at 100.0 with a delay of 0.5 begins at 100.5. Without a delay
  // it stays 0.
  const double begin = d.record.delay > 0 ? t + d.record.delay : 0;
  if (animating) {
    for (const Change& change : d.changes) {
      auto object = change.layer.lock();
      if (!object) continue;
      // The cast holds because addViewAnimationForChange, the one place that records changes,
      // takes a CALayer.
      auto& layer = static_cast<CALayer&>(*object);
      auto animation = CABasicAnimation::animationWithKeyPath(change.keyPath);
      // Continue from what is shown when the property is already animating.
      AnimationValue from = change.from;
      if (d.beginsFromCurrentState && layer.animationForKey(change.keyPath)) {
        if (auto shown = layer.presentationValueForKeyPath(change.keyPath)) from = *shown;
      }
      animation->setFromValue(from);
      animation->setToValue(change.to);
      animation->setDuration(d.record.duration);
      animation->setBeginTime(begin);
      animation->setTimingFunction(timingFor(d.record.curve));
      animation->setRepeatCount(d.repeatCount);
      animation->setAutoreverses(d.autoreverses);
      // Shows the old value during the delay; otherwise the layer would show its new value until
      // the begin time and then jump back.
      if (d.record.delay > 0) animation->setFillMode(kCAFillModeBackwards);
      // The key path doubles as the animation's key, which is what the beginsFromCurrentState
      // check above looks up.
      layer.addAnimation(animation, change.keyPath);
    }
  }
  // Counts recorded changes, not distinct layers: two properties changed on one layer give 2. It
  // must be read before the changes are cleared below.
  d.record.animatedLayerCount = d.changes.size();
  for (const Transition& transition : d.transitions) {
    auto object = transition.layer.lock();
    if (!object) continue;
    // Noted even when nothing animates, so the record still tells which transition was asked for.
    d.record.transitionType = transition.type;
    d.record.transitionSubtype = transition.subtype;
    if (!animating) continue;
    auto animation = CATransition::animation();
    animation->setType(transition.type);
    animation->setSubtype(transition.subtype);
    animation->setDuration(d.record.duration);
    animation->setBeginTime(begin);
    animation->setTimingFunction(timingFor(d.record.curve));
    static_cast<CALayer&>(*object).addAnimation(animation, kCATransition);
  }
  // The description now waits in the run loop until the end, and its changes are no longer needed.
  d.changes.clear();

  const double total = animating ? totalTime(d) : 0;
  // Returning here also means that an endless animation gets no serial, no entry in the running
  // list and no willStart call.
  if (std::isinf(total)) {
    // A repeating animation runs until its layers drop it; it never completes.
    return;
  }
  const uint64_t serial = animationState().nextSerial++;
  animationState().running.push_back(Running{serial, d.record});
  // Copies are taken because the description itself is moved into the didStop call below. The
  // delegate is held weakly and tested when the call comes, after the delay.
  if (d.oldStyle && d.hasDelegate && d.willStart) {
    auto delegate = d.delegate;
    auto willStart = d.willStart;
    auto name = d.record.name;
    auto context = d.record.context;
    RunLoop::main().performAfter(animating ? d.record.delay : 0, &g_runningTag, "willStart",
                                 [delegate, willStart, name, context] {
                                   if (!delegate.expired()) willStart(name, context);
                                 });
  }
  // The lambda is mutable so that it can move the description out to finish, which makes it good
  // for one call.
  RunLoop::main().performAfter(total, &g_runningTag, "didStop",
                               [serial, d = std::move(d)]() mutable { finish(serial, std::move(d)); });
}

}  // namespace

// Notes a change in the innermost open description; the layer animation itself is made at commit.
// With nothing open, or with animations off, the change is simply not animated.
void addViewAnimationForChange(CALayer& layer, const std::string& keyPath,
                               const AnimationValue& from, const AnimationValue& to) {
  auto& open = animationState().open;
  if (open.empty() || !open.back().animates || !animationState().enabled) return;
  std::weak_ptr<Object> weak = layer.weak_from_this();
  // A layer not owned by a shared pointer cannot be held weakly, so its change is not animated.
  if (weak.expired()) return;
  auto& changes = open.back().changes;
  for (Change& change : changes) {
    // A freed layer locks to null and so cannot match a new layer at the same address. Changing 0
    // to 0.5 and then 0.5 to 1 leaves one change from 0 to 1.
    if (change.layer.lock().get() == &layer && change.keyPath == keyPath) {
      // Changed again in the same animation: from the first old value to the last new one.
      change.to = to;
      return;
    }
  }
  changes.push_back(Change{weak, keyPath, from, to});
}

// ---- Block animations ----

void UIView::animateWithDuration(double duration, const AnimationsBlock& animations,
                                 AnimationCompletion completion) {
  // No options means no override, so a nested call runs with the outer duration and curve.
  animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                 const AnimationsBlock& animations,
                                 AnimationCompletion completion) {
  Description d = describe(duration, delay, options);
  d.completion = std::move(completion);
  animationState().open.push_back(std::move(d));
  if (animations) animations();
  // Fetched anew from the stack, since nested animations in the block may have moved it. The block
  // must leave the stack as it found it, with each beginAnimations matched by a commitAnimations.
  Description done = std::move(animationState().open.back());
  animationState().open.pop_back();
  commit(std::move(done));
}

void UIView::transitionWithView(const UIViewPtr& view, double duration,
                                UIViewAnimationOptions options, const AnimationsBlock& animations,
                                AnimationCompletion completion) {
  // The override keeps the given duration even inside another animation; the curve is still
  // inherited unless the options say otherwise.
  Description d = describe(duration, 0, options | UIViewAnimationOptionOverrideInheritedDuration);
  d.completion = std::move(completion);
  const auto [type, subtype] = transitionOf(options);
  if (view && !type.empty()) d.transitions.push_back(Transition{view->layer(), type, subtype});
  const bool animatedContent = (options & UIViewAnimationOptionAllowAnimatedContent) != 0;
  const bool outerAnimates = d.animates;
  // While the block runs, a false value here stops addViewAnimationForChange from recording and
  // also stills animations nested in the block.
  d.animates = outerAnimates && animatedContent;
  animationState().open.push_back(std::move(d));
  if (animations) animations();
  Description done = std::move(animationState().open.back());
  animationState().open.pop_back();
  // Restored before the commit, which would otherwise treat the transition itself as not
  // animating.
  done.animates = outerAnimates;
  if (!animatedContent) done.changes.clear();
  commit(std::move(done));
}

void UIView::transitionFromView(const UIViewPtr& fromView, const UIViewPtr& toView,
                                double duration, UIViewAnimationOptions options,
                                AnimationCompletion completion) {
  // With either view missing nothing happens, and the completion is not called.
  if (!fromView || !toView) return;
  // The raw pointer is enough: the swap runs before transitionWithView returns, and host below
  // keeps the container alive until then.
  UIView* container = fromView->superview();
  const AnimationsBlock swap = [fromView, toView, options, container] {
    if (options & UIViewAnimationOptionShowHideTransitionViews) {
      fromView->setHidden(true);
      toView->setHidden(false);
      return;
    }
    // The insertion comes first because fromView must still be in the container to mark the
    // position.
    if (container) container->insertSubviewAbove(toView, fromView.get());
    fromView->removeFromSuperview();
  };
  // The transition goes on the container, whose content is what changes; without one it falls back
  // to fromView.
  UIViewPtr host = container ? container->sharedView() : fromView;
  transitionWithView(host, duration, options, swap, std::move(completion));
}

void UIView::performWithoutAnimation(const AnimationsBlock& actions) {
  // This description is popped without a commit. It exists so that changes are not recorded and
  // nested descriptions inherit its false animates; their completions still come, with no delay.
  Description d;
  d.animates = false;
  animationState().open.push_back(std::move(d));
  if (actions) actions();
  animationState().open.pop_back();
}

// Read both when a change is recorded and at commit. Layer animations already added are left
// alone.
void UIView::setAnimationsEnabled(bool enabled) { animationState().enabled = enabled; }

bool UIView::areAnimationsEnabled() { return animationState().enabled; }

// ---- Begin and commit ----

void UIView::beginAnimations(std::string animationID, Value context) {
  // Starts from 0.2 seconds and takes neither duration nor curve from an outer description, though
  // it still inherits whether to animate.
  Description d = describe(0.2, 0, UIViewAnimationOptionOverrideInheritedDuration |
                                       UIViewAnimationOptionOverrideInheritedCurve);
  d.oldStyle = true;
  // The override flags served only describe and are kept out of the record.
  d.record.options = 0;
  d.record.name = std::move(animationID);
  d.record.context = std::move(context);
  animationState().open.push_back(std::move(d));
}

void UIView::commitAnimations() {
  // A commit is ignored when no beginAnimations is innermost, so it cannot close a block's
  // description.
  if (!openOldStyle()) return;
  Description done = std::move(animationState().open.back());
  animationState().open.pop_back();
  commit(std::move(done));
}

// Read at commit, so it also covers changes made earlier in the same begin and commit pair. The
// same goes for the setters below.
void UIView::setAnimationDuration(double duration) {
  if (auto* d = openOldStyle()) d->record.duration = duration;
}

void UIView::setAnimationDelay(double delay) {
  if (auto* d = openOldStyle()) d->record.delay = delay;
}

void UIView::setAnimationCurve(UIViewAnimationCurve curve) {
  if (auto* d = openOldStyle()) d->record.curve = curve;
}

// 0 counts as one run, and infinity makes an animation that does not complete.
void UIView::setAnimationRepeatCount(double count) {
  if (auto* d = openOldStyle()) d->repeatCount = count;
}

void UIView::setAnimationRepeatAutoreverses(bool autoreverses) {
  if (auto* d = openOldStyle()) d->autoreverses = autoreverses;
}

void UIView::setAnimationBeginsFromCurrentState(bool fromCurrentState) {
  if (auto* d = openOldStyle()) d->beginsFromCurrentState = fromCurrentState;
}

void UIView::setAnimationDelegate(std::weak_ptr<Object> delegate) {
  if (auto* d = openOldStyle()) {
    // Must be read before the move on the next line empties the parameter.
    d->hasDelegate = !delegate.expired();
    d->delegate = std::move(delegate);
  }
}

void UIView::setAnimationWillStartSelector(AnimationWillStartHandler handler) {
  if (auto* d = openOldStyle()) d->willStart = std::move(handler);
}

void UIView::setAnimationDidStopSelector(AnimationDidStopHandler handler) {
  if (auto* d = openOldStyle()) d->didStop = std::move(handler);
}

void UIView::setAnimationTransition(UIViewAnimationTransition transition, const UIViewPtr& view,
                                    bool cache) {
  (void)cache;
  auto* d = openOldStyle();
  if (!d || !view) return;
  const auto [type, subtype] = transitionOf(transition);
  // A description holds one transition: a later call replaces the earlier one, and None removes
  // it.
  d->transitions.clear();
  if (!type.empty()) d->transitions.push_back(Transition{view->layer(), type, subtype});
}

// ---- Reading ----

std::vector<UIViewAnimationRecord> UIView::runningAnimations() {
  // Copies in commit order. An animation is listed from its commit until finish runs, even one
  // that has no duration.
  std::vector<UIViewAnimationRecord> records;
  for (const auto& r : animationState().running) records.push_back(r.record);
  return records;
}

}  // namespace qimu
