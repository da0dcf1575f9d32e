/*
 * Scrolls and zooms content by moving the origin of its own bounds, which is the content offset.
 * Pan and pinch recognizers feed the drag and pinch methods; when the fingers lift, these may
 * start a timed motion. At most one motion exists at a time: startMotion replaces the old one, a
 * repeating timer calls tick, and finishMotion reports the end to the delegate. Offset changes go
 * through setBounds, which tells the subclass hook and the delegate. Delegates may stop or start
 * motions from inside a callback, so state is checked again after such calls.
 */
#include "platform/ui/ui_scroll_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_pan_gesture_recognizer.h"
#include "platform/ui/ui_pinch_gesture_recognizer.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

// Motion ends when the clock reaches its end within this much.
constexpr double kTimeTolerance = 1e-6;
// A deceleration stops once it would move less than this much further.
constexpr double kRestDistance = 0.5;
// In seconds; caps the duration that dragEnded computes, which grows long as the deceleration rate
// nears 1.
constexpr double kLongestDeceleration = 3.0;
constexpr double kIndicatorWidth = 2.5;
constexpr double kIndicatorMargin = 1;
constexpr double kShortestIndicator = 7;

// Fast first, slow at the end: halfway through the time, 0.875 of the way is done.
double easeOut(double t) { return 1 - std::pow(1 - t, 3); }
// Slow at both ends and symmetric: 0.25 gives 0.0625 and 0.75 gives 0.9375.
double easeInOut(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }
// Returns b itself at the end, so a finished motion lands exactly on its target with no rounding
// left over.
double scrollLerp(double a, double b, double t) { return t >= 1 ? b : a + (b - a) * t; }
CGPoint scrollLerp(CGPoint a, CGPoint b, double t) {
  return {scrollLerp(a.x, b.x, t), scrollLerp(a.y, b.y, t)};
}

void collectScrollViews(UIView& view, std::vector<UIScrollView*>& out) {
  // Skips the whole subtree, so a scroll view inside a hidden or nearly transparent container is
  // not a candidate.
  if (view.isHidden() || view.alpha() <= 0.01) return;
  if (auto* scroll = dynamic_cast<UIScrollView*>(&view); scroll && scroll->scrollsToTop()) {
    out.push_back(scroll);
  }
  // Descends into scroll views too: a nested one that also scrolls to top makes a second
  // candidate.
  for (const auto& sub : view.subviews()) collectScrollViews(*sub, out);
}

}  // namespace

namespace {

// The pan's and the pinch's actions: they drive the scroll view they are attached to (none
// while it is being destroyed).
void panned(const ObjectPtr& sender) {
  // The unchecked cast holds because the constructor adds this action only to a pan recognizer.
  auto* pan = static_cast<UIPanGestureRecognizer*>(sender.get());
  auto* view = dynamic_cast<UIScrollView*>(pan->view());
  if (!view) return;
  // Not taken in the scroll view's own coordinates, which shift with the offset as the content
  // moves.
  const CGPoint at = pan->locationInView(nullptr);
  switch (pan->state()) {
    case UIGestureRecognizerState::Began: {
      // The content follows the finger from where it came down.
      const CGPoint moved = pan->translationInView(nullptr);
      // With the finger at 120 after moving 12, the drag starts at 108, and the dragMoved below
      // applies those 12 points at once.
      view->dragBegan({at.x - moved.x, at.y - moved.y});
      view->dragMoved(at);
      break;
    }
    case UIGestureRecognizerState::Changed:
      view->dragMoved(at);
      break;
    case UIGestureRecognizerState::Ended:
      view->dragEnded(pan->velocityInView(nullptr));
      break;
    case UIGestureRecognizerState::Cancelled:
      view->dragCancelled();
      break;
    default:
      break;
  }
}

void pinched(const ObjectPtr& sender) {
  auto* pinch = static_cast<UIPinchGestureRecognizer*>(sender.get());
  auto* view = dynamic_cast<UIScrollView*>(pinch->view());
  if (!view) return;
  // In the scroll view's coordinates, so the offset is included; pinchChanged subtracts it to get
  // the place on screen.
  const CGPoint centre = pinch->locationInView(view);
  switch (pinch->state()) {
    case UIGestureRecognizerState::Began:
      view->pinchBegan(centre);
      // Applies the scale already reached by the time the pinch was recognized.
      view->pinchChanged(pinch->scale(), centre);
      break;
    case UIGestureRecognizerState::Changed:
      view->pinchChanged(pinch->scale(), centre);
      break;
    case UIGestureRecognizerState::Ended:
    case UIGestureRecognizerState::Cancelled:
      view->pinchEnded();
      break;
    default:
      break;
  }
}

}  // namespace

