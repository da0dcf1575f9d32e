/*
 * Takes the touches of a window through their phases, keeping the touches that are down and the
 * recognisers taking part in the application context. A delivery records new touches, sends the
 * phase to recognisers, then to views, forgets finished touches and last of all settles.
 * Recognisers go first because one that recognises marks its touches as taken, and the views' turn
 * then skips them. Handlers may call back in here, so several loops run over copies, and depth
 * holds settling back until the outermost delivery is over.
 */
#include "platform/ui/touch_delivery.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "platform/foundation/app_context.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_view.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

// A touch that comes down this soon after the last tap ended, this near it, is one more tap;
// a touch that moved further than kTapMovement is no tap.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 45;
constexpr double kTapMovement = 10;

// What is remembered of one touch from its beginning until it ends or is cancelled. The list of
// recognisers is fixed when the touch begins, so one added to a view later is not shown this
// touch.
struct TrackedTouch {
  UITouchPtr touch;
  CGPoint start;
  std::vector<std::weak_ptr<UIGestureRecognizer>> recognizers;
  // A recogniser took the touch from its view.
  bool cancelledInView = false;
  // The view has heard the touch begin (false while a scroll view delays it).
  bool viewBegan = true;
};

struct TouchDeliveryState {
  std::vector<TrackedTouch> touches;
  // Strong: a recogniser taking part stays alive until it is reset.
  std::vector<UIGestureRecognizerPtr> active;
  // Deliveries now running, counting nested ones; settle does nothing until it is back to 0.
  int depth = 0;
  bool settling = false;
  // Minus infinity stands for no earlier tap: the time since then is infinite, so the next touch
  // counts as a first tap.
  double lastTapEnd = -std::numeric_limits<double>::infinity();
  CGPoint lastTapPoint;
  unsigned lastTapCount = 0;
};

TouchDeliveryState& deliveryState() { return AppContext::current().state<TouchDeliveryState>(); }

// The pointer leads into the vector and holds only until a touch is added or removed, so callers
// look it up again after calling out.
TrackedTouch* tracked(TouchDeliveryState& s, const UITouch* touch) {
  for (auto& t : s.touches) {
    if (t.touch.get() == touch) return &t;
  }
  return nullptr;
}

bool isWatching(UIGestureRecognizerState state) {
  return state == UIGestureRecognizerState::Possible || state == UIGestureRecognizerState::Began ||
         state == UIGestureRecognizerState::Changed;
}

bool hasRecognized(UIGestureRecognizerState state) {
  return state == UIGestureRecognizerState::Began || state == UIGestureRecognizerState::Changed ||
         state == UIGestureRecognizerState::Ended;
}

// The recognisers a touch beginning in `view` is shown to: the view's and its ancestors',
// innermost first, each view's in the order they were added.
std::vector<UIGestureRecognizerPtr> recognizersFor(UIView* view, UITouch& touch) {
  // Disabled recognisers are left out before their delegate is asked; one without a delegate takes
  // the touch.
  std::vector<UIGestureRecognizerPtr> out;
  for (UIView* v = view; v; v = v->superview()) {
    for (const auto& r : v->gestureRecognizers()) {
      if (!r->isEnabled()) continue;
      if (auto d = r->delegate(); d && !d->shouldReceiveTouch(*r, touch)) continue;
      out.push_back(r);
    }
  }
  return out;
}

void sendToRecognizer(UIGestureRecognizer& r, const std::vector<UITouchPtr>& touches,
                      UITouchPhase phase, UIEvent* event) {
  switch (phase) {
    case UITouchPhase::Began:
      r.touchesBegan(touches, event);
      break;
    case UITouchPhase::Moved:
    case UITouchPhase::Stationary:
      r.touchesMoved(touches, event);
      break;
    case UITouchPhase::Ended:
      r.touchesEnded(touches, event);
      break;
    case UITouchPhase::Cancelled:
      r.touchesCancelled(touches, event);
      break;
  }
}

void sendToView(UIView& view, const std::vector<UITouchPtr>& touches, UITouchPhase phase,
                UIEvent* event) {
  switch (phase) {
    case UITouchPhase::Began:
      view.touchesBegan(touches, event);
      break;
    case UITouchPhase::Moved:
    case UITouchPhase::Stationary:
      view.touchesMoved(touches, event);
      break;
    case UITouchPhase::Ended:
      view.touchesEnded(touches, event);
      break;
    case UITouchPhase::Cancelled:
      view.touchesCancelled(touches, event);
      break;
  }
}

