/*
 * Runs an alert from showing to dismissal, with the screen's alerts, the record and the responder
 * kept in one registry per application context. show() lists the alert and queues
 * deliverToResponder(), whose answer comes back through tapButton(), in the same turn or after a
 * delay. Taps and direct dismissals both end in removeFromScreen(), and only the caller that
 * really took the alert off goes on to tellDismissed(), so the delegate hears of each closing
 * once. The registry's mutex guards the registry alone; an alert's own fields have no lock.
 */
#include "platform/ui/ui_alert_view.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/foundation/app_context.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

namespace qimu {
namespace {

// The screen's alerts and the record of every alert shown. The lock is never held while
// calling out (delegates, responders, the run loop).
struct AlertRegistry {
  // Not recursive: code that holds it must not call isVisible(), topAlert(), responder() or
  // another function here that locks it again.
  std::mutex mutex;
  // In the order shown, the top alert last. These pointers own the alerts, so one that nobody else
  // holds lives until it is removed from here.
  std::vector<std::shared_ptr<UIAlertView>> visible;
  std::vector<ShownAlert> shown;
  std::shared_ptr<AlertResponder> responder;
};

AlertRegistry& registry() {
  return AppContext::current().state<AlertRegistry>();
}

// Delayed taps are scheduled and cancelled under this one name, together with the alert's address;
// the two uses must match or a cancelled tap would still fire.
constexpr const char* kTapSelector = "tapButton:";

std::string describeTitle(const UIAlertView& alert) {
  return "\"" + alert.title().value_or("") + "\"";
}

}  // namespace

// ---- ScriptedAlertResponder ----

ScriptedAlertResponder::ScriptedAlertResponder(std::optional<long> fallbackIndex)
    : fallback_(fallbackIndex) {}

void ScriptedAlertResponder::tap(long index, double afterSeconds) {
  std::lock_guard lock(mutex_);
  steps_.push_back(Step{Step::Index, index, {}, afterSeconds});
}

void ScriptedAlertResponder::tapTitled(std::string title, double afterSeconds) {
  std::lock_guard lock(mutex_);
  steps_.push_back(Step{Step::Title, 0, std::move(title), afterSeconds});
}

void ScriptedAlertResponder::leaveOpen() {
  std::lock_guard lock(mutex_);
  steps_.push_back(Step{Step::Open, 0, {}, 0});
}

size_t ScriptedAlertResponder::pendingSteps() const {
  std::lock_guard lock(mutex_);
  return steps_.size();
}

std::vector<std::string> ScriptedAlertResponder::askedTitles() const {
  std::lock_guard lock(mutex_);
  return asked_;
}

// Uses up one step per alert asked about, even when that step finds no matching button. The title
// is noted before the script is looked at, so alerts that get the fallback or no answer are listed
// too.
std::optional<AlertAnswer> ScriptedAlertResponder::respond(const UIAlertView& alert) {
  std::lock_guard lock(mutex_);
  asked_.push_back(alert.title().value_or(""));
  if (steps_.empty()) {
    // The fallback is not used up and carries no delay. Its index is checked against the alert's
    // buttons later, in deliverToResponder().
    if (fallback_) return AlertAnswer{*fallback_, 0};
    return std::nullopt;
  }
  Step step = std::move(steps_.front());
  steps_.pop_front();
  switch (step.kind) {
    case Step::Index:
      return AlertAnswer{step.index, step.afterSeconds};
    case Step::Title: {
      const auto& titles = alert.buttonTitles();
      // The match is exact and the first of equal titles wins: with buttons "Cancel", "OK", "OK",
      // the title "OK" gives index 1.
      auto it = std::find(titles.begin(), titles.end(), step.title);
      if (it == titles.end()) {
        qlog("The alert " + describeTitle(alert) + " has no button \"" + step.title +
             "\"; it stays on screen");
        return std::nullopt;
      }
      return AlertAnswer{static_cast<long>(it - titles.begin()), step.afterSeconds};
    }
    case Step::Open:
      break;
  }
  return std::nullopt;
}

// ---- UIAlertView ----

UIAlertView::UIAlertView(std::optional<std::string> title, std::optional<std::string> message,
                     std::weak_ptr<UIAlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  // Cancel "No" with others "Yes" and "Later" gives indexes 0, 1 and 2. Without a cancel title the
  // others start at 0 and cancelIndex_ stays -1.
  if (cancelButtonTitle) {
    cancelIndex_ = 0;
    buttons_.push_back(std::move(*cancelButtonTitle));
  }
  for (auto& other : otherButtonTitles) buttons_.push_back(std::move(other));
}

std::shared_ptr<UIAlertView> UIAlertView::create(std::optional<std::string> title,
                                             std::optional<std::string> message,
                                             std::weak_ptr<UIAlertViewDelegate> delegate,
                                             std::optional<std::string> cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles) {
  return std::make_shared<UIAlertView>(std::move(title), std::move(message), std::move(delegate),
                                     std::move(cancelButtonTitle), std::move(otherButtonTitles));
}

long UIAlertView::addButtonWithTitle(std::string title) {
  buttons_.push_back(std::move(title));
  return numberOfButtons() - 1;
}

std::optional<std::string> UIAlertView::buttonTitleAtIndex(long index) const {
  // Checked while still signed: -1 cast to size_t would become a huge index.
  if (index < 0 || index >= numberOfButtons()) return std::nullopt;
  return buttons_[static_cast<size_t>(index)];
}

bool UIAlertView::isVisible() const {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return std::any_of(r.visible.begin(), r.visible.end(),
                     [this](const auto& alert) { return alert.get() == this; });
}

void UIAlertView::show() {
  // weak_from_this() gives null for an alert no shared_ptr owns, where shared_from_this() would
  // throw.
  auto self = std::static_pointer_cast<UIAlertView>(weak_from_this().lock());
  if (!self) {
    qlog("The alert " + describeTitle(*this) + " is not held by a shared_ptr and cannot be shown");
    return;
  }
  if (!isMainThread()) {
    // The captured pointer keeps the alert alive until the main thread runs show() again from the
    // top.
    dispatchMain([self] { self->show(); });
    return;
  }
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Showing an alert that is already up adds no second record and does not ask the responder
    // twice.
    if (std::find(r.visible.begin(), r.visible.end(), self) != r.visible.end()) return;
    r.visible.push_back(self);
    // A copy: later changes to the title or buttons do not reach the record.
    r.shown.push_back(ShownAlert{kind_, title_, message_, buttons_, cancelIndex_, tag_,
                                 !delegate_.expired() || !owner_.expired(), destructiveIndex_});
    // Only an owner given through standFor() is held strongly; a plain delegate stays weak.
    // tellDismissed() lets go of it again.
    heldOwner_ = owner_.lock();
  }
  dispatchMain([self] { self->deliverToResponder(); });
}

