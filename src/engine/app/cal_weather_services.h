#pragma once
// CalWeatherServices: what the application delegate calls of the weather panel's controller
// (`CalWeather`) during the launch and the life cycle. The weather panel sits beside the
// application's other libraries, not below the engine, so the delegate finds the controller
// by class name: the weather library registers "CalWeather" with the class registry under a
// factory that answers its one controller of the application context, a subclass of this.
//
// Main thread.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace qimu {

class CalWeatherServices {
 public:
  virtual ~CalWeatherServices() = default;

  // The registered "CalWeather" controller; null while no library registers the class (or
  // what it registers is not a controller of this kind).
  static std::shared_ptr<CalWeatherServices> sharedCalWeather();

  // Prepares the weather databases and the observers; once, at launch.
  virtual void InitWeatherData() = 0;
  // Whether willStart looks the city up by location.
  virtual void setIsOpenGPS(bool open) = 0;
  // Opens the user's city database and readies the weather requests (and the location
  // lookup when it is on).
  virtual void willStart() = 0;
  // Starts the weather requests of all of the user's cities.
  virtual void updateAllCityWeather() = 0;
  // Cancels the location lookup and the requests and closes the city database.
  virtual void willExit() = 0;
  // Stops the observers and releases the request queue; at termination.
  virtual void ReleaseWeatherData() = 0;

  // What the settings screen asks of it.
  // The name of the user's weather city; nothing when there is none.
  virtual std::optional<std::string> defaultCityName() const = 0;
  // A city row of the city database becomes the user's city: 0 done, 1 failure, 2 it is the
  // user's city already.
  virtual int changeCurrentCityToItem(const Value& row) = 0;
};

// The city search screen ("AddSearchViewController") as the settings screen sees it: the
// screen that opens it becomes its delegate and hears the city chosen, or nothing when the
// user cancelled; the delegate closes the screen.
class CitySearchDelegate {
 public:
  virtual ~CitySearchDelegate() = default;
  // `SearchViewController:selected:`.
  virtual void SearchViewControllerSelected(const std::optional<Dictionary>& row) = 0;
};

class CitySearchScreen {
 public:
  virtual ~CitySearchScreen() = default;
  virtual void setCitySearchDelegate(std::weak_ptr<CitySearchDelegate> delegate) = 0;
};

}  // namespace qimu