// The view of a delayed touch hears it begin (as the touch is now).
void deliverDelayedBegin(const UITouchPtr& touch) {
  TouchDeliveryState& s = deliveryState();
  TrackedTouch* t = tracked(s, touch.get());
  UIViewPtr view = touch->view();
  // Both the timer and a quick end come here, and whichever is second finds viewBegan set and does
  // nothing. A touch already over is no longer tracked, and one taken by a recogniser stays
  // unheard.
  if (!t || t->viewBegan || t->cancelledInView || !view) return;
  t->viewBegan = true;
  UIEvent event(UIEventType::Touches, Clock::current().now());
  for (const auto& other : s.touches) event.addTouch(other.touch);
  const UITouchPhase phase = touch->phase();
  // The view must see a touch that begins, though it may have moved or ended by now; the true
  // phase is put back afterwards for the delivery that is under way.
  touch->setPhase(UITouchPhase::Began);
  view->touchesBegan({touch}, &event);
  touch->setPhase(phase);
}

void beginTouch(TouchDeliveryState& s, UIWindow& window, const UITouchPtr& touch, UIEvent& event,
                double madeAt) {
  const double now = Clock::current().now();
  const CGPoint p = touch->windowLocation();
  // Both limits are inclusive. After a first tap that ended at 10.00, a touch at 10.30 and 30
  // points away has count 2; at 10.40 it would start again at 1.
  const bool repeat = now - s.lastTapEnd <= kMultiTapInterval &&
                      std::hypot(p.x - s.lastTapPoint.x, p.y - s.lastTapPoint.y) <= kMultiTapDistance;
  touch->setTapCount(repeat ? s.lastTapCount + 1 : 1);
  touch->setTimestamp(madeAt);
  touch->setPhase(UITouchPhase::Began);
  touch->setWindow(std::static_pointer_cast<UIWindow>(window.sharedView()));
  UIView* hit = window.hitTest(p, &event);
  // Set before the recognisers are gathered, because their delegates are handed the touch and may
  // ask for its view. A touch that hits nothing is still tracked, with no view and no recognisers.
  touch->setView(hit ? hit->sharedView() : nullptr);
  TrackedTouch t{touch, p, {}, false, true};
  if (hit) {
    for (auto& r : recognizersFor(hit, *touch)) {
      t.recognizers.push_back(r);
      // A recogniser may already be here, from another finger or from an earlier tap it is still
      // waiting on; it is listed once.
      if (std::find(s.active.begin(), s.active.end(), r) == s.active.end()) s.active.push_back(r);
    }
  }
  // Inside the content of a scroll view that delays content touches, the view hears the
  // touch later, if the scroll view has not taken it by then.
  for (UIView* v = hit ? hit->superview() : nullptr; v; v = v->superview()) {
    // The search starts above the hit view, so a touch on the scroll view itself, outside its
    // subviews, is delayed only if another scroll view encloses it.
    auto* scrollView = dynamic_cast<UIScrollView*>(v);
    if (scrollView && scrollView->delaysContentTouches()) {
      t.viewBegan = false;
      break;
    }
  }
  const bool delayed = !t.viewBegan;
  s.touches.push_back(std::move(t));
  if (delayed) {
    // Weak, so that the waiting timer does not keep a finished touch alive.
    std::weak_ptr<UITouch> weak = touch;
    RunLoop::main().performAfter(TouchDelivery::kContentTouchDelay, &s, [weak] {
      if (auto held = weak.lock()) deliverDelayedBegin(held);
    });
  }
}

}  // namespace

