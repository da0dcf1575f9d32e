#pragma once
// The keyboard. While the key window's first responder takes typing (a UIKeyInput) or has
// an input view of its own, the keyboard is up: a host view at the bottom of the screen, in
// a window of its own above the application's, holding the responder's input view (the
// system keyboard, a "UIKeyboard" view, unless the responder offers its own) with the
// responder's input accessory view on top of it. The host view is a
// "UIPeripheralHostView" and its window is not a plain window, so the keyboard is found by
// looking for those views, as code written for the platform does.
//
// Each change posts, synchronously, UIKeyboardWillChangeFrameNotification and
// UIKeyboardWillShowNotification (or ...WillHide...), moves the host view in a view
// animation of the device profile's keyboard duration, and after it posts
// UIKeyboardDidChangeFrameNotification and UIKeyboardDidShowNotification (or ...DidHide...).
// Their user info holds the begin and end frames (screen coordinates, as NSValue), the
// duration and the animation curve. The keyboard is the device profile's keyboard height
// (landscape height while the interface is turned), or the input view's height; the
// accessory view's height adds to either. A first responder that changes to another text
// input, or reloads its input views, shows the keyboard again with the new frame.
//
// Text inputs defer the update to the end of their become/resign calls (ScopedKeyboardUpdate),
// so that the keyboard moves after the editing delegate calls, as on the platform. State
// belongs to the application context. Main thread.
#include <memory>

#include "platform/ui/geometry.h"

namespace qimu {

class UIView;
class UIWindow;

inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* UIKeyboardWillChangeFrameNotification =
    "UIKeyboardWillChangeFrameNotification";
inline constexpr const char* UIKeyboardDidChangeFrameNotification =
    "UIKeyboardDidChangeFrameNotification";

inline constexpr const char* UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey =
    "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* UIKeyboardAnimationCurveUserInfoKey =
    "UIKeyboardAnimationCurveUserInfoKey";
inline constexpr const char* UIKeyboardCenterBeginUserInfoKey = "UIKeyboardCenterBeginUserInfoKey";
inline constexpr const char* UIKeyboardCenterEndUserInfoKey = "UIKeyboardCenterEndUserInfoKey";
inline constexpr const char* UIKeyboardBoundsUserInfoKey = "UIKeyboardBoundsUserInfoKey";

class KeyboardHost {
 public:
  KeyboardHost() = delete;

  // Whether the keyboard is up (or going up); false from the moment it starts to hide.
  static bool isVisible();
  // Its frame in screen coordinates when up, else where it rests below the screen.
  static CGRect frame();
  // The host view and the window that holds it while the keyboard is up or moving; null
  // otherwise.
  static std::shared_ptr<UIView> hostView();
  static std::shared_ptr<UIWindow> window();
  // The input view shown now (the system keyboard view or the responder's own); null when
  // the keyboard is down.
  static std::shared_ptr<UIView> inputView();

  // The key window or its first responder changed, or the responder reloaded its input
  // views: the keyboard follows (now, or when the outermost ScopedKeyboardUpdate ends).
  static void setNeedsUpdate(bool reloadInputViews = false);
};

// Holds keyboard updates back while alive; the outermost one applies them when it ends.
class ScopedKeyboardUpdate {
 public:
  ScopedKeyboardUpdate();
  ~ScopedKeyboardUpdate();
  ScopedKeyboardUpdate(const ScopedKeyboardUpdate&) = delete;
  ScopedKeyboardUpdate& operator=(const ScopedKeyboardUpdate&) = delete;
};

}  // namespace qimu