void UIAlertView::deliverToResponder() {
  // The alert may have been dismissed between show() and this turn.
  if (!isVisible()) return;
  // Looked up now, so a responder installed after show() but before this turn still answers. With
  // none, the alert is not asked about again during this showing.
  auto responder = UIAlertView::responder();
  if (!responder) return;
  std::optional<AlertAnswer> answer;
  // An exception from the responder ends here, and the alert stays up as if it had given no
  // answer.
  try {
    answer = responder->respond(*this);
  } catch (const std::exception& e) {
    qlog("The alert responder failed: " + std::string(e.what()));
    return;
  } catch (...) {
    qlog("The alert responder failed");
    return;
  }
  if (!answer) return;
  const long index = answer->buttonIndex;
  if (index < 0 || index >= numberOfButtons()) {
    qlog("The alert " + describeTitle(*this) + " has no button " + std::to_string(index) +
         "; it stays on screen");
    return;
  }
  if (answer->afterSeconds <= 0) {
    tapButton(index);
    return;
  }
  // The scheduled call shares ownership of the alert. It is registered under this alert and
  // kTapSelector so that removeFromScreen() can cancel it.
  auto self = std::static_pointer_cast<UIAlertView>(shared_from_this());
  RunLoop::main().performAfter(answer->afterSeconds, this, kTapSelector,
                               [self, index] { self->tapButton(index); });
}

