#pragma once
// What the UI tests share: the test's fresh application and screen (its own application
// context) on a manual clock, and a controller that records its life-cycle calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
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

}  // namespace qimu::testing
