/*
 * A bar button that shows the weather title view and passes its taps to a target action.
 */
#include "weather/weather_bar_btn.h"

#include "weather/wd_utility.h"

namespace qimu {

bool WeatherBarBtn::initWithActionTarget(TargetAction action) {
  auto view = std::dynamic_pointer_cast<WeatherTitleView>(
      WDUtility::loadNib(WeatherTitleView::kInterfaceFile));
  if (!view) return false;
  weatheItemView_ = view;
  action_ = std::move(action);
  setCustomView(view);
  // A shared_ptr must already own the button, so this cannot run in a constructor.
  view->setMTapDelegate(std::static_pointer_cast<WeatherBarBtn>(shared_from_this()));
  return true;
}

void WeatherBarBtn::update() {
  if (weatheItemView_) weatheItemView_->updateDefaultCityWeatherInfo(Value());
}

void WeatherBarBtn::WeatherTitleViewDidTap() {
  if (action_.isEmpty()) return;
  // Keeps the target alive during the send; if it has already gone, the tap is dropped.
  auto keepTarget = action_.target();
  if (action_.hasTarget() && !keepTarget) return;
  action_.send(shared_from_this(), nullptr);
}

}  // namespace qimu
