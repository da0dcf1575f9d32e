#pragma once
// What the UI tests share: the test's fresh application and screen (its own application
// context) on a manual clock, and a controller that records its life-cycle calls.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_touch.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_view_controller.h"
#include "platform/ui/ui_window.h"

namespace qimu::testing {

class UITest : public ::testing::Test {
 protected:
  // A key, shown window of the screen's size with `root` as its root controller.
  std::shared_ptr<UIWindow> showWindow(UIViewControllerPtr root) {
    auto window = std::make_shared<UIWindow>();
    window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
    return window;
  }

  ScopedDeviceProfile device{DeviceProfile{}};
  ScopedManualClock clock;
};

// Appends "<name>.<call>" to a shared log for every life-cycle call.
class RecordingController : public UIViewController {
 public:
  RecordingController(std::string name, std::shared_ptr<std::vector<std::string>> log)
      : name_(std::move(name)), log_(std::move(log)) {}
  std::string className() const override { return "RecordingController"; }

  void loadView() override {
    record("loadView");
    UIViewController::loadView();
  }
  void viewDidLoad() override { record("viewDidLoad"); }
  void viewWillAppear(bool animated) override { record(animated ? "willAppear+" : "willAppear"); }
  void viewDidAppear(bool animated) override { record(animated ? "didAppear+" : "didAppear"); }
  void viewWillDisappear(bool animated) override {
    record(animated ? "willDisappear+" : "willDisappear");
  }
  void viewDidDisappear(bool animated) override {
    record(animated ? "didDisappear+" : "didDisappear");
  }
  void viewWillUnload() override { record("viewWillUnload"); }
  void viewDidUnload() override { record("viewDidUnload"); }
  void didReceiveMemoryWarning() override {
    record("memoryWarning");
    UIViewController::didReceiveMemoryWarning();
  }
  void willMoveToParentViewController(UIViewController* parent) override {
    record(parent ? "willMoveToParent" : "willMoveToNil");
  }
  void didMoveToParentViewController(UIViewController* parent) override {
    record(parent ? "didMoveToParent" : "didMoveToNil");
  }
  void willRotateToInterfaceOrientation(UIInterfaceOrientation o, double) override {
    record("willRotate" + std::to_string(static_cast<int>(o)));
  }
  void willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation o, double) override {
    record("willAnimateRotation" + std::to_string(static_cast<int>(o)));
  }
  void didRotateFromInterfaceOrientation(UIInterfaceOrientation o) override {
    record("didRotateFrom" + std::to_string(static_cast<int>(o)));
  }
  void viewWillTransitionToSize(CGSize size,
                                UIViewControllerTransitionCoordinator& coordinator) override {
    record("willTransitionTo" + std::to_string(static_cast<int>(size.width)) + "x" +
           std::to_string(static_cast<int>(size.height)));
    UIViewController::viewWillTransitionToSize(size, coordinator);
  }
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override { return mask; }
  UIStatusBarStyle preferredStatusBarStyle() const override { return statusBarStyle; }
  bool prefersStatusBarHidden() const override { return statusBarHidden; }

  UIInterfaceOrientationMask mask = UIInterfaceOrientationMaskAll;
  UIStatusBarStyle statusBarStyle = UIStatusBarStyle::Default;
  bool statusBarHidden = false;

 private:
  void record(const std::string& call) { log_->push_back(name_ + "." + call); }
  std::string name_;
  std::shared_ptr<std::vector<std::string>> log_;
};

// A picture of that size (only its PNG header: enough for sizes and names), named as
// imageNamed would name it.
inline UIImage testImage(uint32_t width, uint32_t height, std::string name = {}) {
  Data d = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) d.push_back(static_cast<uint8_t>(v >> shift));
  }
  d.insert(d.end(), {8, 6, 0, 0, 0});
  auto image = UIImage::fromData(std::move(d));
  image->setName(std::move(name));
  return *image;
}

// One finger on `view`: down at the first point, through the others, up at the last (or
// cancelled), each point in the view's coordinates. The view must be in a window.
inline void touchView(UIView& view, const std::vector<CGPoint>& points, bool cancel = false,
                      unsigned tapCount = 1) {
  auto touch = std::make_shared<UITouch>();
  touch->setTapCount(tapCount);
  touch->setView(view.sharedView());
  if (UIWindow* window = view.window())
    touch->setWindow(std::static_pointer_cast<UIWindow>(window->sharedView()));
  UIEvent event;
  event.addTouch(touch);
  const std::vector<UITouchPtr> touches{touch};
  for (size_t i = 0; i < points.size(); ++i) {
    touch->moveToWindowLocation(view.convertPointToView(points[i], nullptr));
    if (i == 0) {
      touch->setPhase(UITouchPhase::Began);
      view.touchesBegan(touches, &event);
    } else {
      touch->setPhase(UITouchPhase::Moved);
      view.touchesMoved(touches, &event);
    }
  }
  touch->setPhase(cancel ? UITouchPhase::Cancelled : UITouchPhase::Ended);
  if (cancel) {
    view.touchesCancelled(touches, &event);
  } else {
    view.touchesEnded(touches, &event);
  }
}

// A tap at a point of the view (its centre by default).
inline void tapView(UIView& view, std::optional<CGPoint> at = std::nullopt) {
  const CGRect b = view.bounds();
  const CGPoint p = at.value_or(CGPoint{CGRectGetMidX(b), CGRectGetMidY(b)});
  touchView(view, {p});
}

}  // namespace qimu::testing
