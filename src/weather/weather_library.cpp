// The weather panel's part of every application context: its controller is known by class
// name ("CalWeather", which the application delegate asks for), and so are its screens and
// views.
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "weather/add_search_view_controller.h"
#include "weather/cal_weather.h"
#include "weather/cell_page.h"
#include "weather/kw_weather_view_controller.h"
#include "weather/weather_bar_btn.h"
#include "weather/weather_title_view.h"
#include "weather/weather_view.h"

namespace qimu {
namespace {

void setUpWeather(AppContext&) {
  // One controller per context: every creation by name answers it.
  ClassRegistry::shared().registerClass("CalWeather", "", [] {
    return ObjectPtr(CalWeather::sharedCalWeather());
  });
  // Screens and views made by name (their interface files come with their classes).
  ClassRegistry& registry = ClassRegistry::shared();
  registry.registerClass<KWWeatherViewController>("KWWeatherViewController",
                                                   "BaseModalViewController");
  registry.registerClass<AddSearchViewController>("AddSearchViewController",
                                                  "BaseModalViewController");
  registry.registerClass<WeatherView>("WeatherView", "UIView");
  registry.registerClass<WeatherView_iPad>("WeatherView_iPad", "WeatherView");
  registry.registerClass<CellPage>("CellPage", "UIView");
  registry.registerClass<CellPage_iPad>("CellPage_iPad", "CellPage");
  registry.registerClass<WeatherTitleView>("WeatherTitleView", "UIView");
  registry.registerClass<WeatherBarBtn>("WeatherBarBtn", "UIBarButtonItem");
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(weather, 3, ::qimu::setUpWeather)
