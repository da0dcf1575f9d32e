#include "platform/ui/touch_injector.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/foundation/app_context.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/ustring.h"
#include "platform/ui/touch_delivery.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/selectable_content.h"
#include "platform/ui/ui_key_input.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_text_field.h"
#include "platform/ui/ui_touch.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

struct InjectorState {
  // When the last injected input is over.
  double freeAt = 0;
  // Scheduled steps not yet delivered, in the order they were asked for, each with its time
  // (never before the one ahead of it): delivered in that order, whatever the clock's readings.
  std::deque<std::pair<double, std::function<void()>>> steps;
  bool drainScheduled = false;
};

InjectorState& injector() { return AppContext::current().state<InjectorState>(); }

double startTime() {
  InjectorState& s = injector();
  const double now = Clock::current().now();
  return std::max(now, s.freeAt);
}

void occupyUntil(double end) { injector().freeAt = end + TouchInjector::kGestureGap; }

void drainSteps();

// Asks the main loop to deliver the first waiting step when its time comes.
void scheduleDrain() {
  InjectorState& s = injector();
  if (s.drainScheduled || s.steps.empty()) return;
  s.drainScheduled = true;
  const double delay = s.steps.front().first - Clock::current().now();
  RunLoop::main().performAfter(delay, &s, [] {
    injector().drainScheduled = false;
    drainSteps();
  });
}

// Delivers every step whose time has come, first asked first.
void drainSteps() {
  InjectorState& s = injector();
  const double now = Clock::current().now();
  while (!s.steps.empty() && s.steps.front().first <= now) {
    std::function<void()> step = std::move(s.steps.front().second);
    s.steps.pop_front();
    step();
  }
  scheduleDrain();
}

// Runs `step` at clock time `at` on the main loop, after every step asked for before it.
void scheduleAt(double at, std::function<void()> step) {
  InjectorState& s = injector();
  if (!s.steps.empty()) at = std::max(at, s.steps.back().first);
  s.steps.emplace_back(at, std::move(step));
  scheduleDrain();
}

// The window a touch at a point of the key window comes down in: the topmost shown window
// that takes it there, else the key window.
std::shared_ptr<UIWindow> windowForTouch(CGPoint keyWindowPoint, CGPoint& local) {
  auto app = UIApplication::sharedApplication();
  auto key = app->keyWindow();
  const CGPoint origin = key ? key->frame().origin : CGPoint{};
  const CGPoint screen{keyWindowPoint.x + origin.x, keyWindowPoint.y + origin.y};
  auto windows = app->windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const auto& w = *it;
    if (w->isHidden()) continue;
    const CGPoint p{screen.x - w->frame().origin.x, screen.y - w->frame().origin.y};
    if (w->hitTest(p, nullptr)) {
      local = p;
      return w;
    }
  }
  local = keyWindowPoint;
  return key;
}

// A set of fingers moving together through scheduled phases.
class Fingers : public std::enable_shared_from_this<Fingers> {
 public:
  // `window` null: chosen where the first finger comes down.
  explicit Fingers(UIWindow* window) {
    if (window) window_ = std::static_pointer_cast<UIWindow>(window->sharedView());
    chooseWindow_ = !window;
  }

  // `madeAt`: when the person made the phase (the touches' timestamp), when it is known.
  void down(double at, std::vector<CGPoint> points, std::optional<double> madeAt = std::nullopt) {
    auto self = shared();
    scheduleAt(at, [self, points, madeAt] {
      CGPoint local = points.front();
      std::shared_ptr<UIWindow> window = self->window_.lock();
      if (self->chooseWindow_) {
        window = windowForTouch(points.front(), local);
        self->window_ = window;
        self->offset_ = {local.x - points.front().x, local.y - points.front().y};
      }
      if (!window) return;
      self->touches_.clear();
      for (const CGPoint& p : points) {
        auto touch = std::make_shared<UITouch>();
        touch->moveToWindowLocation(self->place(p));
        self->touches_.push_back(touch);
      }
      TouchDelivery::deliver(*window, self->touches_, UITouchPhase::Began, madeAt);
    });
  }

  void move(double at, std::vector<CGPoint> points, std::optional<double> madeAt = std::nullopt) {
    phase(at, std::move(points), UITouchPhase::Moved, madeAt);
  }
  void up(double at, std::vector<CGPoint> points, std::optional<double> madeAt = std::nullopt) {
    phase(at, std::move(points), UITouchPhase::Ended, madeAt);
  }
  void cancel(double at, std::optional<double> madeAt = std::nullopt) {
    phase(at, {}, UITouchPhase::Cancelled, madeAt);
  }

 private:
  // Each scheduled phase holds the fingers.
  std::shared_ptr<Fingers> shared() { return shared_from_this(); }

