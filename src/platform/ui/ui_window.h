#pragma once
// A window: the root of a view tree on the screen. A window starts hidden; showing it
// (setHidden(false), makeKeyAndVisible) puts it on the application's screen, where the
// application keeps it until it is hidden again. The key window receives typing; each window
// keeps its own first responder.
//
// The root view controller's view fills the window while the window is shown; setting the
// root controller of a shown window (or showing the window) gives the controller its
// appearance calls.
#include <memory>

#include "platform/ui/ui_view.h"

namespace qimu {

class UIScreen;
class UIViewController;

using UIWindowLevel = double;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;

class UIWindow : public UIView {
 public:
  // A window the size of the main screen.
  UIWindow();
  explicit UIWindow(const CGRect& frame);
  ~UIWindow() override;

  std::string className() const override { return "UIWindow"; }

  std::shared_ptr<UIViewController> rootViewController() const { return root_; }
  void setRootViewController(std::shared_ptr<UIViewController> controller);

  // Windows of higher levels lie above those of lower ones.
  UIWindowLevel windowLevel() const { return level_; }
  void setWindowLevel(UIWindowLevel level) { level_ = level; }

  // Shows or hides the window on the application's screen.
  void setHidden(bool hidden) override;
  bool isKeyWindow() const;
  void makeKeyWindow();
  // Shows the window and makes it the key window.
  void makeKeyAndVisible();
  // Told when the window becomes or stops being the key window.
  virtual void becomeKeyWindow() {}
  virtual void resignKeyWindow() {}

  std::shared_ptr<UIScreen> screen() const;
  // The window's first responder; null when none.
  std::shared_ptr<UIResponder> firstResponder() const;

  // Lays out and draws, now, whatever in the window is marked for it. The main run loop does
  // the same on its next turn after a view is marked.
  void layoutAndDisplayIfNeeded();

  // The application.
  UIResponder* nextResponder() const override;

 private:
  friend class UIResponder;
  friend class UIView;
  friend class UIApplication;

  bool makeFirstResponder(UIResponder& responder);
  void clearFirstResponder(const UIResponder& responder);
  // The first responder resigns when it is `view` or below it (the view leaves the window).
  void forgetFirstResponderWithin(const UIView& view);
  // Lays out and draws on the next turn of the main loop (once, however often asked).
  void scheduleUpdatePass();
  // Puts the root controller's view into the window, with its appearance calls.
  void installRootView();

  std::shared_ptr<UIViewController> root_;
  UIWindowLevel level_ = UIWindowLevelNormal;
  std::weak_ptr<Object> firstResponder_;
  UIResponder* firstResponderPtr_ = nullptr;
};

}  // namespace qimu
