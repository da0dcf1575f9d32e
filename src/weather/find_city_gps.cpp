/*
 * Runs one search for the device's position and passes the outcome to a weakly held delegate. A
 * delayed set-up makes the location manager; the manager's callbacks then start the updates, take
 * the first fix or report a failure, and a usable fix may lead on to a reverse geocode.
 * mLocaltion_ and geoCoder_ hold the current attempt, and dropManager ends it, both for reflush
 * and for the destructor. The finder has to be owned by a shared_ptr, because set-up and geocoding
 * call shared_from_this.
 */
#include "weather/find_city_gps.h"

#include "common/app/utility.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/ui_alert_view.h"

namespace qimu {

std::shared_ptr<FindCityGPS> FindCityGPS::initWithDelegate(
    std::weak_ptr<FindCityGPSDelegate> delegate) {
  auto finder = std::make_shared<FindCityGPS>();
  finder->delegate_ = std::move(delegate);
  // The pending call holds the finder weakly, so a finder released within the delay is destroyed
  // at once and never sets up.
  std::weak_ptr<FindCityGPS> weak = finder;
  RunLoop::main().performAfter(kSetUpDelay, finder.get(), "startSetUpLocation", [weak] {
    if (auto self = weak.lock()) self->startSetUpLocation();
  });
  return finder;
}

FindCityGPS::~FindCityGPS() {
  // Removes the set-up call that initWithDelegate queued under this same pointer.
  RunLoop::main().cancelPerforms(this);
  delegate_.reset();
  dropManager();
}

bool FindCityGPS::GPSEnable() {
  if (!Utility::IOSVersion32Late()) return false;
  // The platform's class-level test, with a manager of the usual settings on the way.
  auto manager = CLLocationManager::create();
  manager->setDesiredAccuracy(kCLLocationAccuracyBest);
  manager->setDistanceFilter(kDistanceFilter);
  return CLLocationManager::locationServicesEnabled();
}

void FindCityGPS::dropManager() {
  if (mLocaltion_) {
    // The delegate is taken off before the stop, so that the old manager no longer reports to this
    // finder.
    mLocaltion_->setDelegate({});
    mLocaltion_->stopUpdatingLocation();
  }
  mLocaltion_.reset();
  if (geoCoder_) geoCoder_->cancelGeocode();
  geoCoder_.reset();
  isStartUpdating_ = false;
}

void FindCityGPS::reflush() {
  dropManager();
  startSetUpLocation();
}

void FindCityGPS::startUpdating() {
  if (!mLocaltion_) return;
  mLocaltion_->startUpdatingLocation();
  isStartUpdating_ = true;
}

void FindCityGPS::stopUpdating() {
  if (mLocaltion_) mLocaltion_->stopUpdatingLocation();
  isStartUpdating_ = false;
}

void FindCityGPS::startSetUpLocation() {
  auto manager = CLLocationManager::create();
  manager->setDesiredAccuracy(kCLLocationAccuracyBest);
  manager->setDistanceFilter(kDistanceFilter);
  // Set before the system and permission checks below, since on some paths the updates start only
  // from a manager callback.
  manager->setDelegate(std::static_pointer_cast<FindCityGPS>(shared_from_this()));
  mLocaltion_ = manager;

  // Before system 8 only the authorisation callback starts the updates.
  if (!Utility::IOSVersion80Late()) return;
  const CLAuthorizationStatus status = CLLocationManager::authorizationStatus();
  // The answer to the request arrives in locationManagerDidChangeAuthorizationStatus, which starts
  // the updates if it is granted.
  if (status == CLAuthorizationStatus::NotDetermined) {
    manager->requestWhenInUseAuthorization();
    return;
  }
  // With location services off, the manager is kept but left idle.
  if (!CLLocationManager::locationServicesEnabled()) return;
  if (status == CLAuthorizationStatus::Denied ||
      status == CLAuthorizationStatus::AuthorizedWhenInUse) {
    startUpdating();
  } else {
    manager->requestWhenInUseAuthorization();
  }
}

void FindCityGPS::locationManagerDidChangeAuthorizationStatus(CLLocationManager& manager,
                                                              CLAuthorizationStatus status) {
  // Ignores a callback from a manager that reflush has already replaced; the same test guards the
  // other two callbacks.
  if (&manager != mLocaltion_.get()) return;
  if (status == CLAuthorizationStatus::AuthorizedAlways ||
      status == CLAuthorizationStatus::AuthorizedWhenInUse) {
    if (!isStartUpdating_) mLocaltion_->startUpdatingLocation();
    return;
  }
  stopUpdating();
  // A refusal goes only to a delegate that answers failures. Unlike reportFailure, this path shows
  // no alert.
  if (auto delegate = mDelegate(); delegate && delegate->answersDidFailWithError()) {
    delegate->locationFinderDidFailWithError(*this,
                                             Error(kKWLocationDomain, kKWLocationNotAuthorised));
  }
}

void FindCityGPS::locationManagerDidUpdateLocations(CLLocationManager& manager,
                                                    const std::vector<CLLocationPtr>& locations) {
  if (&manager != mLocaltion_.get()) return;
  qlog("FindCityGPS: " + std::to_string(locations.size()) + " location(s)");
  // An empty batch leaves the updates running, so a later one can still bring the fix.
  if (locations.empty()) return;
  const CLLocationPtr& location = locations.front();
  // A negative horizontal accuracy marks the coordinate as invalid. The search ends there, with a
  // failure that carries no error.
  if (!location || location->horizontalAccuracy() < 0) {
    stopUpdating();
    reportFailure(std::nullopt);
    return;
  }
  // The delegate may let go of the finder while it handles the position; this reference keeps the
  // finder alive for the lines after that call.
  auto keep = shared_from_this();
  stopUpdating();
  // Stored before the delegate is told, so that coordinate() already gives the new position during
  // its callbacks.
  coordinate_ = location->coordinate();
  auto delegate = mDelegate();
  if (!delegate) return;
  delegate->locationFinderDidUpdateToLocation(*this, *location);
  // The delegate is asked after it has received the position, and its yes has no effect before
  // system 5.
  if (delegate->locationFinderCanReverseGeocoder(*this, coordinate_) &&
      Utility::IOSVersion50Late()) {
    locationAddressWithLocation(location);
  }
}

void FindCityGPS::locationManagerDidFailWithError(CLLocationManager& manager, const Error& error) {
  if (&manager != mLocaltion_.get()) return;
  stopUpdating();
  reportFailure(error);
}

void FindCityGPS::locationAddressWithLocation(const CLLocationPtr& location) {
  // Only one lookup is kept at a time: a new position cancels the one still running.
  if (geoCoder_) geoCoder_->cancelGeocode();
  geoCoder_ = CLGeocoder::create();
  // The finder holds the geocoder, so the completion must not hold the finder: a finder let go
  // (the weather's GPS cancelled, the application ending) cancels its geocode and hears no
  // answer, where a completion holding it would keep both alive for ever.
  std::weak_ptr<FindCityGPS> weak = std::static_pointer_cast<FindCityGPS>(shared_from_this());
  geoCoder_->reverseGeocodeLocation(
      location, [weak](const std::vector<CLPlacemark>& placemarks, const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        // The names form one flat list without labels. A placemark with a locality and an area but
        // no sub-locality adds two entries, so a receiver can't tell a name's kind from its index.
        std::vector<std::string> names;
        for (const CLPlacemark& placemark : placemarks) {
          if (placemark.locality) names.push_back(*placemark.locality);
          if (placemark.administrativeArea) names.push_back(*placemark.administrativeArea);
          if (placemark.subLocality) names.push_back(*placemark.subLocality);
        }
        // Names win over an error that comes with them. No names and no error still counts as an
        // answer and delivers an empty list; only an error without names is a failure.
        if (!names.empty() || !error) {
          if (auto delegate = self->mDelegate()) {
            delegate->locationFinderDidReverseGeocoder(*self, names);
          }
        } else {
          self->reportFailure(error);
        }
      });
}

void FindCityGPS::startedReverseGeoderWithLatitude(double /*latitude*/, double /*longitude*/) {}

void FindCityGPS::reportFailure(const std::optional<Error>& error) {
  if (auto delegate = mDelegate(); delegate && delegate->answersDidFailWithError()) {
    delegate->locationFinderDidFailWithError(*this, error);
    return;
  }
  // Reached when there is no delegate or it does not answer failures. Without an error the alert
  // has a title and an empty message.
  UIAlertView::create("获取详细信息失败", error ? error->localizedDescription() : std::string(),
                      {}, "确认")
      ->show();
}

}  // namespace qimu