  void phase(double at, std::vector<CGPoint> points, UITouchPhase phase, std::optional<double> madeAt) {
    auto self = shared();
    scheduleAt(at, [self, points, phase, madeAt] {
      auto window = self->window_.lock();
      if (!window || self->touches_.empty()) return;
      bool moved = false;
      for (size_t i = 0; i < self->touches_.size() && i < points.size(); ++i) {
        const CGPoint p = self->place(points[i]);
        if (!(p == self->touches_[i]->windowLocation())) moved = true;
        self->touches_[i]->moveToWindowLocation(p);
      }
      if (phase == UITouchPhase::Moved && !moved) return;
      TouchDelivery::deliver(*window, self->touches_, phase, madeAt);
    });
  }

  CGPoint place(CGPoint p) const { return {p.x + offset_.x, p.y + offset_.y}; }

  std::weak_ptr<UIWindow> window_;
  bool chooseWindow_ = false;
  CGPoint offset_;
  std::vector<UITouchPtr> touches_;
};

std::shared_ptr<Fingers> makeFingers(UIWindow* window) { return std::make_shared<Fingers>(window); }

// A finger a person has down now, and the times of its phases: the first phase's is when it
// came; a later one's is as far after it as its source says the person made it (so a lifting
// that comes late still times the press as the person pressed, and one that comes soon after
// a late pressing the press as held), never before the phase ahead of it.
struct LiveFinger {
  std::shared_ptr<Fingers> fingers;
  std::optional<double> firstSourceTime;
  double firstMade = 0;
  double lastMade = 0;

  // When the phase coming at `at` was made, told or not by its source at `sourceTime`.
  double madeAt(double at, std::optional<double> sourceTime) {
    double made = at;
    if (sourceTime && firstSourceTime) made = firstMade + (*sourceTime - *firstSourceTime);
    lastMade = std::max(lastMade, made);
    return lastMade;
  }
};

// The fingers a person has down now (fingerDown .. fingerUp), by number.
struct LiveFingers {
  uint64_t next = 1;
  std::map<uint64_t, LiveFinger> down;
};

LiveFingers& liveFingers() { return AppContext::current().state<LiveFingers>(); }

// When a live finger's phase comes: now, or when the input injected before is over (without
// the pause between injected gestures: the person keeps their own time). Later input comes
// after it.
double livePhaseTime() {
  InjectorState& s = injector();
  const double at = std::max(Clock::current().now(), s.freeAt - TouchInjector::kGestureGap);
  s.freeAt = std::max(s.freeAt, at);
  return at;
}

// The finger's next phase, with when it comes and when it was made; nothing for a finger that
// is not down. `release`: its last phase.
struct LivePhase {
  std::shared_ptr<Fingers> fingers;
  double at = 0;
  double madeAt = 0;
};
std::optional<LivePhase> livePhase(uint64_t finger, std::optional<double> sourceTime, bool release) {
  LiveFingers& live = liveFingers();
  auto it = live.down.find(finger);
  if (it == live.down.end()) return std::nullopt;
  const double at = livePhaseTime();
  LivePhase next{it->second.fingers, at, it->second.madeAt(at, sourceTime)};
  if (release) live.down.erase(it);
  return next;
}

// The point `fraction` of the way along a path, by length.
CGPoint alongPath(const std::vector<CGPoint>& path, double fraction) {
  double total = 0;
  for (size_t i = 1; i < path.size(); ++i)
    total += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
  if (total <= 0) return path.front();
  double wanted = std::clamp(fraction, 0.0, 1.0) * total;
  for (size_t i = 1; i < path.size(); ++i) {
    const double len = std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    if (wanted <= len && len > 0) {
      const double t = wanted / len;
      return {path[i - 1].x + (path[i].x - path[i - 1].x) * t,
              path[i - 1].y + (path[i].y - path[i - 1].y) * t};
    }
    wanted -= len;
  }
  return path.back();
}

size_t stepsFor(double seconds) {
  return std::max<size_t>(1, static_cast<size_t>(std::ceil(seconds / TouchInjector::kMoveInterval - 1e-9)));
}

void injectDrag(UIWindow* window, const std::vector<CGPoint>& path, double seconds) {
  if (path.empty()) return;
  seconds = std::max(0.0, seconds);
  const double start = startTime();
  auto fingers = makeFingers(window);
  fingers->down(start, {path.front()});
  const size_t steps = stepsFor(seconds);
  for (size_t k = 1; k <= steps; ++k) {
    const double f = static_cast<double>(k) / static_cast<double>(steps);
    fingers->move(start + seconds * f, {alongPath(path, f)});
  }
  fingers->up(start + seconds, {path.back()});
  occupyUntil(start + seconds);
}

