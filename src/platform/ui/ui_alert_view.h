#pragma once
// Alerts: a title, a message and a row of buttons (the cancel button first, at index 0 when
// there is one, then the other buttons in the order given), and a delegate told which button
// the user tapped.
//
// Headless, nobody looks at the screen: an AlertResponder answers each alert (a script in
// tests, the terminal in the interactive application). Showing an alert puts it on screen
// and records it; the responder is asked on a later turn of the main run loop, and its tap
// (at once or after a delay on the clock) reaches the delegate there too. So a caller that
// runs the main loop nested until the delegate hears the tap (a blocking question) gets its
// answer inside that loop, with timers, delayed calls and other work running meanwhile.
//
// Alerts live on the main thread: show() from another thread hands the showing to it.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/object.h"

namespace qimu {

class UIAlertView;

// The alert's delegate. Held weakly: an alert never keeps its delegate alive.
class UIAlertViewDelegate {
 public:
  virtual ~UIAlertViewDelegate() = default;
  // `alertView:clickedButtonAtIndex:`: the user tapped the button; the alert closes right
  // after this returns.
  virtual void alertView(UIAlertView& alertView, long buttonIndex) {
    (void)alertView;
    (void)buttonIndex;
  }
  // `alertView:didDismissWithButtonIndex:`: the alert is off screen (after a tap, or after
  // dismissWithClickedButtonIndex:animated:).
  virtual void alertViewDidDismiss(UIAlertView& alertView, long buttonIndex) {
    (void)alertView;
    (void)buttonIndex;
  }
};

// What a responder does with an alert: tap the button at `buttonIndex`, `afterSeconds` later
// on the clock (0: on the next turn of the main loop).
struct AlertAnswer {
  long buttonIndex = 0;
  double afterSeconds = 0;
};

// The user, as far as alerts are concerned.
class AlertResponder {
 public:
  virtual ~AlertResponder() = default;
  // Asked on the main thread once the alert is on screen. Nullopt leaves the alert up (someone
  // taps it later through UIAlertView::tapButton, or nobody does).
  virtual std::optional<AlertAnswer> respond(const UIAlertView& alert) = 0;
};

// A responder that follows a script: each step answers one alert, in the order the alerts are
// shown. Once the script is used up, alerts get the fallback answer given at construction
// (none by default: they stay on screen).
class ScriptedAlertResponder : public AlertResponder {
 public:
  explicit ScriptedAlertResponder(std::optional<long> fallbackIndex = std::nullopt);

  // The next alert: tap the button at `index`.
  void tap(long index, double afterSeconds = 0);
  // The next alert: tap the button titled `title` (an alert without such a button is left up,
  // with a log line).
  void tapTitled(std::string title, double afterSeconds = 0);
  // The next alert: leave it on screen.
  void leaveOpen();

  // Steps not used yet.
  size_t pendingSteps() const;
  // Titles of the alerts this responder was asked about, in order.
  std::vector<std::string> askedTitles() const;

  std::optional<AlertAnswer> respond(const UIAlertView& alert) override;

 private:
  struct Step {
    enum Kind { Index, Title, Open } kind = Open;
    long index = 0;
    std::string title;
    double afterSeconds = 0;
  };
  mutable std::mutex mutex_;
  std::deque<Step> steps_;
  std::vector<std::string> asked_;
  std::optional<long> fallback_;
};

// What the record of shown alerts keeps of each: the alert as it was when shown.
struct ShownAlert {
  // "UIAlertView", or what the alert stands for ("UIActionSheet", "UIAlertController").
  std::string kind = "UIAlertView";
  std::optional<std::string> title;
  std::optional<std::string> message;
  std::vector<std::string> buttonTitles;
  long cancelButtonIndex = -1;
  long tag = 0;
  bool hasDelegate = false;
  long destructiveButtonIndex = -1;
};

// An alert. Hold it in a std::shared_ptr (create() does): showing needs shared ownership, and
// the screen keeps a shown alert alive until it closes.
class UIAlertView : public Object {
 public:
  // A nil cancel title gives no cancel button; the other titles follow it in order.
  UIAlertView(std::optional<std::string> title, std::optional<std::string> message,
            std::weak_ptr<UIAlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
            std::vector<std::string> otherButtonTitles = {});
  static std::shared_ptr<UIAlertView> create(std::optional<std::string> title,
                                           std::optional<std::string> message,
                                           std::weak_ptr<UIAlertViewDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles = {});