UIScrollView::UIScrollView(const CGRect& frame)
    : UIView(frame),
      pan_(std::make_shared<UIPanGestureRecognizer>()),
      pinch_(std::make_shared<UIPinchGestureRecognizer>()) {
  setClipsToBounds(true);
  pan_->addTarget(TargetAction(panned));
  pinch_->addTarget(TargetAction(pinched));
  addGestureRecognizer(pan_);
  addGestureRecognizer(pinch_);
}

// Turns down the view's own two recognizers when they would have nothing to do; whatever passes is
// still put to the base class.
bool UIScrollView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
  if (&recognizer == pan_.get()) {
    if (!scrollEnabled_) return false;
    const CGPoint moved = pan_->translationInView(this);
    const bool sideways = std::fabs(moved.x) > std::fabs(moved.y);
    // The larger component picks the axis to test, and a tie counts as vertical. A sideways pan on
    // content that scrolls only vertically is refused.
    if (sideways ? !canScrollHorizontally() : !canScrollVertically()) return false;
    const auto& touches = pan_->touches();
    // With cancelling off, a touch that landed on a subview stays with that subview.
    if (!canCancelContentTouches_ && !touches.empty() && touches.front()->view().get() != this)
      return false;
  } else if (&recognizer == pinch_.get()) {
    auto d = delegate();
    if (!d || !d->viewForZoomingInScrollView(*this)) return false;
    if (maximumZoomScale_ <= minimumZoomScale_) return false;
  }
  return UIView::gestureRecognizerShouldBegin(recognizer);
}

UIScrollView::~UIScrollView() {
  // The timer repeats until invalidated.
  if (frameTimer_) frameTimer_->invalidate();
}

// ---- Content ----

void UIScrollView::setContentSize(CGSize size) { contentSize_ = size; }

// Reports a scroll only when the origin really changed, so a plain resize stays silent. The origin
// is read back after the base call, so what counts is the value that was stored.
void UIScrollView::setBounds(const CGRect& newBounds) {
  const CGPoint oldOrigin = bounds().origin;
  UIView::setBounds(newBounds);
  if (bounds().origin != oldOrigin) tellDidScroll();
}

