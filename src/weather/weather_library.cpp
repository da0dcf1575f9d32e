// The weather panel's part of every application context: its controller is known by class
// name ("CalWeather", which the application delegate asks for).
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "weather/cal_weather.h"

namespace qimu {
namespace {

void setUpWeather(AppContext&) {
  // One controller per context: every creation by name answers it.
  ClassRegistry::shared().registerClass("CalWeather", "", [] {
    return ObjectPtr(CalWeather::sharedCalWeather());
  });
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(weather, 3, ::qimu::setUpWeather)
