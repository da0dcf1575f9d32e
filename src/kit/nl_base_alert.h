#pragma once
// NLBaseAlert: the class operations through which the application talks to the user.
//
//   - Blocking questions: an alert or an action sheet is shown and the call returns the
//     tapped button's index once the user has answered (-1 when its loop ended without a
//     tap). The call does not block the thread: it runs the main run loop inside itself, so
//     touches, timers, delayed calls, notifications and network callbacks keep running, and
//     other code (even another blocking question, in a loop nested inside) may run before it
//     returns. Callers re-check their state afterwards and hold no lock across the call.
//     Alert indices: the cancel button 0, the others in the order given. Action-sheet
//     indices: the destructive button 0, the others in order, the cancel button last.
//   - A plain notice (SystemAlert): an alert with the single button "确认", returning at once.
//   - A tip (ShowTipMessage): a dark strip that slides down under the status bar, shows one or
//     two lines for at least 2 seconds and goes away by itself. One tip at a time: a tip asked
//     for while another shows, or while the application has no window, is dropped.
//
// Main thread only (work begun elsewhere hands the call to the main thread first).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_action_sheet.h"

namespace qimu {

class UIView;
class UIViewController;

class NLBaseAlert {
 public:
  NLBaseAlert() = delete;

  // ---- Blocking alerts ----
  // Cancel and confirm buttons; a nil confirm title gives the cancel button alone.
  static long ModeAlertTitle(std::optional<std::string> title, std::optional<std::string> message,
                             std::optional<std::string> cancelButtonTitle,
                             std::optional<std::string> confirmButtonTitle);
  // Cancel, confirm and other; a nil confirm title gives the cancel button alone (the other
  // title is dropped too); a nil other title gives cancel and confirm.
  static long ModeAlertTitle(std::optional<std::string> title, std::optional<std::string> message,
                             std::optional<std::string> cancelButtonTitle,
                             std::optional<std::string> confirmButtonTitle,
                             std::optional<std::string> otherButtonTitle);

  // ---- Blocking action sheets ----
  // `ActionSheetWithTitle:cancelButtonTitle:destructiveButtonTitle:showInView:otherButtonTitles0:`
  // and its four longer forms (one to five other titles): a sheet in the black opaque style
  // shown in `view`. The other titles end at the first nil.
  static long ActionSheetWithTitle(std::optional<std::string> title,
                                   std::optional<std::string> cancelButtonTitle,
                                   std::optional<std::string> destructiveButtonTitle,
                                   const std::shared_ptr<UIView>& view,
                                   std::optional<std::string> otherButtonTitles0,
                                   std::optional<std::string> otherButtonTitles1 = std::nullopt,
                                   std::optional<std::string> otherButtonTitles2 = std::nullopt,
                                   std::optional<std::string> otherButtonTitles3 = std::nullopt,
                                   std::optional<std::string> otherButtonTitles4 = std::nullopt);
  // A sheet in the given style with every title of the list as other buttons (none for no
  // list), shown in `view`, or in the key window when `view` is null.
  static long ActionSheet(UIActionSheetStyle style, std::optional<std::string> title,
                          std::optional<std::string> cancelButtonTitle,
                          std::optional<std::string> destructiveButtonTitle,
                          const std::shared_ptr<UIView>& view,
                          const std::optional<std::vector<std::string>>& otherButtonTitles);
  // The same in the key window.
  static long ActionSheet(UIActionSheetStyle style, std::optional<std::string> title,
                          std::optional<std::string> cancelButtonTitle,
                          std::optional<std::string> destructiveButtonTitle,
                          const std::optional<std::vector<std::string>>& otherButtonTitles);

  // ---- Notices (return at once) ----
  // A nil title or message is the empty text. With a controller, on systems that have alert
  // controllers (8 and later): an alert controller with the one action "确认", presented by
  // the controller's last child (or the controller itself when it has none). Otherwise an
  // alert with the cancel button "确认" and no delegate.
  static void SystemAlert(std::optional<std::string> title, std::optional<std::string> message,
                          const std::shared_ptr<UIViewController>& viewController);
  // An empty title, the message, the key window's root controller.
  static void SystemAlert(std::optional<std::string> message);
  // A self-closing alert with no buttons, gone after 0.75 s.
  static void SystemAsyTimerAlert(std::optional<std::string> message);

  // ---- Tips ----
  static void ShowTipMessage(const std::string& text);
  // The tip strip for the larger of `delay` and 2 seconds.
  static void ShowTipMessage(const std::string& text, double delay);
  // The tip on screen now (null when none is held; a held tip may already be off screen).
  static std::shared_ptr<UIView> currentTip();

  static constexpr char kConfirmTitle[] = "确认";
  static constexpr double kMinimumTipSeconds = 2.0;
  static constexpr double kTipSlideDuration = 0.5;
  static constexpr double kAutoCloseSeconds = 0.75;
};

}  // namespace qimu
