#pragma once
// A scroll view: a window on content larger than itself. The content offset is the origin
// of its bounds, so its subviews (the content) move as it scrolls. The content may scroll
// from (-left inset, -top inset) to the content size plus the bottom and right insets minus
// the view's size; a drag may pull it past those limits when the view bounces, and it
// springs back when let go.
//
// Motion runs on the clock, one frame every 1/60 s, each frame telling the delegate
// scrollViewDidScroll: an animated setContentOffset (then scrollViewDidEndScrollingAnimation),
// the deceleration after a drag (scrollViewWillBeginDecelerating, frames,
// scrollViewDidEndDecelerating), the bounce back after a zoom past its limits, and the
// status bar's scroll to the top (then scrollViewDidScrollToTop). A drag or pinch stops
// whatever motion runs, without its end call.
//
// A finger reaches the view through the drag and pinch drivers (dragBegan / dragMoved /
// dragEnded, pinchBegan / pinchChanged / pinchEnded), which its own pan and pinch
// recognisers call: they give the delegate the calls of a real drag or pinch, in the
// platform's order. The pan begins only while scrolling is enabled, when the finger goes the
// way the content can move (a sideways drag on a list that only scrolls up and down is left
// to the views around it) and, without canCancelContentTouches, when the finger came down on
// the scroll view itself; the pinch only when there is a view to zoom and room to zoom it.
// With delaysContentTouches the content hears a touch only once it has been down a short
// while without the scroll view taking it (touch_delivery.h). The
// content follows the finger one to one, also past the limits, so a drag reaches exact
// offsets.
//
// Zooming scales the delegate's viewForZoomingInScrollView: its transform becomes the zoom
// scale, it sits at the content's origin, and the content size is its scaled size.
//
// Scroll views live in std::shared_ptr (motion needs it). Main thread.
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/ui_view.h"

namespace qimu {

class Timer;
class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UIScrollView;

// Held weakly. Every call is optional; the defaults do nothing.
class UIScrollViewDelegate {
 public:
  virtual ~UIScrollViewDelegate() = default;

  // Every change of the content offset, synchronously (also inside setContentOffset).
  virtual void scrollViewDidScroll(UIScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewWillBeginDragging(UIScrollView& scrollView) { (void)scrollView; }
  // `scrollViewWillEndDragging:withVelocity:targetContentOffset:`: the velocity in points per
  // millisecond in the offset's direction; the target (where the deceleration will stop)
  // may be changed.
  virtual void scrollViewWillEndDragging(UIScrollView& scrollView, CGPoint velocity,
                                         CGPoint& targetContentOffset) {
    (void)scrollView;
    (void)velocity;
    (void)targetContentOffset;
  }
  // `scrollViewDidEndDragging:willDecelerate:`.
  virtual void scrollViewDidEndDragging(UIScrollView& scrollView, bool decelerate) {
    (void)scrollView;
    (void)decelerate;
  }
  virtual void scrollViewWillBeginDecelerating(UIScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndDecelerating(UIScrollView& scrollView) { (void)scrollView; }
  // After an animated setContentOffset or scrollRectToVisible.
  virtual void scrollViewDidEndScrollingAnimation(UIScrollView& scrollView) { (void)scrollView; }

  // The view that zooms; none by default (the scroll view does not zoom).
  virtual UIViewPtr viewForZoomingInScrollView(UIScrollView& scrollView) {
    (void)scrollView;
    return nullptr;
  }
  // `scrollViewWillBeginZooming:withView:`.
  virtual void scrollViewWillBeginZooming(UIScrollView& scrollView, UIView* view) {
    (void)scrollView;
    (void)view;
  }
  virtual void scrollViewDidZoom(UIScrollView& scrollView) { (void)scrollView; }
  // `scrollViewDidEndZooming:withView:atScale:`.
  virtual void scrollViewDidEndZooming(UIScrollView& scrollView, UIView* view, double scale) {
    (void)scrollView;
    (void)view;
    (void)scale;
  }

  virtual bool scrollViewShouldScrollToTop(UIScrollView& scrollView) {
    (void)scrollView;
    return true;
  }
  virtual void scrollViewDidScrollToTop(UIScrollView& scrollView) { (void)scrollView; }
};

enum class UIScrollViewIndicatorStyle : int { Default = 0, Black = 1, White = 2 };

// The deceleration rates: the share of its speed the content keeps each millisecond.
inline constexpr double UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr double UIScrollViewDecelerationRateFast = 0.99;

using UIScrollViewPtr = std::shared_ptr<UIScrollView>;

class UIScrollView : public UIView {
 public:
  // Seconds of one frame of motion, of an animated scroll, and of the indicators' flash.
  static constexpr double kFrameInterval = 1.0 / 60;
  static constexpr double kScrollAnimationDuration = 0.3;
  static constexpr double kBounceDuration = 0.4;
  static constexpr double kIndicatorFlashDuration = 0.5;
  // The finger's speed (points per second) under which a paging view stays on its page.
  static constexpr double kPagingVelocityThreshold = 100;

  UIScrollView() : UIScrollView(CGRectZero) {}
  explicit UIScrollView(const CGRect& frame);
  ~UIScrollView() override;

  std::string className() const override { return "UIScrollView"; }

  std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- Content ----
  CGSize contentSize() const { return contentSize_; }
  virtual void setContentSize(CGSize size);
  CGPoint contentOffset() const { return bounds().origin; }
  // Moves the content at once (stopping any motion); the delegate hears
  // scrollViewDidScroll when the offset changes.
  void setContentOffset(CGPoint offset);
  // Animated: the offset moves there over kScrollAnimationDuration, a did-scroll call each
  // frame, then scrollViewDidEndScrollingAnimation. Nothing happens when it is there already.
  void setContentOffset(CGPoint offset, bool animated);
  UIEdgeInsets contentInset() const { return contentInset_; }
  // Changes the limits of the offset; the offset itself stays.
  void setContentInset(UIEdgeInsets inset) { contentInset_ = inset; }
  // The least and the greatest offset the content rests at.
  CGPoint minimumContentOffset() const;
  CGPoint maximumContentOffset() const;
  // `offset` brought within the limits.
  CGPoint clampedContentOffset(CGPoint offset) const;
  // Scrolls the least that shows `rect` (in the content's coordinates), within the limits.
  void scrollRectToVisible(const CGRect& rect, bool animated);

  // ---- Behaviour ----
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  // Bounce (and drag) along an axis even when the content fits.
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool bounce) { alwaysBounceVertical_ = bounce; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool bounce) { alwaysBounceHorizontal_ = bounce; }
  // A drag that starts mostly along one axis moves only along it.
  bool isDirectionalLockEnabled() const { return directionalLock_; }
  void setDirectionalLockEnabled(bool locked) { directionalLock_ = locked; }
  double decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(double rate) { decelerationRate_ = rate; }
  bool delaysContentTouches() const { return delaysContentTouches_; }
  void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }
  bool canCancelContentTouches() const { return canCancelContentTouches_; }
  void setCanCancelContentTouches(bool cancels) { canCancelContentTouches_ = cancels; }
  // The view the status bar's tap scrolls to the top (when it is the only one on screen).
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }

