#pragma once
// WeatherBarBtn: the navigation bar's weather button: a bar button item whose view is a
// WeatherTitleView; a tap on the view sends the item's action to its target with the item as
// the sender. The topic lists make it by class name (WeatherBarBtnServices). Main thread.
#include <memory>
#include <string>

#include "engine/app/weather_bar_btn_services.h"
#include "platform/ui/target_action.h"
#include "platform/ui/ui_bar_button_item.h"
#include "weather/weather_title_view.h"

namespace qimu {

class WeatherBarBtn : public UIBarButtonItem,
                      public WeatherTitleViewTapProtocol,
                      public WeatherBarBtnServices {
 public:
  WeatherBarBtn() = default;
  std::string className() const override { return "WeatherBarBtn"; }

  // `initWithActionTarget:action:`: the view from the interface file "WeatherTitleView" and
  // the action; false when the view cannot be loaded.
  bool initWithActionTarget(TargetAction action) override;
  // Brings the view up to date with the default city's weather.
  void update() override;
  // The view was tapped: the action goes to the target (kept alive during the call).
  void WeatherTitleViewDidTap() override;

  const std::shared_ptr<WeatherTitleView>& weatheItemView() const { return weatheItemView_; }

 private:
  std::shared_ptr<WeatherTitleView> weatheItemView_;
  TargetAction action_;
};

}  // namespace qimu