void TouchDelivery::deliver(UIWindow& window, const std::vector<UITouchPtr>& touches,
                            UITouchPhase phase, std::optional<double> madeAt) {
  TouchDeliveryState& s = deliveryState();
  // Keeps the window alive should a handler let go of it during the delivery.
  auto keepWindow = window.sharedView();
  // Returning before anything is tracked also silences the later phases of these touches, which
  // are then not among the known ones below.
  if (phase == UITouchPhase::Began &&
      UIApplication::sharedApplication()->isIgnoringInteractionEvents()) {
    return;
  }
  const double now = Clock::current().now();
  UIEvent event(UIEventType::Touches, now);
  ++s.depth;
  if (phase == UITouchPhase::Began) {
    // Every new touch is recorded before any recogniser or view hears of one, so the event shows
    // them all together.
    for (const auto& touch : touches) beginTouch(s, window, touch, event, madeAt.value_or(now));
  }
  std::vector<UITouchPtr> known;
  for (const auto& touch : touches) {
    if (tracked(s, touch.get())) known.push_back(touch);
    touch->setPhase(phase);
    touch->setTimestamp(madeAt.value_or(now));
  }
  // The event carries all touches that are down, not only those changing in this phase.
  for (const auto& t : s.touches) event.addTouch(t.touch);

  // Recognisers first, each with the touches it watches.
  std::vector<UIGestureRecognizerPtr> order = s.active;
  for (const auto& r : order) {
    std::vector<UITouchPtr> mine;
    for (const auto& touch : known) {
      TrackedTouch* t = tracked(s, touch.get());
      if (!t) continue;
      for (const auto& w : t->recognizers) {
        if (w.lock() == r) mine.push_back(touch);
      }
    }
    // The state is read just before the call, so a recogniser that was made to fail earlier in
    // this loop is passed over.
    if (mine.empty() || !isWatching(r->state())) continue;
    sendToRecognizer(*r, mine, phase, &event);
  }

  // Then the views, each with its touches that no recogniser took.
  std::vector<std::pair<UIViewPtr, std::vector<UITouchPtr>>> byView;
  for (const auto& touch : known) {
    TrackedTouch* t = tracked(s, touch.get());
    UIViewPtr view = touch->view();
    // A touch taken during the recognisers' turn stops here: its view has been told of the
    // cancellation and must not hear this phase too.
    if (!t || t->cancelledInView || !view) continue;
    if (!t->viewBegan) {
      // Held back: a tap that ends meanwhile still reaches the view, begin and end.
      if (phase != UITouchPhase::Ended) continue;
      deliverDelayedBegin(touch);
    }
    // Touches of one view are gathered so that two fingers on it arrive in one call.
    auto it = std::find_if(byView.begin(), byView.end(),
                           [&](const auto& entry) { return entry.first == view; });
    if (it == byView.end()) {
      byView.push_back({view, {touch}});
    } else {
      it->second.push_back(touch);
    }
  }
  for (auto& [view, viewTouches] : byView) sendToView(*view, viewTouches, phase, &event);

  // Touches are forgotten only now, since the steps above look them up, and before settle, which
  // waits for none to be left.
  if (phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled) {
    for (const auto& touch : known) {
      const CGPoint start = tracked(s, touch.get())->start;
      const CGPoint end = touch->windowLocation();
      // Only start and end are compared, not the path between. An end 6 across and 8 down from the
      // start is 10 away and still a tap.
      if (phase == UITouchPhase::Ended &&
          std::hypot(end.x - start.x, end.y - start.y) <= kTapMovement) {
        s.lastTapEnd = now;
        s.lastTapPoint = end;
        s.lastTapCount = touch->tapCount();
      } else {
        // A drag or a cancelled touch breaks the series, so the next touch counts as a first tap.
        s.lastTapEnd = -std::numeric_limits<double>::infinity();
      }
      s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                     [&](const TrackedTouch& t) { return t.touch == touch; }),
                      s.touches.end());
    }
  }
  --s.depth;
  settle();
}

std::vector<UITouchPtr> TouchDelivery::activeTouches() {
  std::vector<UITouchPtr> out;
  for (const auto& t : deliveryState().touches) out.push_back(t.touch);
  return out;
}

std::vector<UIGestureRecognizerPtr> TouchDelivery::activeRecognizers() { return deliveryState().active; }

bool TouchDelivery::isActive(const UIGestureRecognizer& recognizer) {
  for (const auto& r : deliveryState().active) {
    if (r.get() == &recognizer) return true;
  }
  return false;
}

// One delegate's consent is enough; with no delegate on either side the answer is no.
bool TouchDelivery::mayRecognizeSimultaneously(UIGestureRecognizer& a, UIGestureRecognizer& b) {
  if (auto d = a.delegate(); d && d->shouldRecognizeSimultaneouslyWithGestureRecognizer(a, b))
    return true;
  if (auto d = b.delegate(); d && d->shouldRecognizeSimultaneouslyWithGestureRecognizer(b, a))
    return true;
  return false;
}

