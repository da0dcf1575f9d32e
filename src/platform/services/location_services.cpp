/*
 * Holds a scripted location device: whether services are on, the permission status, the steps each
 * start of updates reports and the geocoder's answer. The environment or a direct call fills in
 * this state, always starting from reset(). A permission request waits on the main loop for the
 * scripted answer, which then goes through setAuthorizationStatus() to the live managers.
 */
#include "platform/services/location_services.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/foundation/environment.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/cl_location_manager.h"

namespace qimu {
namespace {

constexpr double kConfiguredAccuracy = 65;
constexpr double kConfiguredFixDelay = 0.5;

std::vector<std::string> splitComma(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ',')) parts.push_back(part);
  // getline yields no part after a final comma, so one is added: "1,2," gives three parts and is
  // refused as a position.
  if (!text.empty() && text.back() == ',') parts.emplace_back();
  return parts;
}

std::optional<double> number(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  double value = std::strtod(begin, &end);
  while (end && *end == ' ') ++end;
  // Spaces after the number are accepted but other text is not: "12.5 " gives 12.5 and "12.5N"
  // gives nothing. Infinity and NaN are refused too.
  if (end == begin || !end || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::string> placeName(const std::vector<std::string>& parts, size_t i) {
  if (i >= parts.size() || parts[i].empty()) return std::nullopt;
  return parts[i];
}

}  // namespace

LocationServices::LocationServices() { reset(); }

void LocationServices::reset() {
  // Withdraws a permission answer still waiting on the main loop, which could otherwise answer a
  // question asked after the reset.
  RunLoop::main().cancelPerforms(this);
  managers_.clear();
  servicesEnabled_ = false;
  status_ = CLAuthorizationStatus::Denied;
  answer_.reset();
  answerDelay_ = 0;
  questionOpen_ = false;
  steps_.clear();
  geocoderAnswer_ = GeocoderAnswer{0, {}, Error(kCLErrorDomain, kCLErrorGeocodeFoundNoResult)};
}

bool LocationServices::configureFromEnvironment() {
  reset();
  const std::string position = environmentValue("QIMU_LOCATION");
  if (position.empty()) return true;
  const std::vector<std::string> parts = splitComma(position);
  std::optional<double> lat = parts.size() == 2 ? number(parts[0]) : std::nullopt;
  std::optional<double> lon = parts.size() == 2 ? number(parts[1]) : std::nullopt;
  // Latitude comes first: "31.2,121.5" is accepted, while "121.5,31.2" fails because 121.5 is over
  // 90.
  if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) {
    qlog("QIMU_LOCATION is not \"latitude,longitude\": " + position +
         "; location services stay disabled");
    return false;
  }
  const std::string place = environmentValue("QIMU_LOCATION_PLACE");
  std::optional<CLPlacemark> placemark;
  if (!place.empty()) {
    const std::vector<std::string> names = splitComma(place);
    placemark = CLPlacemark{placeName(names, 0), placeName(names, 1), placeName(names, 2)};
  }
  placeDeviceAt(*lat, *lon, std::move(placemark));
  return true;
}

void LocationServices::placeDeviceAt(double latitude, double longitude,
                                     std::optional<CLPlacemark> place) {
  // Must come first, since it would wipe the values set below. It also leaves the geocoder at "no
  // result", which stands when no place is given.
  reset();
  servicesEnabled_ = true;
  status_ = CLAuthorizationStatus::AuthorizedWhenInUse;
  answer_ = CLAuthorizationStatus::AuthorizedWhenInUse;
  steps_ = {LocationStep{kConfiguredFixDelay,
                         {CLLocation::create({latitude, longitude}, kConfiguredAccuracy)},
                         std::nullopt}};
  if (place) {
    geocoderAnswer_ = GeocoderAnswer{kConfiguredFixDelay, {std::move(*place)}, std::nullopt};
  }
}

void LocationServices::setAuthorizationStatus(CLAuthorizationStatus status) {
  status_ = status;
  questionOpen_ = false;
  std::vector<std::shared_ptr<CLLocationManager>> live;
  // Drops dead managers and collects the live ones in one pass. They are told only afterwards, so
  // a manager registered during such a call cannot disturb the walk over managers_.
  std::erase_if(managers_, [&](const std::weak_ptr<CLLocationManager>& weak) {
    auto manager = weak.lock();
    if (manager) live.push_back(std::move(manager));
    return !manager;
  });
  for (const auto& manager : live) manager->authorizationChanged(status);
}

void LocationServices::setAuthorizationAnswer(std::optional<CLAuthorizationStatus> answer,
                                              double afterSeconds) {
  answer_ = answer;
  answerDelay_ = afterSeconds;
}

void LocationServices::setUpdateSteps(std::vector<LocationStep> steps) {
  steps_ = std::move(steps);
}

void LocationServices::requestWhenInUseAuthorization() {
  if (status_ != CLAuthorizationStatus::NotDetermined || !servicesEnabled_ || questionOpen_) {
    return;
  }
  questionOpen_ = true;
  // With no scripted answer the question stays open, and further requests are ignored until the
  // status is set or the device is reset.
  if (!answer_) return;
  // The answer is fixed when the question is asked; a later setAuthorizationAnswer() affects only
  // later questions.
  const CLAuthorizationStatus answer = *answer_;
  RunLoop::main().performAfter(answerDelay_, this, [this, answer] {
    // A status set directly in the meantime has closed the question, so the delayed answer must
    // not overwrite it.
    if (questionOpen_) setAuthorizationStatus(answer);
  });
}

void LocationServices::registerManager(const std::shared_ptr<CLLocationManager>& manager) {
  std::erase_if(managers_, [](const auto& weak) { return weak.expired(); });
  managers_.push_back(manager);
}

}  // namespace qimu