  std::string className() const override { return "UIAlertView"; }

  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> message) { message_ = std::move(message); }
  std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }

  // Adds a button after the others; answers its index.
  long addButtonWithTitle(std::string title);
  long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
  // The title of the button at `index`; nullopt out of range.
  std::optional<std::string> buttonTitleAtIndex(long index) const;
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  // -1 when the alert has no cancel button.
  long cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(long index) { cancelIndex_ = index; }

  // Action sheets and alert controllers come on screen as an alert that stands for them:
  // `kind` names them in the record (and to the responder), the destructive button is kept
  // there too, and `owner` is the delegate, held strongly while the alert is on screen (so a
  // sheet nobody else holds lives until it is answered) and weakly otherwise.
  void standFor(std::string kind, long destructiveButtonIndex,
                std::shared_ptr<UIAlertViewDelegate> owner);
  const std::string& kind() const { return kind_; }
  long destructiveButtonIndex() const { return destructiveIndex_; }

  // Whether the alert is on screen.
  bool isVisible() const;

  // Puts the alert on screen (nothing when it already is), records it and lets the responder
  // answer it on a later turn of the main loop.
  void show();
  // The user taps the button at `index`: the delegate hears `alertView:clickedButtonAtIndex:`,
  // then the alert closes. False, and nothing happens, when the alert is not on screen or has
  // no such button. Main thread.
  bool tapButton(long index);
  // Closes the alert as button `index` would, without telling the delegate of a tap.
  void dismissWithClickedButtonIndex(long index, bool animated);

  // The alerts on screen, oldest first.
  static std::vector<std::shared_ptr<UIAlertView>> visibleAlerts();
  // The alert shown last among those on screen; null when none is.
  static std::shared_ptr<UIAlertView> topAlert();
  // Every alert shown since the last reset, in order.
  static std::vector<ShownAlert> shownAlerts();

  // The responder that answers alerts; none (alerts stay up) until one is installed.
  static void setResponder(std::shared_ptr<AlertResponder> responder);
  static std::shared_ptr<AlertResponder> responder();


 private:
  // Asks the responder about this alert (a turn of the main loop after show()).
  void deliverToResponder();
  // Takes the alert off screen; false when it was not on it.
  bool removeFromScreen();
  std::shared_ptr<UIAlertViewDelegate> currentDelegate() const;
  void tellDismissed(long index);

  std::optional<std::string> title_;
  std::optional<std::string> message_;
  std::weak_ptr<UIAlertViewDelegate> delegate_;
  std::vector<std::string> buttons_;
  long cancelIndex_ = -1;
  long tag_ = 0;
  std::string kind_ = "UIAlertView";
  long destructiveIndex_ = -1;
  std::weak_ptr<UIAlertViewDelegate> owner_;
  std::shared_ptr<UIAlertViewDelegate> heldOwner_;  // while on screen
};

// Installs a responder for the scope's lifetime; the previous one comes back afterwards
// (tests; each test's alerts and record belong to its own application context).
class ScopedAlertResponder {
 public:
  explicit ScopedAlertResponder(std::shared_ptr<AlertResponder> responder);
  ~ScopedAlertResponder();
  ScopedAlertResponder(const ScopedAlertResponder&) = delete;
  ScopedAlertResponder& operator=(const ScopedAlertResponder&) = delete;

 private:
  std::shared_ptr<AlertResponder> previous_;
};

}  // namespace qimu
