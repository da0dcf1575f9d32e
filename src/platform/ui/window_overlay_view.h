#pragma once
// An overlay over the whole key window, above everything else in it: made on the key window
// with the window's bounds, it keeps covering the window as it turns or resizes (flexible
// size) in the orientations it supports, holds content views laid over its bounds, and can
// fade out over kFadeDuration, leave the window and run a completion. A fade in progress can
// be called off (a newer message wants the overlay). Main thread.
#include <functional>
#include <memory>

#include "platform/ui/ui_orientation.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class WindowOverlayView : public UIView {
 public:
  static constexpr double kFadeDuration = 0.4;

  // Made and added on top of the key window; null (with a log line) without one.
  static std::shared_ptr<WindowOverlayView> overlayOnKeyWindow();
  explicit WindowOverlayView(const CGRect& frame);
  std::string className() const override { return "WindowOverlayView"; }

  UIInterfaceOrientationMask supportedInterfaceOrientations() const { return orientations_; }
  void setSupportedInterfaceOrientations(UIInterfaceOrientationMask mask) { orientations_ = mask; }

  // Whether it is the front-most view of its window.
  bool isFrontMost() const;
  // Brings it in front of everything else in its window.
  void bringToFront();
  // Adds `view` over the overlay's whole bounds, following its size.
  void addContentView(const std::shared_ptr<UIView>& view);

  // Fades out, then leaves the window, then runs `completion`.
  void fadeOutAndRemove(std::function<void()> completion = {});
  bool isFadingOut() const { return fading_; }
  // Calls off a fade in progress: the overlay stays, fully visible; the completion is dropped.
  void cancelFadeOut();

  // The overlay itself is only a carrier: a touch that no content view takes goes to the
  // window's views below (a message strip does not hold up the screen while it shows).
  UIView* hitTest(CGPoint point, UIEvent* event) override;

 private:
  UIInterfaceOrientationMask orientations_ = UIInterfaceOrientationMaskAll;
  bool fading_ = false;
};

}  // namespace qimu
