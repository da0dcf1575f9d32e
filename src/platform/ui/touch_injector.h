#pragma once
// The one way into the screens for tests and for the display: a person's taps, presses,
// swipes, drags, pinches, scrolling, selection and typing, turned into what the platform
// delivers.
//
// Touch calls take points in the key window's coordinates; each touch lands on the topmost
// shown window that takes it there (the keyboard's window lies above the application's),
// unless a window is given. Touch delivery (touch_delivery.h) hit-tests it and gives it to
// the gesture recognisers, then to the control or view under it. Typing goes to the key
// window's first responder through its delegate, as the keyboard's keys do.
//
// Nothing happens during the call: every phase is scheduled on the main run loop at its time
// on the clock, after whatever was injected before (one call's touches never overlap the
// last call's). On a manual clock the test advances it, or calls runUntilIdle; on the real
// clock the phases come as the person made them. Main thread.
#include <cstdint>
#include <string>
#include <optional>
#include <vector>

#include "platform/ui/geometry.h"

namespace qimu {

class UIScrollView;
class UIView;
class UIWindow;

class TouchInjector {
 public:
  TouchInjector() = delete;

  // `tapCount` quick taps in one place (each finger down kTapHold, kTapInterval apart).
  static void tap(CGPoint windowPoint, int tapCount = 1);
  static void tap(UIWindow* window, CGPoint windowPoint, int tapCount = 1);
  static void doubleTap(CGPoint windowPoint);
  static void doubleTap(UIWindow* window, CGPoint windowPoint);
  // A finger held still for `seconds`.
  static void longPress(CGPoint windowPoint, double seconds = 0.8);
  static void longPress(UIWindow* window, CGPoint windowPoint, double seconds = 0.8);
  // A quick straight movement from one point to another.
  static void swipe(CGPoint from, CGPoint to, double seconds = 0.15);
  static void swipe(UIWindow* window, CGPoint from, CGPoint to, double seconds = 0.15);
  // One finger down at the path's first point, along it at an even speed, up at its last,
  // `seconds` in all; its movements come kMoveInterval apart.
  static void drag(const std::vector<CGPoint>& path, double seconds);
  static void drag(UIWindow* window, const std::vector<CGPoint>& path, double seconds);
  // Two fingers on a horizontal line through `centre`, `startSpan` apart, moving evenly to
  // `endSpan` apart over `seconds`.
  static void pinch(CGPoint centre, double startSpan, double endSpan, double seconds);
  static void pinch(UIWindow* window, CGPoint centre, double startSpan, double endSpan,
                    double seconds);

  // A person's finger as it happens (the display passes on the browser's pointer this way):
  // each phase comes on the next turn of the main loop (after whatever was injected before),
  // with the person's own timing and no hold or gap added. Two quick presses in one place
  // are a double tap, as on the screen. fingerDown answers the finger's number for its later
  // phases; a phase of a finger that is no longer down is ignored.
  // `sourceTime` is when the person made the phase, in seconds on the source's own clock (a
  // browser event's time stamp), the same clock for every phase of the finger: the touches'
  // timestamps keep those intervals, so a phase that comes late (a busy browser sends a
  // lifting late) is timed as the person made it. Without it a phase is timed as it comes.
  static uint64_t fingerDown(CGPoint windowPoint, std::optional<double> sourceTime = std::nullopt);
  static void fingerMoved(uint64_t finger, CGPoint windowPoint, std::optional<double> sourceTime = std::nullopt);
  static void fingerUp(uint64_t finger, CGPoint windowPoint, std::optional<double> sourceTime = std::nullopt);
  // The finger's touch is cancelled (the person's gesture went somewhere else).
  static void fingerCancelled(uint64_t finger, std::optional<double> sourceTime = std::nullopt);

  // The content of a scroll view moved as a person's wheel or scroll bar moves it: to
  // `offset` (brought within the limits), or by `delta` from where it is when the move comes.
  // The delegate hears a drag without deceleration: will-begin-dragging, did-scroll,
  // will-end- and did-end-dragging. Nothing happens while scrolling is disabled.
  static void scrollTo(UIScrollView* scrollView, CGPoint offset);
  static void scrollBy(UIScrollView* scrollView, CGPoint delta);

  // The text a person selected in a view whose content can be selected (selectable_content.h;
  // a web view's page), "" when they cleared the selection.
  static void select(UIView* view, const std::string& text);

  // Typed into the first responder one character at a time (a line break presses return).
  static void typeText(const std::string& utf8);
  static void pressReturn();
  static void deleteBackward();

  // Whether injected input is still to come, a finger is down, or a recogniser still waits
  // (for another tap, or for another recogniser to fail).
  static bool isBusy();
  // Runs the main loop until nothing injected is left to happen (advancing a manual clock
  // in kMoveInterval steps; on the real clock waiting at most ten seconds).
  static void runUntilIdle();

  static constexpr double kTapHold = 0.05;
  static constexpr double kTapInterval = 0.15;
  static constexpr double kMoveInterval = 1.0 / 60;
  // The pause after one injected gesture before the next one starts.
  static constexpr double kGestureGap = 0.05;
};

}  // namespace qimu