bool UIAlertView::tapButton(long index) {
  // Keeps the alert alive while its delegate runs, whatever the delegate does with it.
  auto self = std::static_pointer_cast<UIAlertView>(weak_from_this().lock());
  if (!self || !isVisible()) return false;
  if (index < 0 || index >= numberOfButtons()) {
    qlog("The alert " + describeTitle(*this) + " has no button " + std::to_string(index));
    return false;
  }
  // The alert is still on screen during this call, so the delegate may dismiss it itself.
  if (auto delegate = currentDelegate()) delegate->alertView(*this, index);
  // False when the delegate already closed the alert; the dismissal was reported then and is not
  // repeated. The tap still counts as done.
  if (removeFromScreen()) tellDismissed(index);
  return true;
}

void UIAlertView::dismissWithClickedButtonIndex(long index, bool animated) {
  (void)animated;
  // The registry may hold the last other reference, and this one keeps the alert alive until
  // tellDismissed() has finished.
  auto self = weak_from_this().lock();
  if (removeFromScreen()) tellDismissed(index);
}

// Call it before show(), which copies the kind and destructive index into the record and takes the
// strong hold on the owner.
void UIAlertView::standFor(std::string kind, long destructiveButtonIndex,
                           std::shared_ptr<UIAlertViewDelegate> owner) {
  kind_ = std::move(kind);
  destructiveIndex_ = destructiveButtonIndex;
  owner_ = std::move(owner);
}

std::shared_ptr<UIAlertViewDelegate> UIAlertView::currentDelegate() const {
  // A living owner takes precedence over the delegate set on the alert.
  if (auto owner = owner_.lock()) return owner;
  return delegate_.lock();
}

void UIAlertView::tellDismissed(long index) {
  // The owner is let go once off screen; it keeps itself alive through this call.
  auto delegate = currentDelegate();
  heldOwner_.reset();
  if (delegate) delegate->alertViewDidDismiss(*this, index);
}

bool UIAlertView::removeFromScreen() {
  // Declared outside the locked block so that, if this is the last reference, the alert is
  // destroyed after the lock is released.
  std::shared_ptr<UIAlertView> removed;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = std::find_if(r.visible.begin(), r.visible.end(),
                           [this](const auto& alert) { return alert.get() == this; });
    if (it == r.visible.end()) return false;
    removed = std::move(*it);
    r.visible.erase(it);
  }
  // A tap the responder scheduled for later has nothing left to tap.
  RunLoop::main().cancelPerforms(this, kTapSelector);
  return true;
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::visibleAlerts() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // A copy, so the caller can show or dismiss alerts while going through it.
  return r.visible;
}

std::shared_ptr<UIAlertView> UIAlertView::topAlert() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.visible.empty() ? nullptr : r.visible.back();
}

std::vector<ShownAlert> UIAlertView::shownAlerts() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.shown;
}

void UIAlertView::setResponder(std::shared_ptr<AlertResponder> responder) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.responder = std::move(responder);
}

std::shared_ptr<AlertResponder> UIAlertView::responder() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // The returned pointer keeps the responder alive through respond(), even if another is installed
  // meanwhile.
  return r.responder;
}

// ---- ScopedAlertResponder ----

ScopedAlertResponder::ScopedAlertResponder(std::shared_ptr<AlertResponder> responder)
    : previous_(UIAlertView::responder()) {
  UIAlertView::setResponder(std::move(responder));
}

ScopedAlertResponder::~ScopedAlertResponder() {
  // Puts back what was installed at construction, so nested scopes must end in reverse order.
  UIAlertView::setResponder(std::move(previous_));
}

}  // namespace qimu
