/*
 * Shows an alert controller as a UIAlertView built from its actions when the controller appears. A
 * tap comes back through the alert's delegate callback, which dismisses the controller and then
 * runs the chosen action's handler. An action's place in the list is its button index, so the list
 * must stay as it was while the alert is up.
 */
#include "platform/ui/ui_alert_controller.h"

#include <utility>

namespace qimu {

std::shared_ptr<UIAlertAction> UIAlertAction::actionWithTitle(std::string title,
                                                              UIAlertActionStyle style,
                                                              Handler handler) {
  return std::make_shared<UIAlertAction>(std::move(title), style, std::move(handler));
}

UIAlertAction::UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitle(
    std::optional<std::string> title, std::optional<std::string> message,
    UIAlertControllerStyle preferredStyle) {
  return std::make_shared<UIAlertController>(std::move(title), std::move(message),
                                             preferredStyle);
}

UIAlertController::UIAlertController(std::optional<std::string> title,
                                     std::optional<std::string> message,
                                     UIAlertControllerStyle preferredStyle)
    : message_(std::move(message)), style_(preferredStyle) {
  setTitle(std::move(title));
  // An alert stands over the screen that shows it: that screen stays in view behind it.
  setModalPresentationStyle(UIModalPresentationStyle::OverFullScreen);
}

void UIAlertController::addAction(std::shared_ptr<UIAlertAction> action) {
  // Null actions are dropped here, which lets the other methods use the entries unchecked.
  if (action) actions_.push_back(std::move(action));
}

void UIAlertController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  // The controller can appear again while its alert is still up; this keeps a second alert from
  // being made.
  if (auto shown = presentation(); shown && shown->isVisible()) return;
  std::vector<std::string> titles;
  long cancelIndex = -1, destructiveIndex = -1;
  for (const auto& action : actions_) {
    // The titles gathered so far give the index: Save, Delete (destructive) and Cancel (cancel
    // style) give destructive 1 and cancel 2. The first action of each style wins, and -1 stays
    // when there is none.
    const long index = static_cast<long>(titles.size());
    if (action->style() == UIAlertActionStyle::Cancel && cancelIndex < 0) cancelIndex = index;
    if (action->style() == UIAlertActionStyle::Destructive && destructiveIndex < 0)
      destructiveIndex = index;
    titles.push_back(action->title());
  }
  auto alert = UIAlertView::create(title(), message_, {}, std::nullopt, std::move(titles));
  alert->setCancelButtonIndex(cancelIndex);
  // Throws unless a shared_ptr owns the controller.
  auto self = std::static_pointer_cast<UIAlertController>(shared_from_this());
  alert->standFor("UIAlertController", destructiveIndex,
                  std::static_pointer_cast<UIAlertViewDelegate>(self));
  presentation_ = alert;
  alert->show();
}

bool UIAlertController::tapActionAtIndex(size_t index) {
  auto shown = presentation();
  return shown && shown->tapButton(static_cast<long>(index));
}

void UIAlertController::alertView(UIAlertView& alertView, long buttonIndex) {
  (void)alertView;
  // Throws for an index outside the list, a negative one included, since the cast makes it huge.
  auto action = actions_.at(static_cast<size_t>(buttonIndex));
  auto self = std::static_pointer_cast<UIAlertController>(shared_from_this());
  // The handler waits for the dismissal to finish, so it can present another screen. The captures
  // keep the controller and action alive until then; an action without a handler just dismisses.
  dismissViewControllerAnimated(true, [self, action] {
    if (action->handler()) action->handler()(*action);
  });
}

}  // namespace qimu
