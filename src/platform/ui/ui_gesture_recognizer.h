#pragma once
// A gesture recogniser: attached to a view, it watches the touches that begin in that view
// or below it and turns a pattern of them into a gesture. Touch delivery gives each touch to
// the recognisers of the hit view and its ancestors before the view itself sees it.
//
// States: a recogniser starts Possible. A discrete gesture (a tap, a swipe) goes to Ended
// (Recognized) once; a continuous one (a long press, a pan, a pinch) goes to Began, then
// Changed while it goes on, then Ended or Cancelled; one that does not see its gesture goes
// to Failed. Its targets hear Began, Changed, Ended and Cancelled. When every touch it
// watched has ended and it has finished (or failed), it is reset to Possible.
//
// Before a recogniser leaves Possible for a gesture it waits for the recognisers it requires
// to fail (requireGestureRecognizerToFail; it fails itself when one of them recognises),
// asks the touched view and then its delegate whether it should begin, and makes every other
// recogniser of the same touches fail unless one of the two delegates lets them recognise
// simultaneously. With cancelsTouchesInView (the default) the views under its touches then
// get touchesCancelled and no more of those touches. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/target_action.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_touch.h"

namespace qimu {

class UIGestureRecognizer;
class UIView;
class UIWindow;

enum class UIGestureRecognizerState : int {
  Possible = 0,
  Began = 1,
  Changed = 2,
  Ended = 3,
  Cancelled = 4,
  Failed = 5,
  Recognized = Ended,
};

// Held weakly. Every answer defaults to yes, except simultaneous recognition.
class UIGestureRecognizerDelegate {
 public:
  virtual ~UIGestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    (void)recognizer;
    return true;
  }
  // `gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:`.
  virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& recognizer,
                                                                  UIGestureRecognizer& other) {
    (void)recognizer;
    (void)other;
    return false;
  }
  // `gestureRecognizer:shouldReceiveTouch:`: asked when a touch begins; a refused touch is
  // never shown to the recogniser.
  virtual bool shouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch& touch) {
    (void)recognizer;
    (void)touch;
    return true;
  }
};

class UIGestureRecognizer : public Object {
 public:
  UIGestureRecognizer() = default;
  // `initWithTarget:action:`.
  UIGestureRecognizer(const std::shared_ptr<Object>& target, std::string action);
  ~UIGestureRecognizer() override;
  UIGestureRecognizer(const UIGestureRecognizer&) = delete;
  UIGestureRecognizer& operator=(const UIGestureRecognizer&) = delete;

  std::string className() const override { return "UIGestureRecognizer"; }

  // ---- Targets and actions ----
  // Each action is sent with the recogniser as sender; the same pair added twice is one.
  void addTarget(const std::shared_ptr<Object>& target, std::string action);
  void addTarget(TargetAction action);
  // Removes the pairs of `target` (null: any target) and `action` (empty: any action).
  void removeTarget(const Object* target, const std::string& action);

  // ---- State ----
  UIGestureRecognizerState state() const { return state_; }
  // The view it is attached to (UIView::addGestureRecognizer); null when none.
  UIView* view() const { return view_; }
  bool isEnabled() const { return enabled_; }
  // Disabling a recogniser in the middle of a gesture cancels (or fails) it.
  void setEnabled(bool enabled);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
  std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIGestureRecognizerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // This recogniser recognises only after `other` failed (and fails when `other`
  // recognises). Only recognisers watching the same touches count.
  void requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other);
  // The recognisers this one waits for, still alive.
  std::vector<std::shared_ptr<UIGestureRecognizer>> requiredToFail() const;

  // ---- Touches ----
  // The centroid of its touches (the last one's place after they ended), in `view`'s
  // coordinates (the window's when null).
  virtual CGPoint locationInView(const UIView* view) const;
  size_t numberOfTouches() const { return touches_.size(); }
  CGPoint locationOfTouch(size_t index, const UIView* view) const;

  // Whether this recogniser, recognising, makes `preventedRecognizer` fail, and whether it
  // can be made to fail by `preventingRecognizer`. Yes by default.
  virtual bool canPreventGestureRecognizer(const UIGestureRecognizer& preventedRecognizer) const;
  virtual bool canBePreventedByGestureRecognizer(
      const UIGestureRecognizer& preventingRecognizer) const;

  // ---- For subclasses and touch delivery ----
  // The touches as they reach the recogniser; subclasses call the base first.
  virtual void touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event);
  virtual void touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event);
  virtual void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event);
  virtual void touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event);
  // Back to Possible, forgetting the gesture; subclasses call the base.
  virtual void reset();

  // Called by UIView::addGestureRecognizer / removeGestureRecognizer.
  void attachToView(UIView* view);
  // The touches it watches now.
  const std::vector<UITouchPtr>& touches() const { return touches_; }
  // Whether it is waiting, with a gesture seen, for a required recogniser to fail.
  bool isWaitingForFailure() const { return pendingState_ != UIGestureRecognizerState::Possible; }
  // Re-tries a waiting recogniser once a recogniser it required to fail has failed or
  // recognised (touch delivery calls it).
  void requirementDidSettle();
  // Fails a recogniser still Possible (touch delivery: another one recognised, or its touches
  // are all gone and it saw no gesture).
  void failIfPossible();
  // Whether, with its touches gone and still Possible, it waits for more touches to come
  // (a tap recogniser between the taps of a double tap). No by default.
  virtual bool expectsFurtherTouches() const { return false; }

 protected:
  // A subclass reports what it saw. Moving from Possible to Began or Ended (Recognized)
  // goes through the rules above and may end in Failed or in waiting; the targets hear the
  // states that reach them.
  void setState(UIGestureRecognizerState state);
  // The clock's time when the last touch event reached the recogniser.
  double lastEventTime() const { return lastEventTime_; }
  // The key under which subclasses schedule their delayed calls (cancelled on reset).
  const void* timerTarget() const { return this; }

 private:
  void attemptToRecognize(UIGestureRecognizerState wanted);
  bool shouldBegin();
  void enterState(UIGestureRecognizerState state);
  void sendActions();
  void forgetTouches(const std::vector<UITouchPtr>& touches);

  std::vector<TargetAction> targets_;
  UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
  UIGestureRecognizerState pendingState_ = UIGestureRecognizerState::Possible;
  UIView* view_ = nullptr;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
  std::vector<std::weak_ptr<UIGestureRecognizer>> requiredToFail_;
  std::vector<UITouchPtr> touches_;
  CGPoint lastLocation_;
  std::weak_ptr<UIWindow> lastWindow_;
  // The view the first of the gesture's touches came down in.
  std::weak_ptr<UIView> firstTouchView_;
  double lastEventTime_ = 0;
};

using UIGestureRecognizerPtr = std::shared_ptr<UIGestureRecognizer>;

}  // namespace qimu
