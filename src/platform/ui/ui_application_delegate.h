#pragma once
// The application's delegate: told of the application's life cycle. Every operation is
// optional; the defaults do nothing (and answer as the platform assumes when a delegate does
// not implement one).
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "platform/net/url.h"
#include "platform/ui/ui_orientation.h"

namespace qimu {

class UIApplication;
class UIWindow;

class UIApplicationDelegate {
 public:
  virtual ~UIApplicationDelegate() = default;

  // `application:didFinishLaunchingWithOptions:`.
  virtual bool application(UIApplication& application, const Dictionary& launchOptions) {
    (void)application;
    (void)launchOptions;
    return true;
  }
  virtual void applicationDidBecomeActive(UIApplication& application) { (void)application; }
  virtual void applicationWillResignActive(UIApplication& application) { (void)application; }
  virtual void applicationDidEnterBackground(UIApplication& application) { (void)application; }
  virtual void applicationWillEnterForeground(UIApplication& application) { (void)application; }
  virtual void applicationWillTerminate(UIApplication& application) { (void)application; }
  virtual void applicationDidReceiveMemoryWarning(UIApplication& application) {
    (void)application;
  }
  // `application:openURL:sourceApplication:annotation:`: another application hands this one
  // an address; false when the application does not take it.
  virtual bool application(UIApplication& application, const URL& url,
                           const std::string& sourceApplication, const Value& annotation) {
    (void)application;
    (void)url;
    (void)sourceApplication;
    (void)annotation;
    return false;
  }
  // `application:supportedInterfaceOrientationsForWindow:`; none: the application's own
  // setting decides.
  virtual std::optional<UIInterfaceOrientationMask> application(UIApplication& application,
                                                                UIWindow* window) {
    (void)application;
    (void)window;
    return std::nullopt;
  }
};

}  // namespace qimu
