#pragma once
// The application: its windows and key window, the status bar, the network-activity
// indicator, the hand-off of addresses to the system, its life-cycle state and
// notifications, the interface orientation, and the sending of actions along the responder
// chain.
//
// Headless there is no system to drive the life cycle or the device's rotation: the
// application (or a test) calls launch(), enterBackground(), enterForeground(), terminate(),
// receiveMemoryWarning() and rotateToDeviceOrientation(), and each produces the calls and
// notifications the platform would, in its order.
//
// The status bar is state only: its style, hidden flag (and how the last change was to be
// animated) and orientation. The application's setters and the controllers' status-bar
// answers (read when a controller asks for setNeedsStatusBarAppearanceUpdate) both write
// it; the last write holds.
//
// The application is one object reached through sharedApplication(). Main thread.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/net/url.h"
#include "platform/ui/application_url_opener.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_application_delegate.h"
#include "platform/ui/ui_orientation.h"
#include "platform/ui/ui_responder.h"
#include "platform/ui/ui_status_bar.h"

namespace qimu {

class UIViewController;
class UIWindow;

enum class UIApplicationState : int { Active = 0, Inactive = 1, Background = 2 };

// Notification names (the platform's).
inline constexpr const char* UIApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* UIApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* UIApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* UIApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* UIApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* UIApplicationWillTerminateNotification =
    "UIApplicationWillTerminateNotification";
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* UIApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
inline constexpr const char* UIApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
// The user-info key of the two orientation notifications: the new orientation (will change)
// or the old one (did change), as a number.
inline constexpr const char* UIApplicationStatusBarOrientationUserInfoKey =
    "UIApplicationStatusBarOrientationUserInfoKey";
inline constexpr const char* UIDeviceOrientationDidChangeNotification =
    "UIDeviceOrientationDidChangeNotification";
inline constexpr const char* UIWindowDidBecomeKeyNotification = "UIWindowDidBecomeKeyNotification";
inline constexpr const char* UIWindowDidResignKeyNotification = "UIWindowDidResignKeyNotification";

class UIApplication : public UIResponder {
 public:
  static std::shared_ptr<UIApplication> sharedApplication();
  // A fresh application (tests): no windows, no delegate, no opener, default status bar,
  // portrait, inactive. The main screen, the device orientation, the view animations and
  // the layer transactions are reset too.
  static void resetForTesting();

  UIApplication() = default;
  std::string className() const override { return "UIApplication"; }

  // The delegate; the application keeps it.
  std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // ---- Windows ----
  // The shown windows, lowest level first (in the order shown within a level).
  std::vector<std::shared_ptr<UIWindow>> windows() const;
  std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }

  // ---- Status bar ----
  UIStatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(UIStatusBarStyle style) { setStatusBarStyle(style, false); }
  void setStatusBarStyle(UIStatusBarStyle style, bool animated);
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden) { setStatusBarHidden(hidden, UIStatusBarAnimation::None); }
  // Hiding or showing the status bar lays the controllers' views out again (bars move).
  void setStatusBarHidden(bool hidden, UIStatusBarAnimation animation);
  // How the last change of the status bar was to be animated.
  UIStatusBarAnimation lastStatusBarAnimation() const { return lastStatusBarAnimation_; }
  // (0, 0, screen width, 20) while shown, the zero rectangle while hidden.
  CGRect statusBarFrame() const;
  UIInterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
  // Turns the interface: the orientation notifications are posted around the change and the
  // shown windows take the screen's new bounds. No controller is asked or told (that is
  // rotateToDeviceOrientation).
  void setStatusBarOrientation(UIInterfaceOrientation orientation, bool animated = false);
  // Applies the status-bar answers of the controller that governs the status bar (the key
  // window's root, down its presented and child controllers for style and hidden).
  void updateStatusBarAppearance();

  // ---- Network-activity indicator ----
  // Shown while anyone holds it. Each holder (a screen, a request) holds it at most once,
  // so one holder turning it off never hides another's activity; the anonymous holder
  // (nullptr) counts its calls instead.
  bool isNetworkActivityIndicatorVisible() const;
  void setNetworkActivityIndicatorVisible(bool visible, const void* holder = nullptr);

  // ---- Opening addresses ----
  bool canOpenURL(const URL& url) const;
  // Hands the address to the system through the installed opener; false when none is
  // installed (logged) or the system does not take it.
  bool openURL(const URL& url);
  void setURLOpener(std::shared_ptr<ApplicationURLOpener> opener) { opener_ = std::move(opener); }
  // Another application hands this one an address: the delegate decides.
  bool handleOpenURL(const URL& url, const std::string& sourceApplication,
                     const Value& annotation = Value());

  // ---- Life cycle ----
  UIApplicationState applicationState() const { return state_; }
  // Launch: the delegate's didFinishLaunchingWithOptions, the launch notification, then
  // becoming active. False, and nothing more, when the delegate refuses to launch.
  bool launch(const Dictionary& launchOptions = Dictionary());
  // To the background: resigning active (will resign), then did enter background.
  void enterBackground();
  // Back from the background: will enter foreground, then did become active.
  void enterForeground();
  // A passing interruption (an incoming call): will resign active, stays inactive.
  void resignActive();
  // Inactive to active: did become active.
  void becomeActive();
  // The end: will terminate (after resigning active when active).
  void terminate();
  // The system's memory warning: the delegate, the notification, then every living
  // controller's didReceiveMemoryWarning.
  void receiveMemoryWarning();

  // ---- Orientation ----
  // The orientations the application allows in a window: the delegate's answer, else all on
  // a tablet and all but upside down on a phone.
  UIInterfaceOrientationMask supportedInterfaceOrientationsForWindow(UIWindow* window);
  // The device turns: its orientation changes and "UIDeviceOrientationDidChangeNotification"
  // is posted. When that asks for another interface orientation which the application and
  // the governing controller allow (shouldAutorotate, supportedInterfaceOrientations), the
  // interface turns, all within this call: the will-change notification; every shown
  // controller's viewWillTransitionToSize (whose base makes willRotateToInterfaceOrientation
  // and queues willAnimateRotation... and didRotateFromInterfaceOrientation); the new
  // orientation and window sizes and a layout pass; the transition's animations
  // (willAnimateRotation...), then its completions (didRotate...); the did-change
  // notification. True when the interface turned.
  bool rotateToDeviceOrientation(UIDeviceOrientation orientation);
  // Seconds a rotation takes.
  static constexpr double kRotationDuration = 0.4;

  // ---- Actions and events ----
  // Sends an action to `target`, or, without one, to the first responder up the chain from
  // the key window's first responder (the key window when it has none) that can perform it.
  // True when someone performed it.
  bool sendAction(std::string_view action, UIResponder* target, const ObjectPtr& sender,
                  UIEvent* event = nullptr);
  // While ignoring (begin/end pairs nest), touches are not delivered.
  void beginIgnoringInteractionEvents() { ++ignoringEvents_; }
  void endIgnoringInteractionEvents() {
    if (ignoringEvents_ > 0) --ignoringEvents_;
  }
  bool isIgnoringInteractionEvents() const { return ignoringEvents_ > 0; }

 private:
  friend class UIWindow;
  void windowDidShow(const std::shared_ptr<UIWindow>& window);
  void windowDidHide(const std::shared_ptr<UIWindow>& window);
  void makeKey(const std::shared_ptr<UIWindow>& window);
  // The controller that decides rotation: the key window's root, or the top of what it
  // presents.
  UIViewController* governingController() const;
  void relayoutControllerViews();
  void post(const char* name, Dictionary userInfo = Dictionary());

  std::shared_ptr<UIApplicationDelegate> delegate_;
  std::vector<std::shared_ptr<UIWindow>> windows_;
  std::weak_ptr<UIWindow> keyWindow_;
  UIStatusBarStyle statusBarStyle_ = UIStatusBarStyle::Default;
  bool statusBarHidden_ = false;
  UIStatusBarAnimation lastStatusBarAnimation_ = UIStatusBarAnimation::None;
  UIInterfaceOrientation statusBarOrientation_ = UIInterfaceOrientation::Portrait;
  std::vector<const void*> activityHolders_;
  long anonymousActivity_ = 0;
  std::shared_ptr<ApplicationURLOpener> opener_;
  UIApplicationState state_ = UIApplicationState::Inactive;
  bool terminated_ = false;
  int ignoringEvents_ = 0;
};

}  // namespace qimu