  // ---- State ----
  // A finger is on the content (from dragBegan to dragEnded).
  bool isTracking() const { return tracking_; }
  // The finger has moved the content (until the drag ends).
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return motion_ && motion_->kind == MotionKind::Decelerate; }
  // The deceleration running now: the offset it started from, where it comes to rest (within
  // the limits as they are now), when it started (the main clock's time) and how long it
  // takes. The offset follows the ease-out curve 1 - (1 - t)^3 of the time t it has run (as a
  // share of its length).
  struct Deceleration {
    CGPoint from;
    CGPoint to;
    double startTime = 0;
    double duration = 0;
  };
  std::optional<Deceleration> deceleration() const;
  bool isZooming() const { return zooming_; }
  bool isZoomBouncing() const { return motion_ && motion_->kind == MotionKind::ZoomBounce; }
  // An animated scroll (setContentOffset, scrollRectToVisible, scroll to top) is running.
  bool isScrollAnimating() const {
    return motion_ && (motion_->kind == MotionKind::Animate || motion_->kind == MotionKind::ToTop);
  }
  // Stops any motion where it is, without its end call.
  void stopMotion();

  // ---- Indicators ----
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
  UIScrollViewIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
  void setIndicatorStyle(UIScrollViewIndicatorStyle style) { indicatorStyle_ = style; }
  UIEdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(UIEdgeInsets insets) { indicatorInsets_ = insets; }
  // Shows the indicators for kIndicatorFlashDuration.
  void flashScrollIndicators();
  // Whether an indicator is on screen now: it is enabled, the content is longer than the
  // view along its axis, and the content moves or was flashed within the flash duration.
  bool isVerticalScrollIndicatorVisible() const;
  bool isHorizontalScrollIndicatorVisible() const;
  // Where the vertical indicator is drawn (in the view's bounds): a 2.5-point bar whose
  // length and place follow the visible share of the content; empty when not visible.
  CGRect verticalScrollIndicatorFrame() const;
  CGRect horizontalScrollIndicatorFrame() const;

  // ---- Zoom ----
  double zoomScale() const { return zoomScale_; }
  // Zooms about the centre of the visible part, within the limits; the delegate hears
  // scrollViewDidZoom (and did-scroll when the offset moves). Animated: over
  // kScrollAnimationDuration, with will-begin/did-end zooming around the frames. Nothing
  // happens without a view for zooming.
  void setZoomScale(double scale, bool animated = false);
  double minimumZoomScale() const { return minimumZoomScale_; }
  void setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
  double maximumZoomScale() const { return maximumZoomScale_; }
  void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }
  // Zooms so that `rect` (in the zooming view's own coordinates) fills the view, within the
  // limits, showing the rect's centre.
  void zoomToRect(const CGRect& rect, bool animated);
  // Whether a pinch may go past the limits (then springs back).
  bool bouncesZoom() const { return bouncesZoom_; }
  void setBouncesZoom(bool bounces) { bouncesZoom_ = bounces; }

  // ---- The finger (called by the pan and pinch recognisers) ----
  // Points are in any fixed coordinates (the window's, as touches give them); only their
  // differences count. The velocity is the finger's, in points per second.
  // dragBegan: the content stops; will-begin-dragging. dragMoved: the content follows the
  // finger (within the limits unless the view bounces); did-scroll. dragEnded:
  // will-end-dragging with the target, did-end-dragging with whether it decelerates, then
  // the deceleration (or the bounce back, or the move to the page) on the clock.
  // Nothing happens while scrolling is disabled.
  void dragBegan(CGPoint point);
  void dragMoved(CGPoint point);
  void dragEnded(CGPoint velocity);
  // The finger was taken away by the system: the drag ends without velocity.
  void dragCancelled() { dragEnded({0, 0}); }
  // `centre` in the scroll view's own coordinates (of the content), `scale` relative to the
  // zoom scale when the pinch began. Nothing happens without a view for zooming or when the
  // limits leave no room to zoom.
  void pinchBegan(CGPoint centre);
  void pinchChanged(double scale, CGPoint centre);
  void pinchEnded();

  // ---- The recognisers that drive the finger (attached to the view itself) ----
  const std::shared_ptr<UIPanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
  const std::shared_ptr<UIPinchGestureRecognizer>& pinchGestureRecognizer() const { return pinch_; }
  bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

  // ---- Status bar ----
  // The status bar's tap: scrolls the one visible scroll view of `window` whose scrollsToTop
  // is on (none when there are several) to its top, when its delegate agrees. True when one
  // scrolls.
  static bool scrollToTopFromStatusBar(UIWindow& window);
  // This view's scroll to the top: animated to the least vertical offset, then
  // scrollViewDidScrollToTop.
  bool scrollToTop();

  void setBounds(const CGRect& bounds) override;
  void dumpAttributes(std::vector<std::string>& out) const override;

 protected:
  // Called after every change of the offset, before the delegate's did-scroll (tables lay
  // out their rows here).
  virtual void contentOffsetDidChange() {}

 private:
  enum class MotionKind { Animate, Decelerate, ToTop, ZoomBounce, ZoomAnimate };
  struct Motion {
    explicit Motion(MotionKind k) : kind(k) {}
    MotionKind kind;
    double startTime = 0;
    double duration = 0;
    CGPoint from;
    CGPoint to;  // unclamped target of a deceleration, clamped each frame
    double fromScale = 1;
    double toScale = 1;
  };

  bool canScrollHorizontally() const;
  bool canScrollVertically() const;
  void tellDidScroll();
  void startMotion(Motion motion);
  void tick();  // one frame of the running motion
  void finishMotion();
  UIViewPtr zoomingView();
  // Applies a zoom scale to the zooming view and the content size, keeping the content
  // point `anchor` (in content coordinates before) under the view point `anchorInView`.
  void applyZoom(double scale, CGPoint anchor, CGPoint anchorInView);
  CGPoint decelerationTarget(CGPoint velocity) const;
  static double pagedCoordinate(double offset, double velocity, double page, double min,
                                double max);
  bool isMoving() const;

  std::weak_ptr<UIScrollViewDelegate> delegate_;
  CGSize contentSize_;
  UIEdgeInsets contentInset_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool directionalLock_ = false;
  double decelerationRate_ = UIScrollViewDecelerationRateNormal;
  bool delaysContentTouches_ = true;
  bool canCancelContentTouches_ = true;
  bool scrollsToTop_ = true;
  bool showsHorizontal_ = true;
  bool showsVertical_ = true;
  UIScrollViewIndicatorStyle indicatorStyle_ = UIScrollViewIndicatorStyle::Default;
  UIEdgeInsets indicatorInsets_;
  double flashUntil_ = -1;
  double zoomScale_ = 1;
  double minimumZoomScale_ = 1;
  double maximumZoomScale_ = 1;
  bool bouncesZoom_ = true;

  bool tracking_ = false;
  bool dragging_ = false;
  CGPoint dragStartPoint_;
  CGPoint dragStartOffset_;
  int lockedAxis_ = 0;  // 0 none yet, 1 horizontal, 2 vertical, 3 both
  bool zooming_ = false;
  double pinchStartScale_ = 1;
  std::weak_ptr<UIView> pinchView_;

  std::shared_ptr<UIPanGestureRecognizer> pan_;
  std::shared_ptr<UIPinchGestureRecognizer> pinch_;
  std::optional<Motion> motion_;
  std::shared_ptr<Timer> frameTimer_;
};

}  // namespace qimu
