#pragma once
// Touch delivery: what the platform does with a touch event of a window. A touch that
// begins is hit-tested (hitTest:withEvent:) to find its view and counted as one more tap
// when it comes down soon after, and near, the last one; it is shown to the enabled
// recognisers of that view and of its ancestors (innermost first, each in the order added)
// that agree to receive it, and then to the view. Later phases of the touch go to the same
// recognisers (while they are still watching) and to the same view, unless a recogniser
// that recognised cancelled the touch in its view. When the last touch is gone, the
// recognisers that finished are reset.
//
// A touch that begins inside the content of a scroll view that delays content touches
// reaches its view only after kContentTouchDelay seconds (or, for a quick tap, just before
// it ends), so that a drag the scroll view takes never reaches the content at all.
//
// The gesture rules between recognisers (waiting for failures, preventing each other) are
// the recognisers' own (ui_gesture_recognizer.h); they find each other here. State belongs
// to the application context. Main thread.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ui_gesture_recognizer.h"
#include "platform/ui/ui_touch.h"

namespace qimu {

class UIWindow;

class TouchDelivery {
 public:
  TouchDelivery() = delete;

  static constexpr double kContentTouchDelay = 0.15;

  // Delivers `touches`, all in `phase`, as one event of `window`. Touches that begin must
  // be new and located (in the window's coordinates); the others must have begun here.
  // Nothing is delivered while the application ignores interaction events (touches that
  // began before keep going).
  // `madeAt`: when the person made the change, on the clock (their touches' timestamp); now
  // when not given.
  static void deliver(UIWindow& window, const std::vector<UITouchPtr>& touches, UITouchPhase phase,
                      std::optional<double> madeAt = std::nullopt);

  // The touches down now.
  static std::vector<UITouchPtr> activeTouches();
  // The recognisers taking part in the current or last touches, until they are reset.
  static std::vector<UIGestureRecognizerPtr> activeRecognizers();
  static bool isActive(const UIGestureRecognizer& recognizer);

  // ---- Called by recognisers ----
  // A recogniser recognised (Began or Ended from Possible): the others it prevents fail,
  // those waiting for it to fail fail, and the views under its touches lose those touches
  // when it cancels touches in views.
  static void recognizerDidRecognize(UIGestureRecognizer& recognizer);
  // A recogniser failed: those waiting for it try again.
  static void recognizerDidFail(UIGestureRecognizer& recognizer);
  // Whether another recogniser that `recognizer` may not recognise alongside has already
  // recognised (it must then fail).
  static bool isBlockedByRecognizedGesture(UIGestureRecognizer& recognizer);
  // Whether the two may recognise at the same time (either delegate says so).
  static bool mayRecognizeSimultaneously(UIGestureRecognizer& a, UIGestureRecognizer& b);
  // Resets the recognisers that are done once no touch is down (after a recogniser changed
  // state outside a touch event, as a timer does).
  static void settle();
};

}  // namespace qimu