void UIScrollView::tellDidScroll() {
  contentOffsetDidChange();
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

// Stops any running motion, since its next tick would overwrite the offset. The offset is not
// clamped: callers that want the limits apply clampedContentOffset first.
void UIScrollView::setContentOffset(CGPoint offset) {
  stopMotion();
  CGRect b = bounds();
  b.origin = offset;
  setBounds(b);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
  if (!animated) {
    setContentOffset(offset);
    return;
  }
  stopMotion();
  // No motion starts, so the delegate gets no end-of-animation call for an offset already reached.
  if (offset == contentOffset()) return;
  Motion m(MotionKind::Animate);
  m.duration = kScrollAnimationDuration;
  m.from = contentOffset();
  m.to = offset;
  startMotion(m);
}

CGPoint UIScrollView::minimumContentOffset() const {
  // 0 - x, so that no inset gives 0 rather than -0.
  return {0 - contentInset_.left, 0 - contentInset_.top};
}

CGPoint UIScrollView::maximumContentOffset() const {
  const CGSize size = bounds().size;
  const CGPoint min = minimumContentOffset();
  // Never below the minimum, which std::clamp relies on in clampedContentOffset. Content 100 high
  // in a view 480 high, without insets, gives 0 rather than -380.
  return {std::max(min.x, contentSize_.width + contentInset_.right - size.width),
          std::max(min.y, contentSize_.height + contentInset_.bottom - size.height)};
}

CGPoint UIScrollView::clampedContentOffset(CGPoint offset) const {
  const CGPoint min = minimumContentOffset(), max = maximumContentOffset();
  return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

void UIScrollView::scrollRectToVisible(const CGRect& rect, bool animated) {
  const CGRect r = CGRectStandardize(rect);
  const CGRect b = bounds();
  CGPoint target = b.origin;
  // Along each axis: the least move that brings the rect in (its start when it is longer).
  auto axis = [](double start, double length, double visibleStart, double visibleLength) {
    // With 0 to 480 visible, a rect from 500 to 540 moves the start to 60, one from 100 to 140
    // leaves it at 0, and one longer than 480 is aligned to its own start.
    if (length >= visibleLength || start < visibleStart) return start;
    if (start + length > visibleStart + visibleLength) return start + length - visibleLength;
    return visibleStart;
  };
  const double top = contentInset_.top, left = contentInset_.left;
  const double visibleH = b.size.height - contentInset_.top - contentInset_.bottom;
  const double visibleW = b.size.width - contentInset_.left - contentInset_.right;
  // The axis works on the area inside the insets; subtracting the inset turns its start back into
  // an offset.
  target.x = axis(r.origin.x, r.size.width, b.origin.x + left, visibleW) - left;
  target.y = axis(r.origin.y, r.size.height, b.origin.y + top, visibleH) - top;
  setContentOffset(clampedContentOffset(target), animated);
}

// ---- Motion ----

bool UIScrollView::canScrollHorizontally() const {
  // Content that fits exactly does not scroll unless bouncing is forced.
  return alwaysBounceHorizontal_ ||
         contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width;
}

bool UIScrollView::canScrollVertically() const {
  return alwaysBounceVertical_ ||
         contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height;
}

// Takes the motion by value and stores it only after stopMotion, which clears motion_ and the old
// timer.
void UIScrollView::startMotion(Motion motion) {
  stopMotion();
  motion.startTime = Clock::current().now();
  motion_ = motion;
  std::weak_ptr<Object> weak = weak_from_this();
  if (weak.expired()) {
    qlog("UIScrollView: not held by a shared_ptr; the motion ends at once");
    // No timer can watch the view through a weak pointer here, so a zero duration makes this one
    // tick jump to the end and send the usual end callback.
    motion_->duration = 0;
    tick();
    return;
  }
  // The timer holds only a weak pointer, so a running motion does not keep the view alive.
  frameTimer_ = Timer::scheduled(kFrameInterval, true, [weak](Timer& timer) {
    auto self = weak.lock();
    if (!self) {
      timer.invalidate();
      return;
    }
    static_cast<UIScrollView*>(self.get())->tick();
  });
}

// Ends a motion where it stands without telling the delegate. Only a zoom motion clears zooming_;
// during a live pinch there is no motion, so the pinch goes on.
void UIScrollView::stopMotion() {
  if (frameTimer_) {
    frameTimer_->invalidate();
    frameTimer_.reset();
  }
  if (motion_ && (motion_->kind == MotionKind::ZoomBounce || motion_->kind == MotionKind::ZoomAnimate)) {
    zooming_ = false;
  }
  motion_.reset();
}

void UIScrollView::tick() {
  if (!motion_) return;
  // Holds the view until the tick is over, in case a delegate drops the last reference to it.
  auto keepAlive = weak_from_this().lock();
  // A copy, because setBounds can reach a delegate that resets or replaces motion_.
  const Motion m = *motion_;
  const double elapsed = Clock::current().now() - m.startTime;
  // The tolerance keeps a tick that falls a rounding error short of the end from costing one more
  // frame. A duration of 0 ends here too, before the division below.
  const bool last = m.duration <= 0 || elapsed >= m.duration - kTimeTolerance;
  const double t = last ? 1.0 : std::clamp(elapsed / m.duration, 0.0, 1.0);
  switch (m.kind) {
    case MotionKind::Animate:
    case MotionKind::ToTop: {
      CGRect b = bounds();
      b.origin = scrollLerp(m.from, m.to, easeInOut(t));
      setBounds(b);
      break;
    }
    case MotionKind::Decelerate: {
      // The target is kept within the limits as they are now: a delegate may move them
      // (a pull-to-refresh header changes the top inset while the content bounces back).
      CGRect b = bounds();
      b.origin = scrollLerp(m.from, clampedContentOffset(m.to), easeOut(t));
      setBounds(b);
      break;
    }
    case MotionKind::ZoomBounce:
    case MotionKind::ZoomAnimate: {
      const double scale = scrollLerp(m.fromScale, m.toScale, easeOut(t));
      UIViewPtr view = pinchView_.lock();
      // If the zoomed view is gone nothing moves, but the motion still runs out and finishes
      // normally.
      if (!view) break;
      zoomScale_ = scale;
      view->setTransform(CGAffineTransformMakeScale(scale, scale));
      const CGSize size = view->bounds().size;
      view->setCenter({size.width * scale / 2, size.height * scale / 2});
      // Set before the clamp below, whose limits depend on the content size at this scale.
      contentSize_ = {size.width * scale, size.height * scale};
      CGRect b = bounds();
      b.origin = clampedContentOffset(scrollLerp(m.from, m.to, easeOut(t)));
      setBounds(b);
      if (auto d = delegate()) d->scrollViewDidZoom(*this);
      break;
    }
  }
  // A delegate may have stopped or replaced the motion meanwhile.
  if (last && motion_ && motion_->startTime == m.startTime && motion_->kind == m.kind) {
    finishMotion();
  }
}

void UIScrollView::finishMotion() {
  const MotionKind kind = motion_->kind;
  if (frameTimer_) {
    frameTimer_->invalidate();
    frameTimer_.reset();
  }
  // Cleared before the delegate is called, so a motion started inside the callback survives.
  motion_.reset();
  auto d = delegate();
  switch (kind) {
    case MotionKind::Animate:
      if (d) d->scrollViewDidEndScrollingAnimation(*this);
      break;
    case MotionKind::Decelerate:
      if (d) d->scrollViewDidEndDecelerating(*this);
      break;
    case MotionKind::ToTop:
      if (d) d->scrollViewDidScrollToTop(*this);
      break;
    case MotionKind::ZoomBounce:
    case MotionKind::ZoomAnimate: {
      zooming_ = false;
      UIViewPtr view = pinchView_.lock();
      if (d) d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
      break;
    }
  }
}

std::optional<UIScrollView::Deceleration> UIScrollView::deceleration() const {
  if (!isDecelerating()) return std::nullopt;
  return Deceleration{motion_->from, clampedContentOffset(motion_->to), motion_->startTime,
                      motion_->duration};
}

bool UIScrollView::isMoving() const { return tracking_ || dragging_ || zooming_ || motion_; }

// ---- The finger ----

void UIScrollView::dragBegan(CGPoint point) {
  if (!scrollEnabled_) return;
  // Catches moving content where it is; the start offset read below is therefore the one on
  // screen.
  stopMotion();
  tracking_ = true;
  dragging_ = true;
  dragStartPoint_ = point;
  dragStartOffset_ = contentOffset();
  lockedAxis_ = 0;
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

void UIScrollView::dragMoved(CGPoint point) {
  if (!dragging_) return;
  const double dx = point.x - dragStartPoint_.x, dy = point.y - dragStartPoint_.y;
  if (lockedAxis_ == 0 && (dx != 0 || dy != 0)) {
    // Bit 1 is horizontal and bit 2 vertical, so 3 allows both. The choice is made on the first
    // movement and kept for the whole drag: with the lock on, (5, 3) gives 1 and a tie gives 2.
    lockedAxis_ = !directionalLock_ ? 3 : std::fabs(dx) > std::fabs(dy) ? 1 : 2;
  }
  CGPoint target = contentOffset();
  // Measured from the start of the drag, not the last move, so errors do not add up. From offset
  // 100, a finger that has moved 30 right gives 70.
  if ((lockedAxis_ & 1) && canScrollHorizontally()) target.x = dragStartOffset_.x - dx;
  if ((lockedAxis_ & 2) && canScrollVertically()) target.y = dragStartOffset_.y - dy;
  if (!bounces_) target = clampedContentOffset(target);
  CGRect b = bounds();
  b.origin = target;
  setBounds(b);
}

// Picks the page to rest on along one axis. With pages of 320 and an offset of 400, the position
// is 1.25: a slow release rounds to 320, a fast positive one goes up to 640, a fast negative one
// down to 320. The limits apply last, so the result may lie off a page boundary.
double UIScrollView::pagedCoordinate(double offset, double velocity, double page, double min,
                                     double max) {
  if (page <= 0) return std::clamp(offset, min, max);
  const double position = offset / page;
  double index = std::round(position);
  if (velocity > kPagingVelocityThreshold) index = std::ceil(position);
  if (velocity < -kPagingVelocityThreshold) index = std::floor(position);
  return std::clamp(index * page, min, max);
}

CGPoint UIScrollView::decelerationTarget(CGPoint velocity) const {
  // `velocity`: the offset's, in points per second.
  const CGPoint offset = contentOffset();
  const CGPoint min = minimumContentOffset(), max = maximumContentOffset();
  if (pagingEnabled_) {
    const CGSize page = bounds().size;
    return {pagedCoordinate(offset.x, velocity.x, page.width, min.x, max.x),
            pagedCoordinate(offset.y, velocity.y, page.height, min.y, max.y)};
  }
  // The speed falls by the deceleration rate each millisecond: the content travels
  // v * r / (1 - r) further (v in points per millisecond).
  const double r = std::clamp(decelerationRate_, 0.0, 0.9999);
  // In seconds: r = 0.998 gives 0.499, so 1000 points per second carry the content 499 points
  // further.
  const double travel = r / (1 - r) / 1000;
  return {offset.x + velocity.x * travel, offset.y + velocity.y * travel};
}

void UIScrollView::dragEnded(CGPoint fingerVelocity) {
  if (!dragging_) return;
  tracking_ = false;
  // The content moves against the finger.
  CGPoint velocity{-fingerVelocity.x, -fingerVelocity.y};
  // An axis the drag could not move must not coast either.
  if ((lockedAxis_ & 1) == 0 || !canScrollHorizontally()) velocity.x = 0;
  if ((lockedAxis_ & 2) == 0 || !canScrollVertically()) velocity.y = 0;
  const CGPoint offset = contentOffset();
  // The delegate sees where the content would rest; unless it moves that, the content
  // heads for the unclamped target, brought within the limits as they are on each frame.
  const CGPoint projected = decelerationTarget(velocity);
  const CGPoint proposed = clampedContentOffset(projected);
  CGPoint target = proposed;
  if (auto d = delegate()) {
    // The delegate gets the velocity in points per millisecond and may change the target in place.
    d->scrollViewWillEndDragging(*this, {velocity.x / 1000, velocity.y / 1000}, target);
  }
  if (target == proposed) target = projected;
  const CGPoint rest = clampedContentOffset(target);
  // Compares the resting place inside the limits, so content pulled past an edge still has
  // somewhere to go even at zero velocity.
  const bool decelerate = rest != offset;
  if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
  // Cleared only now, so the delegate calls above still see a drag in progress.
  dragging_ = false;
  // A motion the delegate started during those calls takes precedence.
  if (!decelerate || motion_) return;
  Motion m(MotionKind::Decelerate);
  m.from = contentOffset();
  m.to = target;
  const double distance = std::max(std::fabs(target.x - m.from.x), std::fabs(target.y - m.from.y));
  const double r = std::clamp(decelerationRate_, 0.0, 0.9999);
  double duration = kBounceDuration;
  if (!pagingEnabled_ && distance > kRestDistance && (velocity.x != 0 || velocity.y != 0)) {
    // Until the remaining travel is under the rest distance.
    duration = std::max(duration, std::log(kRestDistance / distance) / std::log(r) / 1000);
  }
  m.duration = std::min(duration, kLongestDeceleration);
  if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
  if (dragging_ || motion_) return;  // the delegate started something else
  startMotion(m);
}

// ---- Zoom ----

UIViewPtr UIScrollView::zoomingView() {
  auto d = delegate();
  return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

// Rescales the content while keeping one point still. The anchor is in content coordinates at the
// old scale, anchorInView its distance from the visible origin: going from 1 to 2 with 150 and 50
// gives the offset 150 * 2 - 50 = 250. The clamp may still shift the point near an edge.
void UIScrollView::applyZoom(double scale, CGPoint anchor, CGPoint anchorInView) {
  UIViewPtr view = pinchView_.lock();
  if (!view || scale <= 0) return;
  const double oldScale = zoomScale_;
  zoomScale_ = scale;
  view->setTransform(CGAffineTransformMakeScale(scale, scale));
  const CGSize size = view->bounds().size;
  // Half the scaled size puts the view's top left corner at the content origin: 200 wide at scale
  // 2 is centred at 200 and spans 0 to 400.
  view->setCenter({size.width * scale / 2, size.height * scale / 2});
  contentSize_ = {size.width * scale, size.height * scale};
  const double k = oldScale > 0 ? scale / oldScale : 1;
  const CGPoint offset{anchor.x * k - anchorInView.x, anchor.y * k - anchorInView.y};
  CGRect b = bounds();
  b.origin = clampedContentOffset(offset);
  setBounds(b);
  if (auto d = delegate()) d->scrollViewDidZoom(*this);
}

void UIScrollView::setZoomScale(double scale, bool animated) {
  UIViewPtr view = zoomingView();
  if (!view) return;
  pinchView_ = view;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow.
  scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
  if (scale == zoomScale_) return;
  stopMotion();
  const CGRect b = bounds();
  // Zooms about the centre of the visible part.
  const CGPoint inView{b.size.width / 2, b.size.height / 2};
  const CGPoint anchor{b.origin.x + inView.x, b.origin.y + inView.y};
  if (!animated) {
    applyZoom(scale, anchor, inView);
    return;
  }
  const double k = scale / zoomScale_;
  Motion m(MotionKind::ZoomAnimate);
  m.duration = kScrollAnimationDuration;
  m.from = b.origin;
  m.to = {anchor.x * k - inView.x, anchor.y * k - inView.y};
  m.fromScale = zoomScale_;
  m.toScale = scale;
  zooming_ = true;
  if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, view.get());
  startMotion(m);
  // startMotion may already have finished the motion, or cleared the flag while stopping an
  // earlier zoom; the flag is set to match what is running now.
  zooming_ = motion_.has_value();
}

void UIScrollView::zoomToRect(const CGRect& rect, bool animated) {
  UIViewPtr view = zoomingView();
  const CGRect r = CGRectStandardize(rect);
  if (!view || r.size.width <= 0 || r.size.height <= 0) return;
  pinchView_ = view;
  const CGRect b = bounds();
  // The smaller ratio fits the whole rect: 100 x 100 in a 320 x 480 view gives 3.2, not 4.8. The
  // rect is in the zoomed view's unscaled coordinates.
  double scale = std::min(b.size.width / r.size.width, b.size.height / r.size.height);
  scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
  // The rect's centre, in content coordinates at the new scale, goes to the view's centre.
  const CGPoint target{CGRectGetMidX(r) * scale - b.size.width / 2,
                       CGRectGetMidY(r) * scale - b.size.height / 2};
  stopMotion();
  if (!animated) {
    const CGPoint inView{b.size.width / 2, b.size.height / 2};
    // applyZoom expects its anchor at the old scale, hence the current zoomScale_ and not the new
    // one.
    applyZoom(scale, {CGRectGetMidX(r) * zoomScale_, CGRectGetMidY(r) * zoomScale_}, inView);
    return;
  }
  Motion m(MotionKind::ZoomAnimate);
  m.duration = kScrollAnimationDuration;
  m.from = b.origin;
  m.to = target;
  m.fromScale = zoomScale_;
  m.toScale = scale;
  zooming_ = true;
  if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, view.get());
  startMotion(m);
  zooming_ = motion_.has_value();
}

void UIScrollView::pinchBegan(CGPoint centre) {
  (void)centre;
  UIViewPtr view = zoomingView();
  if (!view || maximumZoomScale_ <= minimumZoomScale_) return;
  stopMotion();
  zooming_ = true;
  // The recognizer's scale is relative to the start of the pinch, so pinchChanged multiplies it by
  // this value.
  pinchStartScale_ = zoomScale_;
  pinchView_ = view;
  if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, view.get());
}

void UIScrollView::pinchChanged(double scale, CGPoint centre) {
  // Ignores a pinch that pinchBegan turned down, and one overtaken by a motion.
  if (!zooming_ || motion_) return;
  double s = pinchStartScale_ * scale;
  if (bouncesZoom_) {
    // Leaves room to overshoot: limits of 1 and 3 let the fingers reach 0.5 and 6. pinchEnded
    // brings the scale back.
    s = std::clamp(s, minimumZoomScale_ / 2, maximumZoomScale_ * 2);
  } else {
    s = std::clamp(s, minimumZoomScale_, maximumZoomScale_);
  }
  const CGPoint offset = contentOffset();
  applyZoom(s, centre, {centre.x - offset.x, centre.y - offset.y});
}

void UIScrollView::pinchEnded() {
  // A running zoom motion clears zooming_ itself, in finishMotion or stopMotion.
  if (!zooming_ || motion_) return;
  UIViewPtr view = pinchView_.lock();
  const double limited = std::clamp(zoomScale_, minimumZoomScale_, maximumZoomScale_);
  if (limited == zoomScale_ || !view) {
    zooming_ = false;
    if (auto d = delegate()) d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
    return;
  }
  // Back within the limits, about the centre of the visible part.
  const CGRect b = bounds();
  const CGPoint inView{b.size.width / 2, b.size.height / 2};
  const double k = limited / zoomScale_;
  Motion m(MotionKind::ZoomBounce);
  m.duration = kBounceDuration;
  m.from = b.origin;
  // Going from scale 6 back to 3 at origin 300 in a view 320 wide: (300 + 160) * 0.5 - 160 = 70.
  // tick clamps the result on each frame.
  m.to = {(b.origin.x + inView.x) * k - inView.x, (b.origin.y + inView.y) * k - inView.y};
  m.fromScale = zoomScale_;
  m.toScale = limited;
  // zooming_ stays set until the bounce is over, and only then does the delegate hear that zooming
  // ended.
  startMotion(m);
}

// ---- Indicators ----

void UIScrollView::flashScrollIndicators() {
  // Only a deadline is stored; the visibility checks compare it with the clock when asked.
  flashUntil_ = Clock::current().now() + kIndicatorFlashDuration;
}

bool UIScrollView::isVerticalScrollIndicatorVisible() const {
  // Needs content that overflows: forced bouncing alone shows no indicator.
  return showsVertical_ &&
         contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height &&
         (isMoving() || Clock::current().now() < flashUntil_);
}

bool UIScrollView::isHorizontalScrollIndicatorVisible() const {
  return showsHorizontal_ &&
         contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width &&
         (isMoving() || Clock::current().now() < flashUntil_);
}

namespace {

// The indicator's start and length along an axis of `visible` points showing `content`
// points (with the insets) at `offset` between `min` and `max`.
std::pair<double, double> indicatorSpan(double visible, double content, double offset, double min,
                                        double max) {
  if (visible <= 0 || content <= 0) return {0, 0};
  // Proportional to the part in view: 480 of 1920 points gives a length of 120. At offset 720
  // between 0 and 1440, the start is (480 - 120) * 0.5 = 180.
  double length = std::max(kShortestIndicator, visible * std::min(1.0, visible / content));
  // Pulled past an end, it shortens by the overshoot.
  const double over = offset < min ? min - offset : offset > max ? offset - max : 0;
  // Pulled 30 past the end, that 120 becomes 90; the floor stops it from vanishing.
  length = std::max(kShortestIndicator, length - over);
  // Without a scroll range the share is 0, which avoids dividing by zero.
  const double share = max > min ? std::clamp((offset - min) / (max - min), 0.0, 1.0) : 0;
  return {(visible - length) * share, length};
}

}  // namespace

CGRect UIScrollView::verticalScrollIndicatorFrame() const {
  if (!isVerticalScrollIndicatorVisible()) return CGRectZero;
  const CGRect b = bounds();
  const double visible = b.size.height - indicatorInsets_.top - indicatorInsets_.bottom;
  const auto [start, length] =
      indicatorSpan(visible, contentSize_.height + contentInset_.top + contentInset_.bottom,
                    b.origin.y, minimumContentOffset().y, maximumContentOffset().y);
  // Includes the bounds origin, so in the view's own coordinates the indicator stays at the
  // visible edge while the content moves.
  return CGRectMake(b.origin.x + b.size.width - indicatorInsets_.right - kIndicatorWidth -
                        kIndicatorMargin,
                    b.origin.y + indicatorInsets_.top + start, kIndicatorWidth, length);
}

CGRect UIScrollView::horizontalScrollIndicatorFrame() const {
  if (!isHorizontalScrollIndicatorVisible()) return CGRectZero;
  const CGRect b = bounds();
  const double visible = b.size.width - indicatorInsets_.left - indicatorInsets_.right;
  const auto [start, length] =
      indicatorSpan(visible, contentSize_.width + contentInset_.left + contentInset_.right,
                    b.origin.x, minimumContentOffset().x, maximumContentOffset().x);
  return CGRectMake(b.origin.x + indicatorInsets_.left + start,
                    b.origin.y + b.size.height - indicatorInsets_.bottom - kIndicatorWidth -
                        kIndicatorMargin,
                    length, kIndicatorWidth);
}

// ---- Status bar ----

bool UIScrollView::scrollToTopFromStatusBar(UIWindow& window) {
  std::vector<UIScrollView*> candidates;
  for (const auto& sub : window.subviews()) collectScrollViews(*sub, candidates);
  // With two or more candidates the choice would be ambiguous, so nothing scrolls.
  if (candidates.size() != 1) return false;
  return candidates.front()->scrollToTop();
}

bool UIScrollView::scrollToTop() {
  if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(*this)) return false;
  // Keeps the horizontal offset; the top lies above the content by the inset, so an inset of 64
  // gives y = -64.
  const CGPoint target{contentOffset().x, minimumContentOffset().y};
  stopMotion();
  // Already at the top: reports that nothing was done, although any running motion has been
  // stopped.
  if (target == contentOffset()) return false;
  Motion m(MotionKind::ToTop);
  m.duration = kScrollAnimationDuration;
  m.from = contentOffset();
  m.to = target;
  startMotion(m);
  return true;
}

void UIScrollView::dumpAttributes(std::vector<std::string>& out) const {
  UIView::dumpAttributes(out);
  out.push_back("contentSize=" + NSStringFromCGSize(contentSize_));
  out.push_back("contentOffset=" + NSStringFromCGPoint(contentOffset()));
  // Left out at the neutral scale of 1, so only zoomed views show it.
  if (zoomScale_ != 1) out.push_back("zoomScale=" + std::to_string(zoomScale_));
}

}  // namespace qimu
