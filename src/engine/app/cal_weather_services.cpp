/*
 * Fetches the controller through the class registry on each call, so the registered factory
 * decides its lifetime.
 */
#include "engine/app/cal_weather_services.h"

#include "platform/foundation/class_registry.h"

namespace qimu {

std::shared_ptr<CalWeatherServices> CalWeatherServices::sharedCalWeather() {
  return std::dynamic_pointer_cast<CalWeatherServices>(ClassRegistry::shared().create("CalWeather"));
}

}  // namespace qimu
