#pragma once
// One finger on the screen: where it is, in which phase, on which view and window, how many
// quick taps it made in one place, and when it last changed. Touch delivery makes and
// updates touches; a touch's location reads in any view's coordinates.
#include <memory>

#include "platform/foundation/object.h"
#include "platform/ui/geometry.h"

namespace qimu {

class UIView;
class UIWindow;

enum class UITouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

class UITouch : public Object {
 public:
  std::string className() const override { return "UITouch"; }

  UITouchPhase phase() const { return phase_; }
  void setPhase(UITouchPhase phase) { phase_ = phase; }
  // The number of quick taps in one place this touch completes (1 for a single tap).
  unsigned tapCount() const { return tapCount_; }
  void setTapCount(unsigned count) { tapCount_ = count; }
  // Seconds on the clock when the touch last changed.
  double timestamp() const { return timestamp_; }
  void setTimestamp(double seconds) { timestamp_ = seconds; }

  // The view the touch began in (found by hit testing) and its window.
  std::shared_ptr<UIView> view() const { return view_.lock(); }
  void setView(const std::shared_ptr<UIView>& view) { view_ = view; }
  std::shared_ptr<UIWindow> window() const { return window_.lock(); }
  void setWindow(const std::shared_ptr<UIWindow>& window) { window_ = window; }

  // Where the touch is, in the coordinates of `view` (the window's when null).
  CGPoint locationInView(const UIView* view) const;
  CGPoint previousLocationInView(const UIView* view) const;
  // Moves the touch to a point of its window; the old location becomes the previous one
  // (the first location is its own previous one).
  void moveToWindowLocation(CGPoint point);
  CGPoint windowLocation() const { return location_; }

 private:
  UITouchPhase phase_ = UITouchPhase::Began;
  unsigned tapCount_ = 1;
  double timestamp_ = 0;
  std::weak_ptr<UIView> view_;
  std::weak_ptr<UIWindow> window_;
  CGPoint location_;
  CGPoint previousLocation_;
  bool located_ = false;
};

using UITouchPtr = std::shared_ptr<UITouch>;

}  // namespace qimu