// The key window's first responder when it takes typing.
std::shared_ptr<UIResponder> typingResponder(const char* what) {
  auto window = UIApplication::sharedApplication()->keyWindow();
  auto responder = window ? window->firstResponder() : nullptr;
  if (dynamic_cast<UIKeyInput*>(responder.get())) return responder;
  qlog(std::string(what) + " with no text input as first responder: dropped");
  return nullptr;
}

// The return key: a text field's own return, a line break for anything else.
void returnKey() {
  auto responder = typingResponder("Return pressed");
  if (auto* field = dynamic_cast<UITextField*>(responder.get())) {
    field->pressReturnKey();
  } else if (auto* input = dynamic_cast<UIKeyInput*>(responder.get())) {
    input->insertText("\n");
  }
}

// The text's characters (code points; a surrogate pair stays whole).
std::vector<std::string> typedCharacters(const std::string& utf8) {
  const std::u16string units = toUTF16(utf8);
  std::vector<std::string> out;
  for (size_t i = 0; i < units.size();) {
    const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size();
    const size_t n = pair ? 2 : 1;
    out.push_back(fromUTF16(std::u16string_view(units).substr(i, n)));
    i += n;
  }
  return out;
}

void scheduleKeys(std::function<void()> keys) {
  const double at = startTime();
  scheduleAt(at, std::move(keys));
  // Keys follow one another at once, as a person types; a gesture after them waits for them.
  InjectorState& s = injector();
  s.freeAt = std::max(s.freeAt, at);
}

// Moves a scroll view's content as a drag that ends at rest would, to the offset `target`
// answers when the move comes (so that moves queued one after another add up).
void scheduleScroll(UIScrollView* scrollView, std::function<CGPoint(const UIScrollView&)> target) {
  if (!scrollView) return;
  std::weak_ptr<UIScrollView> weak =
      std::static_pointer_cast<UIScrollView>(scrollView->sharedView());
  const double at = startTime();
  scheduleAt(at, [weak, target = std::move(target)] {
    auto view = weak.lock();
    if (!view || !view->isScrollEnabled()) return;
    const CGPoint from = view->contentOffset();
    const CGPoint wanted = target(*view);
    // A scroll that asks for no move makes none: a view resting outside its range (a short
    // list whose header inset is still there) is not dragged to its edge, which would read as
    // a pull.
    if (wanted == from) return;
    const CGPoint to = view->clampedContentOffset(wanted);
    if (to == from) return;
    // The finger moves against the content.
    view->dragBegan({0, 0});
    view->dragMoved({from.x - to.x, from.y - to.y});
    view->dragEnded({0, 0});
  });
  // A wheel turns in small steps close together: scrolls follow each other without the pause
  // between gestures.
  InjectorState& s = injector();
  s.freeAt = std::max(s.freeAt, at);
}

}  // namespace

void TouchInjector::tap(CGPoint windowPoint, int tapCount) { tap(nullptr, windowPoint, tapCount); }

void TouchInjector::tap(UIWindow* window, CGPoint windowPoint, int tapCount) {
  tapCount = std::max(1, tapCount);
  const double start = startTime();
  double end = start;
  for (int i = 0; i < tapCount; ++i) {
    auto fingers = makeFingers(window);
    const double down = start + kTapInterval * i;
    fingers->down(down, {windowPoint});
    fingers->up(down + kTapHold, {windowPoint});
    end = down + kTapHold;
  }
  occupyUntil(end);
}

void TouchInjector::doubleTap(CGPoint windowPoint) { tap(nullptr, windowPoint, 2); }
void TouchInjector::doubleTap(UIWindow* window, CGPoint windowPoint) { tap(window, windowPoint, 2); }

void TouchInjector::longPress(CGPoint windowPoint, double seconds) {
  longPress(nullptr, windowPoint, seconds);
}

void TouchInjector::longPress(UIWindow* window, CGPoint windowPoint, double seconds) {
  seconds = std::max(0.0, seconds);
  const double start = startTime();
  auto fingers = makeFingers(window);
  fingers->down(start, {windowPoint});
  fingers->up(start + seconds, {windowPoint});
  occupyUntil(start + seconds);
}

void TouchInjector::swipe(CGPoint from, CGPoint to, double seconds) {
  injectDrag(nullptr, {from, to}, seconds);
}

void TouchInjector::swipe(UIWindow* window, CGPoint from, CGPoint to, double seconds) {
  injectDrag(window, {from, to}, seconds);
}

void TouchInjector::drag(const std::vector<CGPoint>& path, double seconds) {
  injectDrag(nullptr, path, seconds);
}

void TouchInjector::drag(UIWindow* window, const std::vector<CGPoint>& path, double seconds) {
  injectDrag(window, path, seconds);
}

