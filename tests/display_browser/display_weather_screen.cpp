// The weather browser test's program for the city search: the weather panel against the
// bundled sample site's weather answers, shown through the display as `qimu` shows the
// application. A navigation bar carries the weather button (which opens the weather screen)
// and a button that opens the city search, standing in for the settings screen that hosts the
// search in the application. The city is found by location (QIMU_LOCATION, QIMU_LOCATION_PLACE).
// It prints "qimu: the application is at <url>", then "saw <what>" lines, and stops on
// SIGTERM or SIGINT.
#include <iostream>
#include <memory>
#include <string>

#include "kit/base_modal_view_controller.h"
#include "platform/display/display_runner.h"
#include "platform/foundation/app_context.h"
#include "platform/graphics/view_drawing.h"
#include "platform/net/curl_transport.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_window.h"
#include "sample-site/sample_site.h"
#include "sample-site/weather_endpoints.h"
#include "weather/add_search_view_controller.h"
#include "weather/cal_weather.h"
#include "weather/kw_weather_view_controller.h"
#include "weather/weather_bar_btn.h"

namespace {

using namespace qimu;

// The screen that hosts the weather button and the city search.
class WeatherHostScreen : public BaseModalViewController,
                          public AddSearchViewControllerResultDelegate {
 public:
  std::string className() const override { return "WeatherHostScreen"; }

  void viewDidLoad() override {
    BaseModalViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    std::weak_ptr<WeatherHostScreen> weak =
        std::static_pointer_cast<WeatherHostScreen>(shared_from_this());
    weatherItem_ = std::make_shared<WeatherBarBtn>();
    if (weatherItem_->initWithActionTarget(
            TargetAction(weak, "gotoWeatherController:", [weak](const ObjectPtr&) {
              if (auto self = weak.lock()) self->openWeather();
            }))) {
      navigationItem()->setLeftBarButtonItem(weatherItem_);
    }
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithTitle(
        std::string("选择城市"), UIBarButtonItemStyle::Plain,
        TargetAction(weak, "chooseCity:", [weak](const ObjectPtr&) {
          if (auto self = weak.lock()) self->chooseCity();
        })));
  }
  void viewWillAppear(bool animated) override {
    BaseModalViewController::viewWillAppear(animated);
    if (weatherItem_) weatherItem_->update();
  }

  void openWeather() {
    std::cout << "saw weather button" << std::endl;
    auto screen = std::make_shared<KWWeatherViewController>();
    screen->setDissDelegate(std::static_pointer_cast<WeatherHostScreen>(shared_from_this()));
    navigationController()->presentViewController(screen, true);
  }
  void chooseCity() {
    auto search = std::make_shared<AddSearchViewController>();
    search->setDelegate(std::static_pointer_cast<WeatherHostScreen>(shared_from_this()));
    navigationController()->presentViewController(search, true);
  }
  void SearchViewControllerSelected(AddSearchViewController&,
                                    const std::optional<Dictionary>& row) override {
    if (row) {
      const int result = CalWeather::sharedCalWeather()->changeCurrentCityToItem(Value(*row));
      std::cout << "saw chosen " << row->get("city_name").stringValue() << " " << result
                << std::endl;
    }
    navigationController()->dismissViewControllerAnimated(true);
  }
  void DidDissModalViewController(UIViewController&) override {
    navigationController()->dismissViewControllerAnimated(true);
  }

 private:
  std::shared_ptr<WeatherBarBtn> weatherItem_;
};

}  // namespace

int main() {
  qimu::AppContext context;
  qimu::installViewDrawing();

  qimu::sample::SampleSite site;
  qimu::sample::installWeatherEndpoints(site);
  if (!site.start()) {
    std::cerr << "cannot start the sample site" << std::endl;
    return 1;
  }
  qimu::setConnectToEntries(qimu::parseConnectToList(site.connectToSpec()));

  auto weather = qimu::CalWeather::sharedCalWeather();
  weather->InitWeatherData();
  weather->setIsOpenGPS(true);
  weather->willStart();
  qimu::NotificationCenter::defaultCenter().addObserver(
      qimu::kUpdateWeatherDataNotification, nullptr, [weather](const qimu::Notification&) {
        auto city = weather->defaultCityInfo();
        std::cout << "saw weather " << (city ? city->mCityName.value_or("") + " " + city->mCityID.value_or("") : std::string()) << std::endl;
      });

  auto window = std::make_shared<qimu::UIWindow>(qimu::UIScreen::mainScreen()->bounds());
  auto host = std::make_shared<WeatherHostScreen>();
  window->setRootViewController(std::make_shared<qimu::UINavigationController>(host));
  window->makeKeyAndVisible();

  return qimu::runDisplayUntilStopped(qimu::DisplayServer::Options{}, false, std::cout, std::cerr);
}
