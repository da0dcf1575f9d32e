#pragma once
// AutoAlertView: an alert that closes itself on a timer. setAutoClose: schedules a repeating
// timer whose first firing closes the alert (as its button 0, without telling a delegate of a
// tap); taking the alert down stops the timer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_alert_view.h"

namespace qimu {

class AutoAlertView : public UIAlertView {
 public:
  using UIAlertView::UIAlertView;
  static std::shared_ptr<AutoAlertView> create(std::optional<std::string> title,
                                               std::optional<std::string> message,
                                               std::weak_ptr<UIAlertViewDelegate> delegate,
                                               std::optional<std::string> cancelButtonTitle,
                                               std::vector<std::string> otherButtonTitles = {});
  ~AutoAlertView() override;

  std::string className() const override { return "AutoAlertView"; }

  const std::shared_ptr<Timer>& mTimer() const { return timer_; }
  void setMTimer(std::shared_ptr<Timer> timer) { timer_ = std::move(timer); }

  // Schedules the repeating close timer with that interval.
  void setAutoClose(double seconds);
  // The timer's action: closes the alert as button 0 would, without animation.
  void doTimer(Timer& timer);
  // Stops and drops the timer, then takes the alert off screen.
  void removeFromSuperview();

 private:
  std::shared_ptr<Timer> timer_;
};

}  // namespace qimu