void TouchInjector::pinch(CGPoint centre, double startSpan, double endSpan, double seconds) {
  pinch(nullptr, centre, startSpan, endSpan, seconds);
}

void TouchInjector::pinch(UIWindow* window, CGPoint centre, double startSpan, double endSpan,
                          double seconds) {
  seconds = std::max(0.0, seconds);
  auto at = [&](double span) {
    return std::vector<CGPoint>{{centre.x - span / 2, centre.y}, {centre.x + span / 2, centre.y}};
  };
  const double start = startTime();
  auto fingers = makeFingers(window);
  fingers->down(start, at(startSpan));
  const size_t steps = stepsFor(seconds);
  for (size_t k = 1; k <= steps; ++k) {
    const double f = static_cast<double>(k) / static_cast<double>(steps);
    fingers->move(start + seconds * f, at(startSpan + (endSpan - startSpan) * f));
  }
  fingers->up(start + seconds, at(endSpan));
  occupyUntil(start + seconds);
}

uint64_t TouchInjector::fingerDown(CGPoint windowPoint, std::optional<double> sourceTime) {
  LiveFingers& live = liveFingers();
  const uint64_t finger = live.next++;
  const double at = livePhaseTime();
  LiveFinger& down = live.down[finger];
  down.fingers = makeFingers(nullptr);
  down.firstSourceTime = sourceTime;
  down.firstMade = down.lastMade = at;
  down.fingers->down(at, {windowPoint}, at);
  return finger;
}

void TouchInjector::fingerMoved(uint64_t finger, CGPoint windowPoint, std::optional<double> sourceTime) {
  if (auto next = livePhase(finger, sourceTime, false)) next->fingers->move(next->at, {windowPoint}, next->madeAt);
}

void TouchInjector::fingerUp(uint64_t finger, CGPoint windowPoint, std::optional<double> sourceTime) {
  if (auto next = livePhase(finger, sourceTime, true)) next->fingers->up(next->at, {windowPoint}, next->madeAt);
}

void TouchInjector::fingerCancelled(uint64_t finger, std::optional<double> sourceTime) {
  if (auto next = livePhase(finger, sourceTime, true)) next->fingers->cancel(next->at, next->madeAt);
}

void TouchInjector::scrollTo(UIScrollView* scrollView, CGPoint offset) {
  scheduleScroll(scrollView, [offset](const UIScrollView&) { return offset; });
}

void TouchInjector::scrollBy(UIScrollView* scrollView, CGPoint delta) {
  scheduleScroll(scrollView, [delta](const UIScrollView& view) {
    const CGPoint at = view.contentOffset();
    return CGPoint{at.x + delta.x, at.y + delta.y};
  });
}

void TouchInjector::select(UIView* view, const std::string& text) {
  if (!dynamic_cast<SelectableContent*>(view)) {
    qlog("Selection in a view whose content cannot be selected: dropped");
    return;
  }
  std::weak_ptr<UIView> weak = view->sharedView();
  scheduleKeys([weak, text] {
    auto target = weak.lock();
    if (auto* selectable = dynamic_cast<SelectableContent*>(target.get())) {
      selectable->selectContent(text);
    }
  });
}

void TouchInjector::typeText(const std::string& utf8) {
  scheduleKeys([keys = typedCharacters(utf8)] {
    for (const std::string& key : keys) {
      if (key == "\n") {
        returnKey();
        continue;
      }
      auto responder = typingResponder("Typing");
      if (auto* input = dynamic_cast<UIKeyInput*>(responder.get())) input->insertText(key);
    }
  });
}

void TouchInjector::pressReturn() { scheduleKeys(returnKey); }

void TouchInjector::deleteBackward() {
  scheduleKeys([] {
    auto responder = typingResponder("Delete pressed");
    if (auto* input = dynamic_cast<UIKeyInput*>(responder.get())) input->deleteBackward();
  });
}

bool TouchInjector::isBusy() {
  if (!injector().steps.empty() || !TouchDelivery::activeTouches().empty()) return true;
  for (const auto& r : TouchDelivery::activeRecognizers()) {
    if (r->state() != UIGestureRecognizerState::Possible) continue;
    if (r->isWaitingForFailure() || r->expectsFurtherTouches()) return true;
  }
  return false;
}

void TouchInjector::runUntilIdle() {
  RunLoop::main().runPending();
  auto* manual = dynamic_cast<ManualClock*>(&Clock::current());
  if (!manual) {
    RunLoop::main().runUntil([] { return !isBusy(); }, 10);
    return;
  }
  // Bounded: a recogniser that waits forever must not hang a test.
  for (int step = 0; step < 100000 && isBusy(); ++step) {
    manual->advance(kMoveInterval);
    RunLoop::main().runPending();
  }
}

}  // namespace qimu
