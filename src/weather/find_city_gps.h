#pragma once
// FindCityGPS: finds where the device is and turns the position into place names for the
// weather controller. It wraps the platform's location manager and reverse geocoder; one
// usable fix is enough (the first stops the updates). It reports through FindCityGPSDelegate.
//
// Idle -> set-up 0.15 s after creation -> waiting for permission or updating -> first usable
// fix: updates stopped -> geocoding -> names delivered (or a failure). reflush() starts over.
// Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/services/cl_geocoder.h"
#include "platform/services/cl_location.h"
#include "platform/services/cl_location_manager.h"

namespace qimu {

class FindCityGPS;

// Location use is not authorised: this domain, code 2, no user info.
inline constexpr char kKWLocationDomain[] = "KWLocationDomain";
inline constexpr long kKWLocationNotAuthorised = 2;

// Every method is optional. A delegate that does not answer locationFinderDidFailWithError
// (answersDidFailWithError() false) leaves failures to the finder's alert; one that does not
// answer locationFinderCanReverseGeocoder gets no place names.
class FindCityGPSDelegate {
 public:
  virtual ~FindCityGPSDelegate() = default;
  // `locationFinder:didFailWithError:` (error or nothing).
  virtual bool answersDidFailWithError() const { return false; }
  virtual void locationFinderDidFailWithError(FindCityGPS& finder,
                                              const std::optional<Error>& error) {
    (void)finder;
    (void)error;
  }
  // `locationFinder:didUpdateToLocation:`.
  virtual void locationFinderDidUpdateToLocation(FindCityGPS& finder, const CLLocation& location) {
    (void)finder;
    (void)location;
  }
  // `locationFinder:canReverseGeocoder:`: whether to look up the place names.
  virtual bool locationFinderCanReverseGeocoder(FindCityGPS& finder,
                                                CLLocationCoordinate2D coordinate) {
    (void)finder;
    (void)coordinate;
    return false;
  }
  // `locationFinder:didReverseGeocoder:`: per placemark its locality, administrative area
  // and sub-locality, each when present.
  virtual void locationFinderDidReverseGeocoder(FindCityGPS& finder,
                                                const std::vector<std::string>& names) {
    (void)finder;
    (void)names;
  }
};

class FindCityGPS : public Object, public CLLocationManagerDelegate {
 public:
  static constexpr double kSetUpDelay = 0.15;
  static constexpr double kDistanceFilter = 1000;

  // `initWithDelegate:`: the finder sets itself up 0.15 s later.
  static std::shared_ptr<FindCityGPS> initWithDelegate(std::weak_ptr<FindCityGPSDelegate> delegate);
  FindCityGPS() = default;
  ~FindCityGPS() override;
  std::string className() const override { return "FindCityGPS"; }

  // Location services can be used on this device (NO before system 3.2).
  static bool GPSEnable();

  std::shared_ptr<FindCityGPSDelegate> mDelegate() const { return delegate_.lock(); }
  void setMDelegate(std::weak_ptr<FindCityGPSDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<CLLocationManager>& mLocaltion() const { return mLocaltion_; }
  const std::shared_ptr<CLGeocoder>& geoCoder() const { return geoCoder_; }
  CLLocationCoordinate2D coordinate() const { return coordinate_; }
  bool isStartUpdating() const { return isStartUpdating_; }

  // Drops the manager and the geocoder and sets up again at once.
  void reflush();
  // Makes the manager and starts the updates, asks for permission, or waits, by system,
  // services and authorisation.
  void startSetUpLocation();
  // Asks a new reverse geocoder for the position's place names.
  void locationAddressWithLocation(const CLLocationPtr& location);
  // `startedReverseGeoderWithLatitude:longitude:`: does nothing.
  void startedReverseGeoderWithLatitude(double latitude, double longitude);

  // The manager's delegate.
  void locationManagerDidChangeAuthorizationStatus(CLLocationManager& manager,
                                                   CLAuthorizationStatus status) override;
  void locationManagerDidUpdateLocations(CLLocationManager& manager,
                                         const std::vector<CLLocationPtr>& locations) override;
  void locationManagerDidFailWithError(CLLocationManager& manager, const Error& error) override;

 private:
  void startUpdating();
  void stopUpdating();
  void dropManager();
  // Tells the delegate, or shows the alert when it does not answer.
  void reportFailure(const std::optional<Error>& error);

  std::shared_ptr<CLLocationManager> mLocaltion_;
  std::shared_ptr<CLGeocoder> geoCoder_;
  CLLocationCoordinate2D coordinate_;
  std::weak_ptr<FindCityGPSDelegate> delegate_;
  bool isStartUpdating_ = false;
};

}  // namespace qimu
