#pragma once
// The platform's reverse geocoder: turns a position into placemarks. The answer comes from
// the device's location facility (LocationServices) and reaches the completion on the main
// loop; a geocoder asked again, or cancelled, before it answered gives the earlier request
// kCLErrorGeocodeCanceled. The request keeps the geocoder alive until it has answered.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/services/cl_location.h"
#include "platform/services/cl_placemark.h"

namespace qimu {

class CLGeocoder : public Object {
 public:
  using Completion =
      std::function<void(const std::vector<CLPlacemark>& placemarks, const std::optional<Error>& error)>;

  static std::shared_ptr<CLGeocoder> create() { return std::make_shared<CLGeocoder>(); }
  std::string className() const override { return "CLGeocoder"; }
  ~CLGeocoder() override;

  void reverseGeocodeLocation(const CLLocationPtr& location, Completion completion);
  void cancelGeocode();
  bool isGeocoding() const { return static_cast<bool>(pending_); }

 private:
  void finish(const std::vector<CLPlacemark>& placemarks, const std::optional<Error>& error);
  Completion pending_;
};

}  // namespace qimu
