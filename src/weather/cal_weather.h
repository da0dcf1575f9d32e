#pragma once
// CalWeather: the one controller of the weather panel. The application delegate drives it
// through the life cycle (CalWeatherServices); it prepares the two weather databases, keeps
// the user's single weather city, looks the city up by location when that is on, starts the
// city's weather requests and folds every change into one notification,
// "update_weather_data", 0.3 s after the last change of a burst, which the weather views
// follow. The settings screen talks to it through "SET_WEATHER_ATTRIBUTE_NOTIFICATON" and
// changeCurrentCityToItem.
//
// One controller per application context, registered as "CalWeather" (the class registry's
// factory answers it). Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/cal_weather_services.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "weather/find_city_gps.h"
#include "weather/u_city_info.h"

namespace qimu {

inline constexpr char kUpdateWeatherDataNotification[] = "update_weather_data";
inline constexpr char kCityGPSFindNotification[] = "CITY_GPS_FIND_NOTIFICATION";
inline constexpr char kUpdateLastDateNotification[] = "update_last_date";
inline constexpr char kSetWeatherAttributeNotification[] = "SET_WEATHER_ATTRIBUTE_NOTIFICATON";

class CalWeather : public Object,
                   public CalWeatherServices,
                   public FindCityGPSDelegate,
                   public UCityInfoUpdateDelegate {
 public:
  // Results of changeCurrentCityToItem.
  enum ChangeResult : int { kChangeDone = 0, kChangeFailed = 1, kChangeAlreadyStored = 2 };
  static constexpr double kUpdateDelay = 0.3;
  static constexpr double kLookupDelay = 0.3;

  // The application context's controller, created on first use.
  static std::shared_ptr<CalWeather> sharedCalWeather();

  CalWeather() = default;
  ~CalWeather() override;
  std::string className() const override { return "CalWeather"; }

  // ---- Life cycle ----

  // Day flag; the city database copied (or replaced and its version recorded); the user
  // database copied when missing; the lookup on; the two notifications observed.
  void InitWeatherData() override;
  void setIsOpenGPS(bool open) override { isOpenGPS_ = open; }
  bool isOpenGPS() const { return isOpenGPS_; }
  // Opens the user city store, wires the weather queue (10 at once) and, when the lookup is
  // on, looks the city up 0.3 s later.
  void willStart() override;
  void updateAllCityWeather() override;
  // Stops the lookup, closes the store, cancels and drops the weather requests.
  void willExit() override;
  void ReleaseWeatherData() override;

  // ---- The city ----

  // The user city at index 0; null when there is none (or the store is closed).
  std::shared_ptr<UCityInfo> defaultCityInfo() const;
  OptString defaultCityName() const override;
  // A city row of the city database becomes the one user city: 0 done (its weather is
  // requested), 1 no row or it could not be stored, 2 it is the user city already.
  int changeCurrentCityToItem(const Value& row) override;
  // changeCurrentCityToItem with the failure alerts "添加城市失败！" / "城市已经存在！".
  bool replaceWeatherCity(const Value& row, bool alert);

  // ---- The location lookup ----

  const std::shared_ptr<FindCityGPS>& mCityGPS() const { return mCityGPS_; }
  bool canGetGPS() const;
  void performGPSFind();
  void reflashGPS();
  void cancelGetGPS();
  // Looks the place name up in the city database and makes it the city; posts
  // "CITY_GPS_FIND_NOTIFICATION" when it is (or already was) the city. The lookup is off
  // afterwards.
  void performFromDBFindCity(const std::string& name);

  // The name the city database is asked for: the first name ending in "县" without any
  // "县", else the first ending in "市" without any "市", else the first name.
  static std::string cityNameFromPlaceNames(const std::vector<std::string>& names);

  // ---- Announcing changes ----

  // Posts "update_weather_data" 0.3 s from now, replacing a pending one.
  void performUpdateDelay();
  void postUpdateMessage();

  // ---- Notification handlers ----

  void WeatherSetAttributeChangeFinish(const Notification& notification);
  void DownloadWeatherDataFinish(const Notification* notification);

  // ---- FindCityGPSDelegate ----
  bool answersDidFailWithError() const override { return true; }
  void locationFinderDidFailWithError(FindCityGPS&, const std::optional<Error>&) override {}
  void locationFinderDidUpdateToLocation(FindCityGPS&, const CLLocation&) override {}
  bool locationFinderCanReverseGeocoder(FindCityGPS&, CLLocationCoordinate2D) override {
    return isOpenGPS_;
  }
  void locationFinderDidReverseGeocoder(FindCityGPS& finder,
                                        const std::vector<std::string>& names) override;

  // ---- UCityInfoUpdateDelegate ----
  void CityInfoUpdateSKStart(UCityInfo&, const std::optional<Error>&) override {}
  void CityInfoUpdateYuBaoStart(UCityInfo&, const std::optional<Error>&) override {}
  void CityInfoUpdateSKFinish(UCityInfo& city, const std::optional<Error>& error) override;
  void CityInfoUpdateYuBaoFinish(UCityInfo& city, const std::optional<Error>& error) override;

 private:
  std::weak_ptr<CalWeather> weakSelf();

  std::shared_ptr<FindCityGPS> mCityGPS_;
  bool isOpenGPS_ = false;
  bool isHaveNet_ = false;
  bool observing_ = false;
};

}  // namespace qimu
