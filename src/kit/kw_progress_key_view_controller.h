#pragma once
// KWProgressKeyViewController: a page-loading screen that follows the keyboard. It keeps the
// keyboard's last end frame and animation time, tells subclasses when the keyboard shows,
// hides or changes (the kn... hooks, one run-loop turn after the notification, at most once
// per turn), and can hold an accessory view of the subclass's making (keyBoardTopView, tag
// 7879) just above the keyboard.
//
// A screen that asks for it (needMonitorKeyBoard) observes the keyboard from viewDidLoad and
// again on every viewWillAppear: (so an editor that comes back from another screen keeps
// following the keyboard) until viewDidDisappear:. Main thread.
#include <memory>
#include <string>

#include "kit/download_view_controller.h"
#include "platform/foundation/notification_center.h"

namespace qimu {

class UIWindow;

class KWProgressKeyViewController : public DownloadViewController {
 public:
  KWProgressKeyViewController() = default;
  explicit KWProgressKeyViewController(std::string nibName)
      : DownloadViewController(std::move(nibName)) {}
  ~KWProgressKeyViewController() override;

  std::string className() const override { return "KWProgressKeyViewController"; }

  // ---- Fields ----
  CGRect mKeyboardBounds() const { return mKeyboardBounds_; }
  void setMKeyboardBounds(const CGRect& bounds) { mKeyboardBounds_ = bounds; }
  double mKeyBoardAnimationTimer() const { return mKeyBoardAnimationTimer_; }
  bool addNot() const { return addNot_; }
  void setAddNot(bool value) { addNot_ = value; }

  // ---- Hooks ----
  virtual bool needMonitorKeyBoard() { return false; }
  virtual bool needShowKeyBoardTopView() { return false; }
  // The accessory view to place (asked only while none is placed).
  virtual UIViewPtr keyBoardTopView() { return nullptr; }
  // Told when the accessory view is placed / when the keyboard is about to hide.
  virtual void willShowKeyboard() {}
  virtual void willHideKeyboard() {}
  virtual void knWillShowFramKeyboard() {}
  virtual void knWillHideFramKeyboard() {}
  virtual void knWillChangeFramKeyboard() {}
  virtual void knDidChangeFramKeyboard() {}
  virtual void didChangeFramKeyboard() {}

  // ---- Life cycle ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- Keyboard ----
  void initkeyboardNotification();
  void removekeyboardNotification();
  virtual void keyboardWillShow(const Notification& notification);
  virtual void keyboardWillHide(const Notification& notification);
  virtual void keyboardWillChangeFrame(const Notification& notification);
  virtual void keyboardDidChangeFrame(const Notification& notification);

  // ---- The accessory view ----
  void addCustomViewToKeyboard(const Notification& notification);
  // Places the accessory view just above the keyboard (argument not used).
  void addSubViewKeyBoardTopView(const ObjectPtr& sender);
  // Moves a placed accessory view to the keyboard's new frame.
  void willChangeFramKeyboard();
  // Takes a placed accessory view away at once.
  virtual void removekeyBoardTopView();
  // The platform's keyboard view and, through `window`, the window that holds it; null when
  // not found.
  UIViewPtr getKeyboard(std::shared_ptr<UIWindow>* window);

  static constexpr long kKeyBoardTopViewTag = 7879;
  static constexpr double kDefaultKeyboardAnimationSeconds = 0.75;
  static constexpr double kFrameChangeDelay = 0.1;

 private:
  // Takes the end frame and the duration of a keyboard notification.
  void readKeyboardNotification(const Notification& notification);
  // Cancels the pending call of `selector` and makes it again after `seconds`.
  void performOnce(const char* selector, double seconds, void (KWProgressKeyViewController::*hook)());
  // Places `view` at rest above the keyboard in the named animation.
  void placeTopView(const UIViewPtr& view, const std::string& animationID);

  CGRect mKeyboardBounds_;
  double mKeyBoardAnimationTimer_ = kDefaultKeyboardAnimationSeconds;
  bool addNot_ = false;
};

}  // namespace qimu
