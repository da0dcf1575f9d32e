#pragma once
// Positions as the platform's location services report them: a coordinate, its horizontal
// accuracy in metres (negative: the position is not valid) and the time it was taken; the
// authorisation states of an application; the location services' error codes.
#include <memory>
#include <string>

#include "platform/foundation/date.h"
#include "platform/foundation/object.h"

namespace qimu {

struct CLLocationCoordinate2D {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const CLLocationCoordinate2D&) const = default;
};

using CLLocationAccuracy = double;
inline constexpr CLLocationAccuracy kCLLocationAccuracyBest = -1;
inline constexpr double kCLDistanceFilterNone = -1;

enum class CLAuthorizationStatus : int {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  AuthorizedAlways = 3,  // also the plain "authorised" of earlier systems
  AuthorizedWhenInUse = 4,
};

inline constexpr char kCLErrorDomain[] = "kCLErrorDomain";
enum CLError : long {
  kCLErrorLocationUnknown = 0,
  kCLErrorDenied = 1,
  kCLErrorNetwork = 2,
  kCLErrorGeocodeFoundNoResult = 8,
  kCLErrorGeocodeCanceled = 10,
};

class CLLocation : public Object {
 public:
  CLLocation(CLLocationCoordinate2D coordinate, CLLocationAccuracy horizontalAccuracy,
             Date timestamp)
      : coordinate_(coordinate), horizontalAccuracy_(horizontalAccuracy), timestamp_(timestamp) {}
  static std::shared_ptr<CLLocation> create(CLLocationCoordinate2D coordinate,
                                            CLLocationAccuracy horizontalAccuracy,
                                            Date timestamp = Date::now()) {
    return std::make_shared<CLLocation>(coordinate, horizontalAccuracy, timestamp);
  }

  std::string className() const override { return "CLLocation"; }
  std::string description() const override;

  CLLocationCoordinate2D coordinate() const { return coordinate_; }
  CLLocationAccuracy horizontalAccuracy() const { return horizontalAccuracy_; }
  Date timestamp() const { return timestamp_; }

 private:
  CLLocationCoordinate2D coordinate_;
  CLLocationAccuracy horizontalAccuracy_;
  Date timestamp_;
};

using CLLocationPtr = std::shared_ptr<CLLocation>;

}  // namespace qimu
