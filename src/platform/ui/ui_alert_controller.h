#pragma once
// The alert controller of newer systems: a title, a message and actions, presented by a
// controller. Once on screen it comes up as an alert that stands for it (kind
// "UIAlertController", buttons in the order the actions were added), so the AlertResponder
// answers it like any alert. A tap dismisses the controller, then runs the action's handler.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_view_controller.h"

namespace qimu {

enum class UIAlertActionStyle { Default, Cancel, Destructive };
enum class UIAlertControllerStyle { ActionSheet, Alert };

class UIAlertAction {
 public:
  using Handler = std::function<void(UIAlertAction&)>;
  static std::shared_ptr<UIAlertAction> actionWithTitle(std::string title,
                                                        UIAlertActionStyle style,
                                                        Handler handler = {});
  UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler);

  const std::string& title() const { return title_; }
  UIAlertActionStyle style() const { return style_; }
  const Handler& handler() const { return handler_; }

 private:
  std::string title_;
  UIAlertActionStyle style_;
  Handler handler_;
};

class UIAlertController : public UIViewController, public UIAlertViewDelegate {
 public:
  static std::shared_ptr<UIAlertController> alertControllerWithTitle(
      std::optional<std::string> title, std::optional<std::string> message,
      UIAlertControllerStyle preferredStyle);
  UIAlertController(std::optional<std::string> title, std::optional<std::string> message,
                    UIAlertControllerStyle preferredStyle);

  std::string className() const override { return "UIAlertController"; }

  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> message) { message_ = std::move(message); }
  UIAlertControllerStyle preferredStyle() const { return style_; }

  // Adds an action after the others.
  void addAction(std::shared_ptr<UIAlertAction> action);
  const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }

  // The alert standing for the controller while it is on screen (null before and after: the
  // alert holds the controller while up, so the controller must not hold the alert).
  std::shared_ptr<UIAlertView> presentation() const { return presentation_.lock(); }
  // The user taps the action at `index` (false when the controller is not up or there is no
  // such action).
  bool tapActionAtIndex(size_t index);

  void viewDidAppear(bool animated) override;
  void alertView(UIAlertView& alertView, long buttonIndex) override;

 private:
  std::optional<std::string> message_;
  UIAlertControllerStyle style_;
  std::vector<std::shared_ptr<UIAlertAction>> actions_;
  std::weak_ptr<UIAlertView> presentation_;
};

}  // namespace qimu
