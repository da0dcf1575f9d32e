#pragma once
// WeatherBarBtn: the navigation bar's weather button: a bar button item whose view is a
// WeatherTitleView; a tap on the view sends the item's action to its target with the item as
// the sender. Main thread.
#include <memory>
#include <string>

#include "platform/ui/target_action.h"
#include "platform/ui/ui_bar_button_item.h"
#include "weather/weather_title_view.h"

namespace qimu {

class WeatherBarBtn : public UIBarButtonItem, public WeatherTitleViewTapProtocol {
 public:
  // `initWithActionTarget:action:`: the item with its view from the interface file
  // "WeatherTitleView"; null when the view cannot be loaded.
  static std::shared_ptr<WeatherBarBtn> initWithActionTarget(TargetAction action);
  WeatherBarBtn() = default;
  std::string className() const override { return "WeatherBarBtn"; }

  // Brings the view up to date with the default city's weather.
  void update();
  // The view was tapped: the action goes to the target (kept alive during the call).
  void WeatherTitleViewDidTap() override;

  const std::shared_ptr<WeatherTitleView>& weatheItemView() const { return weatheItemView_; }

 private:
  std::shared_ptr<WeatherTitleView> weatheItemView_;
  TargetAction action_;
};

}  // namespace qimu
