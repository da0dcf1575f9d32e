/*
 * Puts questions, notices and tips in front of the user. A blocking question builds its alert or
 * sheet around a ModalAlertDelegate, shows it, runs the main loop inside runBlocking until the
 * delegate stops that loop, then detaches the delegate and returns the index it recorded. Notices
 * are shown without a delegate, so nothing comes back from them. Tips share one strip held in
 * TipState: the delayed removal takes the strip off screen but leaves it in the state, and the
 * next ShowTipMessage call clears it.
 */
#include "kit/nl_base_alert.h"

#include <algorithm>

#include "common/app/utility.h"
#include "kit/auto_alert_view.h"
#include "kit/modal_alert_delegate.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_alert_controller.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_window.h"

namespace qimu {
namespace {

// The tip strip shown last; kept until the first call after it left the screen.
struct TipState {
  std::shared_ptr<UIView> tip;
};

// The strip lives in the current application context, not in a static of its own, so
// ShowTipMessage and currentTip see the same strip as long as they run under the same context.
TipState& tipState() { return AppContext::current().state<TipState>(); }

// Runs the main loop until the delegate stops it, then answers the tapped index.
long runBlocking(const std::shared_ptr<ModalAlertDelegate>& delegate) {
  // The index has a meaning only after run() has returned, so the order of these two lines
  // matters. The caller's shared pointer keeps the delegate alive through the nested loop.
  delegate->currentLoop()->run();
  return delegate->index();
}

long blockingAlert(std::optional<std::string> title, std::optional<std::string> message,
                   std::optional<std::string> cancel, std::vector<std::string> others) {
  RunLoop& loop = RunLoop::main();
  // This local is the owner of the delegate. The alert receives just a weak pointer, so the
  // delegate has to stay in scope until the answer has been read.
  auto delegate = std::make_shared<ModalAlertDelegate>(&loop);
  std::shared_ptr<UIAlertView> alert =
      UIAlertView::create(std::move(title), std::move(message),
                          std::weak_ptr<UIAlertViewDelegate>(delegate), std::move(cancel),
                          std::move(others));
  alert->show();
  const long index = runBlocking(delegate);
  // The answer is already in hand, so the alert is cut off from the delegate that is about to go
  // away with this call; anything still holding the alert then has nobody to report to.
  alert->setDelegate(std::weak_ptr<UIAlertViewDelegate>());
  return index;
}

// Follows the same path as blockingAlert, with a sheet in place of the alert. The style is applied
// before the sheet is shown, and the view is passed on unchecked, so choosing a fallback is up to
// the caller.
long blockingSheet(UIActionSheetStyle style, std::optional<std::string> title,
                   std::optional<std::string> cancel, std::optional<std::string> destructive,
                   const std::shared_ptr<UIView>& view, std::vector<std::string> others) {
  RunLoop& loop = RunLoop::main();
  auto delegate = std::make_shared<ModalAlertDelegate>(&loop);
  std::shared_ptr<UIActionSheet> sheet = UIActionSheet::create(
      std::move(title), std::weak_ptr<UIActionSheetDelegate>(delegate), std::move(cancel),
      std::move(destructive), std::move(others));
  sheet->setActionSheetStyle(style);
  sheet->showInView(view);
  const long index = runBlocking(delegate);
  sheet->setDelegate(std::weak_ptr<UIActionSheetDelegate>());
  return index;
}

// A window is itself a view, so the key window can be handed straight to a sheet as the view to
// appear in.
std::shared_ptr<UIView> keyWindowView() { return UIApplication::sharedApplication()->keyWindow(); }

}  // namespace

// ---- Blocking alerts ----

long NLBaseAlert::ModeAlertTitle(std::optional<std::string> title,
                                 std::optional<std::string> message,
                                 std::optional<std::string> cancelButtonTitle,
                                 std::optional<std::string> confirmButtonTitle) {
  std::vector<std::string> others;
  // The test is for presence, not for text: a confirm title holding an empty string still adds an
  // entry.
  if (confirmButtonTitle) others.push_back(std::move(*confirmButtonTitle));
  return blockingAlert(std::move(title), std::move(message), std::move(cancelButtonTitle),
                       std::move(others));
}

long NLBaseAlert::ModeAlertTitle(std::optional<std::string> title,
                                 std::optional<std::string> message,
                                 std::optional<std::string> cancelButtonTitle,
                                 std::optional<std::string> confirmButtonTitle,
                                 std::optional<std::string> otherButtonTitle) {
  std::vector<std::string> others;
  // The other title is looked at only inside this branch, which keeps the indices stable: with
  // "A", "B", "C" the answers are 0, 1 and 2, and with "A", nothing, "C" the list stays empty, so
  // index 1 can't come to mean "C".
  if (confirmButtonTitle) {
    others.push_back(std::move(*confirmButtonTitle));
    if (otherButtonTitle) others.push_back(std::move(*otherButtonTitle));
  }
  return blockingAlert(std::move(title), std::move(message), std::move(cancelButtonTitle),
                       std::move(others));
}

// ---- Blocking action sheets ----

long NLBaseAlert::ActionSheetWithTitle(std::optional<std::string> title,
                                       std::optional<std::string> cancelButtonTitle,
                                       std::optional<std::string> destructiveButtonTitle,
                                       const std::shared_ptr<UIView>& view,
                                       std::optional<std::string> otherButtonTitles0,
                                       std::optional<std::string> otherButtonTitles1,
                                       std::optional<std::string> otherButtonTitles2,
                                       std::optional<std::string> otherButtonTitles3,
                                       std::optional<std::string> otherButtonTitles4) {
  std::vector<std::string> others;
  // The loop goes over pointers to the by-value parameters, so the strings can be moved out; a
  // list of the optionals themselves would copy them. With "A", nothing, "C" it stops at the gap
  // and the list holds just "A".
  for (std::optional<std::string>* t : {&otherButtonTitles0, &otherButtonTitles1,
                                        &otherButtonTitles2, &otherButtonTitles3,
                                        &otherButtonTitles4}) {
    if (!*t) break;
    others.push_back(std::move(**t));
  }
  return blockingSheet(UIActionSheetStyle::BlackOpaque, std::move(title),
                       std::move(cancelButtonTitle), std::move(destructiveButtonTitle), view,
                       std::move(others));
}

long NLBaseAlert::ActionSheet(UIActionSheetStyle style, std::optional<std::string> title,
                              std::optional<std::string> cancelButtonTitle,
                              std::optional<std::string> destructiveButtonTitle,
                              const std::shared_ptr<UIView>& view,
                              const std::optional<std::vector<std::string>>& otherButtonTitles) {
  // The fallback to the key window is made here and not in blockingSheet, so ActionSheetWithTitle,
  // which calls blockingSheet directly, does without it. value_or copies the list, leaving the
  // caller's own untouched.
  return blockingSheet(style, std::move(title), std::move(cancelButtonTitle),
                       std::move(destructiveButtonTitle), view ? view : keyWindowView(),
                       otherButtonTitles.value_or(std::vector<std::string>{}));
}

long NLBaseAlert::ActionSheet(UIActionSheetStyle style, std::optional<std::string> title,
                              std::optional<std::string> cancelButtonTitle,
                              std::optional<std::string> destructiveButtonTitle,
                              const std::optional<std::vector<std::string>>& otherButtonTitles) {
  return ActionSheet(style, std::move(title), std::move(cancelButtonTitle),
                     std::move(destructiveButtonTitle), keyWindowView(), otherButtonTitles);
}

// ---- Notices ----

void NLBaseAlert::SystemAlert(std::optional<std::string> title, std::optional<std::string> message,
                              const std::shared_ptr<UIViewController>& viewController) {
  // From here on both texts are plain strings, so the two ways of showing the notice below treat a
  // missing text alike.
  std::string titleText = title.value_or("");
  std::string messageText = message.value_or("");
  // Both conditions are needed: an alert controller has to be presented by some controller, so
  // without one the older alert view is used on newer systems too.
  if (viewController && Utility::IOSVersion80Late()) {
    auto alert = UIAlertController::alertControllerWithTitle(
        std::move(titleText), std::move(messageText), UIAlertControllerStyle::Alert);
    // No handler is attached, so closing the notice triggers nothing here.
    alert->addAction(UIAlertAction::actionWithTitle(kConfirmTitle, UIAlertActionStyle::Cancel));
    const auto& children = viewController->childViewControllers();
    UIViewController& presenter = children.empty() ? *viewController : *children.back();
    presenter.presentViewController(alert, true);
    return;
  }
  // No reference is kept past this statement, and the empty weak pointer means that no tap is
  // reported.
  UIAlertView::create(std::move(titleText), std::move(messageText),
                      std::weak_ptr<UIAlertViewDelegate>(), std::string(kConfirmTitle))
      ->show();
}

void NLBaseAlert::SystemAlert(std::optional<std::string> message) {
  std::shared_ptr<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
  // Without a key window the controller is null, which sends the notice down the alert view path
  // instead of failing on the missing window.
  SystemAlert(std::string(), std::move(message),
              window ? window->rootViewController() : nullptr);
}

void NLBaseAlert::SystemAsyTimerAlert(std::optional<std::string> message) {
  auto alert = AutoAlertView::create(std::string(), std::move(message),
                                     std::weak_ptr<UIAlertViewDelegate>(), std::nullopt);
  alert->show();
  // The alert was created without any button title, so this timer is what takes it away again.
  alert->setAutoClose(kAutoCloseSeconds);
}

// ---- Tips ----

void NLBaseAlert::ShowTipMessage(const std::string& text) {
  ShowTipMessage(text, kMinimumTipSeconds);
}

void NLBaseAlert::ShowTipMessage(const std::string& text, double delay) {
  TipState& state = tipState();
  // The delayed removal below doesn't touch the state, so a strip that has left the screen is
  // recognised here by its missing superview. This must come before the next test: with a 2 s tip
  // shown at 0 s, a call at 1 s is dropped, while a call at 3 s clears the old strip and shows its
  // own.
  if (state.tip && !state.tip->superview()) state.tip.reset();

  std::vector<std::shared_ptr<UIWindow>> windows = UIApplication::sharedApplication()->windows();
  if (windows.empty() || state.tip) return;

  auto tip = std::make_shared<UIView>(CGRectMake(0, 0, 320, 40));
  tip->setBackgroundColor(UIColor::colorWithRed(0.2, 0.2, 0.2, 0.95));
  tip->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
  if (Utility::IOSVersion32Late()) {
    const std::shared_ptr<CALayer>& layer = tip->layer();
    layer->setShadowOffset(CGSize{2, 3});
    layer->setShadowColor(UIColor::blackColor());
    layer->setShadowOpacity(0.8);
    layer->setShadowRadius(5);
  }
  auto label = std::make_shared<UILabel>(CGRectMake(10, 5, 300, 30));
  label->setNumberOfLines(2);
  label->setBackgroundColor(UIColor::clearColor());
  label->setTextAlignment(NSTextAlignment::Center);
  label->setTextColor(UIColor::whiteColor());
  label->setFont(UIFont::boldSystemFontOfSize(15));
  label->setText(text);
  tip->addSubview(label);
  // Storing the strip is what makes later calls drop their text while this one is showing, and
  // what keeps it reachable through currentTip.
  state.tip = tip;

  // The first subview of the first window holds the tip; a window without subviews holds it
  // itself.
  const std::shared_ptr<UIWindow>& window = windows.front();
  UIViewPtr parent = window->subviews().empty() ? UIViewPtr(window) : window->subviews().front();
  parent->addSubview(tip);

  // The strip is 40 high, so its centre lies 20 below its top. With the status bar shown, s is 20:
  // the centre starts at 0 (strip from -20 to 20) and ends at 40 (strip from 20 to 60, right under
  // the bar). With the bar hidden it moves from -20 to 20, ending at the top edge.
  const double s = UIApplication::sharedApplication()->isStatusBarHidden() ? 0 : 20;
  const double midX = parent->bounds().size.width / 2;
  tip->setCenter(CGPoint{midX, s - 20});
  // The closure captures locals by reference, so it depends on being run before
  // animateWithDuration returns.
  UIView::animateWithDuration(kTipSlideDuration, [&] { tip->setCenter(CGPoint{midX, s + 20}); });

  std::weak_ptr<UIView> weak = tip;
  // The time counts from the start of the slide, so a tip with the minimum of 2 s rests in place
  // for about 1.5 s. The weak pointer lets the strip go early if nothing else holds it, and the
  // call then does nothing.
  RunLoop::main().performAfter(std::max(delay, kMinimumTipSeconds), nullptr, [weak] {
    if (auto shown = weak.lock()) shown->removeFromSuperview();
  });
}

std::shared_ptr<UIView> NLBaseAlert::currentTip() { return tipState().tip; }

}  // namespace qimu
