/*
 * Creates the weather button through the class registry by its registered name and reaches its
 * weather interface by a dynamic cast, so this code needs no link to the concrete class.
 */
#include "engine/app/weather_bar_btn_services.h"

#include "platform/foundation/class_registry.h"
#include "platform/ui/ui_bar_button_item.h"

namespace qimu {

std::shared_ptr<UIBarButtonItem> WeatherBarBtnServices::makeButton(TargetAction action) {
  auto item = ClassRegistry::shared().createAs<UIBarButtonItem>(kClassName);
  WeatherBarBtnServices* button = buttonOf(item);
  if (!button || !button->initWithActionTarget(std::move(action))) return nullptr;
  return item;
}

WeatherBarBtnServices* WeatherBarBtnServices::buttonOf(const std::shared_ptr<UIBarButtonItem>& item) {
  return dynamic_cast<WeatherBarBtnServices*>(item.get());
}

}  // namespace qimu
