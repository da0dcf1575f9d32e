// The weather panel's part of every application context: its controller is known by class
// name ("CalWeather", which the application delegate asks for), and so are its screens and
// views.
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/interface_files.h"
#include "weather/add_search_view_controller.h"
#include "weather/cal_weather.h"
#include "weather/cell_page.h"
#include "weather/city_info.h"
#include "weather/cw_current_data.h"
#include "weather/cw_data.h"
#include "weather/cw_life.h"
#include "weather/cw_sk_data.h"
#include "weather/kw_weather_view_controller.h"
#include "weather/u_city_info.h"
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
  // Screens and views made by name, and their interface files.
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
  InterfaceFiles& files = InterfaceFiles::shared();
  files.registerFile(KWWeatherViewController::kInterfaceFile,
                     KWWeatherViewController::interfaceFileObjects);
  files.registerFile(AddSearchViewController::kInterfaceFile,
                     AddSearchViewController::interfaceFileObjects);
  files.registerFile(WeatherView::kInterfaceFile, WeatherView::interfaceFileObjects);
  files.registerFile(WeatherView_iPad::kInterfaceFile, WeatherView_iPad::interfaceFileObjects);
  files.registerFile(CellPage::kInterfaceFile, CellPage::interfaceFileObjects);
  files.registerFile(CellPage_iPad::kInterfaceFile, CellPage_iPad::interfaceFileObjects);
  files.registerFile(WeatherTitleView::kInterfaceFile, WeatherTitleView::interfaceFileObjects);
  // The stored cities and forecasts, decoded from their archives by class name.
  registry.registerClass<CityInfo>("CityInfo", "");
  registry.registerClass<UCityInfo>("UCityInfo", "CityInfo");
  registry.registerClass<CWData>("CWData", "");
  registry.registerClass<CWLife>("CWLife", "");
  registry.registerClass<CWSKData>("CWSKData", "");
  registry.registerClass<CWCurrentData>("CWCurrentData", "");
}

}  // namespace
}  // namespace qimu

QIMU_CONTEXT_LIBRARY(weather, 3, ::qimu::setUpWeather)