bool TouchDelivery::isBlockedByRecognizedGesture(UIGestureRecognizer& recognizer) {
  for (const auto& other : std::vector<UIGestureRecognizerPtr>(deliveryState().active)) {
    if (other.get() == &recognizer || !hasRecognized(other->state())) continue;
    if (mayRecognizeSimultaneously(recognizer, *other)) continue;
    // Both must agree: the other has to be able to prevent, and this one to be prevented.
    if (other->canPreventGestureRecognizer(recognizer) &&
        recognizer.canBePreventedByGestureRecognizer(*other)) {
      return true;
    }
  }
  return false;
}

void TouchDelivery::recognizerDidRecognize(UIGestureRecognizer& recognizer) {
  TouchDeliveryState& s = deliveryState();
  const std::vector<UIGestureRecognizerPtr> others = s.active;
  for (const auto& other : others) {
    // Only recognisers still undecided can be made to fail; one that has already begun goes on.
    if (other.get() == &recognizer || other->state() != UIGestureRecognizerState::Possible) continue;
    bool waitsForIt = false;
    for (const auto& required : other->requiredToFail()) {
      if (required.get() == &recognizer) waitsForIt = true;
    }
    // Decided before the delegates are asked: a single tap that requires a double tap to fail has
    // lost once the double tap recognises, even if both could run together.
    if (waitsForIt) {
      other->failIfPossible();
      continue;
    }
    if (mayRecognizeSimultaneously(recognizer, *other)) continue;
    if (recognizer.canPreventGestureRecognizer(*other) &&
        other->canBePreventedByGestureRecognizer(recognizer)) {
      other->failIfPossible();
    }
  }
  if (!recognizer.cancelsTouchesInView()) return;
  UIEvent event(UIEventType::Touches, Clock::current().now());
  for (const auto& t : s.touches) event.addTouch(t.touch);
  for (auto& t : s.touches) {
    const bool watched = std::any_of(t.recognizers.begin(), t.recognizers.end(),
                                     [&](const auto& w) { return w.lock().get() == &recognizer; });
    if (!watched || t.cancelledInView) continue;
    // Set also for a touch still held back, so that its delayed begin finds the mark and stays
    // silent.
    t.cancelledInView = true;
    // A view that never heard the touch begin hears nothing of it.
    if (!t.viewBegan) continue;
    const UITouchPtr& touch = t.touch;
    if (UIViewPtr view = touch->view()) {
      const UITouchPhase phase = touch->phase();
      touch->setPhase(UITouchPhase::Cancelled);
      view->touchesCancelled({touch}, &event);
      touch->setPhase(phase);
    }
  }
}

void TouchDelivery::recognizerDidFail(UIGestureRecognizer& recognizer) {
  const std::vector<UIGestureRecognizerPtr> others = deliveryState().active;
  for (const auto& other : others) {
    if (other.get() == &recognizer || !other->isWaitingForFailure()) continue;
    for (const auto& required : other->requiredToFail()) {
      if (required.get() == &recognizer) {
        other->requirementDidSettle();
        // One call is enough, even if the same requirement is listed twice.
        break;
      }
    }
  }
}

void TouchDelivery::settle() {
  TouchDeliveryState& s = deliveryState();
  // Failing and resetting recognisers can lead back here, and settling turns such nested calls
  // away.
  if (s.depth > 0 || s.settling || !s.touches.empty()) return;
  s.settling = true;
  // With every touch gone, a recogniser that neither waits for another one nor for more
  // touches has seen all it will see: it fails (which may let those waiting for it go on).
  for (bool changed = true; changed;) {
    // Failing one recogniser can free another, so passes repeat until one changes nothing. If A
    // waits for B, the first pass skips A and fails B; a later pass can then fail A.
    changed = false;
    for (const auto& r : std::vector<UIGestureRecognizerPtr>(s.active)) {
      if (r->state() == UIGestureRecognizerState::Possible && !r->isWaitingForFailure() &&
          !r->expectsFurtherTouches()) {
        r->failIfPossible();
        changed = true;
      }
    }
  }
  std::vector<UIGestureRecognizerPtr> done;
  for (const auto& r : s.active) {
    // Those still waiting or in progress stay active for a later call to settle.
    if (!isWatching(r->state())) done.push_back(r);
  }
  for (const auto& r : done) {
    // Taken out before the reset, so isActive already answers no during it; done keeps the
    // recogniser alive meanwhile.
    s.active.erase(std::find(s.active.begin(), s.active.end(), r));
    r->reset();
  }
  s.settling = false;
}

}  // namespace qimu
