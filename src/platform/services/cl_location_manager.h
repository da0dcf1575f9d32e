#pragma once
// The platform's location manager: an application creates one, sets its delegate and
// settings, asks for permission and starts updates; the device's location facility
// (LocationServices) answers through the delegate, always on the main loop.
//
// Observable behaviour kept from the platform:
// - setting a delegate makes it hear the current authorisation status on a later turn;
// - a start while the status is not determined waits until the application is authorised;
// - a start while services are disabled, or the application is denied or restricted,
//   fails with kCLErrorDenied;
// - a stop cancels every report still due; a start restarts the device's reports.
// Main thread.
#include <memory>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/services/cl_location.h"

namespace qimu {

class CLLocationManager;

class CLLocationManagerDelegate {
 public:
  virtual ~CLLocationManagerDelegate() = default;
  virtual void locationManagerDidChangeAuthorizationStatus(CLLocationManager& manager,
                                                           CLAuthorizationStatus status) {
    (void)manager;
    (void)status;
  }
  // `locationManager:didUpdateLocations:`: the newest position last.
  virtual void locationManagerDidUpdateLocations(CLLocationManager& manager,
                                                 const std::vector<CLLocationPtr>& locations) {
    (void)manager;
    (void)locations;
  }
  virtual void locationManagerDidFailWithError(CLLocationManager& manager, const Error& error) {
    (void)manager;
    (void)error;
  }
};

class CLLocationManager : public Object {
 public:
  static std::shared_ptr<CLLocationManager> create();
  std::string className() const override { return "CLLocationManager"; }
  ~CLLocationManager() override;

  static bool locationServicesEnabled();
  static CLAuthorizationStatus authorizationStatus();

  std::shared_ptr<CLLocationManagerDelegate> delegate() const { return delegate_.lock(); }
  // Null clears it. A new delegate hears the current status on a later turn.
  void setDelegate(std::weak_ptr<CLLocationManagerDelegate> delegate);

  CLLocationAccuracy desiredAccuracy() const { return desiredAccuracy_; }
  void setDesiredAccuracy(CLLocationAccuracy accuracy) { desiredAccuracy_ = accuracy; }
  double distanceFilter() const { return distanceFilter_; }
  void setDistanceFilter(double metres) { distanceFilter_ = metres; }

  // Asks the user, once, for permission while the application is in use (nothing unless
  // the status is not determined and services are enabled).
  void requestWhenInUseAuthorization();
  void startUpdatingLocation();
  void stopUpdatingLocation();
  // Updates were started and not stopped (they may still wait for permission).
  bool isUpdatingLocation() const { return updating_; }
  // The last position reported to the delegate.
  CLLocationPtr location() const { return location_; }

  CLLocationManager() = default;

 private:
  friend class LocationServices;
  void authorizationChanged(CLAuthorizationStatus status);
  void beginReports();
  void scheduleStep(size_t index);
  void tellStatus();

  std::weak_ptr<CLLocationManagerDelegate> delegate_;
  CLLocationAccuracy desiredAccuracy_ = kCLLocationAccuracyBest;
  double distanceFilter_ = kCLDistanceFilterNone;
  bool updating_ = false;
  bool reporting_ = false;
  CLLocationPtr location_;
};

}  // namespace qimu
