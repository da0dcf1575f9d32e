#pragma once
// The device's location facility behind CLLocationManager and CLGeocoder: whether location
// services are on, what the application is allowed, what the user answers when asked, the
// positions the device reports once updates start, and what the reverse geocoder answers.
//
// Outside tests it is configuration: QIMU_LOCATION="lat,lon" makes services enabled, the
// application authorised when in use, and each start of updates report that position (65 m
// accuracy) half a second later; QIMU_LOCATION_PLACE="locality,administrative area,
// sub-locality" (any part may be empty) is then the geocoder's placemark for it, and without
// it the geocoder finds no result. Without QIMU_LOCATION, location services are disabled and
// the application's status is "denied": nothing is ever reported.
//
// Tests script it instead (every answer on the main loop, after the given seconds on the
// current clock). Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/services/cl_location.h"
#include "platform/services/cl_placemark.h"

namespace qimu {

class CLLocationManager;

// One thing the device reports after updates start: positions, or an error.
struct LocationStep {
  double afterSeconds = 0;  // after the previous step (the first: after the start)
  std::vector<CLLocationPtr> locations;
  std::optional<Error> error;
};

struct GeocoderAnswer {
  double afterSeconds = 0;
  std::vector<CLPlacemark> placemarks;
  std::optional<Error> error;
};

class LocationServices {
 public:
  static LocationServices& shared();

  LocationServices();
  LocationServices(const LocationServices&) = delete;
  LocationServices& operator=(const LocationServices&) = delete;

  // Reads QIMU_LOCATION / QIMU_LOCATION_PLACE (see above); false, with a log line, when
  // QIMU_LOCATION is set but is not two numbers in range (services then stay disabled).
  bool configureFromEnvironment();
  // The configured device (above) at a position, with the geocoder's placemark for it (none:
  // the geocoder finds no result), as QIMU_LOCATION and QIMU_LOCATION_PLACE give them.
  void placeDeviceAt(double latitude, double longitude, std::optional<CLPlacemark> place);

  bool servicesEnabled() const { return servicesEnabled_; }
  void setServicesEnabled(bool enabled) { servicesEnabled_ = enabled; }

  CLAuthorizationStatus authorizationStatus() const { return status_; }
  // The user (or the settings) changes what the application may do: every live manager
  // with a delegate hears it on the main loop, and a manager waiting for permission to
  // update starts when it is now authorised.
  void setAuthorizationStatus(CLAuthorizationStatus status);

  // What the user answers when the application asks for when-in-use permission, and how
  // long they take; without an answer the question stays open.
  void setAuthorizationAnswer(std::optional<CLAuthorizationStatus> answer,
                              double afterSeconds = 0);

  // What every start of updates reports, in order (replaces any earlier script).
  void setUpdateSteps(std::vector<LocationStep> steps);
  const std::vector<LocationStep>& updateSteps() const { return steps_; }

  // The reverse geocoder's answer to every request.
  void setGeocoderAnswer(GeocoderAnswer answer) { geocoderAnswer_ = std::move(answer); }
  const GeocoderAnswer& geocoderAnswer() const { return geocoderAnswer_; }

  // Back to the unconfigured device: services disabled, status denied, no script.
  void reset();

 private:
  friend class CLLocationManager;
  // A manager asks for when-in-use permission.
  void requestWhenInUseAuthorization();
  void registerManager(const std::shared_ptr<CLLocationManager>& manager);

  bool servicesEnabled_ = false;
  CLAuthorizationStatus status_ = CLAuthorizationStatus::Denied;
  std::optional<CLAuthorizationStatus> answer_;
  double answerDelay_ = 0;
  bool questionOpen_ = false;
  std::vector<LocationStep> steps_;
  GeocoderAnswer geocoderAnswer_;
  std::vector<std::weak_ptr<CLLocationManager>> managers_;
};

}  // namespace qimu
