/*
 * Reverse geocoding with one request held at a time, in pending_. A request posts its answer to
 * the main run loop, and both that answer and a cancellation end in finish, so each completion
 * runs at most once.
 */
#include "platform/services/cl_geocoder.h"

#include "platform/foundation/run_loop.h"
#include "platform/services/location_services.h"

namespace qimu {
namespace {
constexpr char kAnswerSelector[] = "geocoderAnswer";
}  // namespace

CLGeocoder::~CLGeocoder() { RunLoop::main().cancelPerforms(this); }

void CLGeocoder::reverseGeocodeLocation(const CLLocationPtr& location, Completion completion) {
  // Runs before the new completion is stored, since finish would otherwise answer the new request
  // with the cancellation.
  cancelGeocode();
  pending_ = std::move(completion);
  GeocoderAnswer answer = LocationServices::shared().geocoderAnswer();
  if (!location) {
    answer = GeocoderAnswer{0, {}, Error(kCLErrorDomain, kCLErrorGeocodeFoundNoResult)};
  }
  // The request holds the geocoder until it answers.
  auto self = std::static_pointer_cast<CLGeocoder>(shared_from_this());
  RunLoop::main().performAfter(answer.afterSeconds, this, kAnswerSelector,
                               [self, answer] { self->finish(answer.placemarks, answer.error); });
}

void CLGeocoder::cancelGeocode() {
  if (!pending_) return;
  RunLoop::main().cancelPerforms(this, kAnswerSelector);
  finish({}, Error(kCLErrorDomain, kCLErrorGeocodeCanceled));
}

void CLGeocoder::finish(const std::vector<CLPlacemark>& placemarks,
                        const std::optional<Error>& error) {
  // Emptied before the call, so a completion that starts another request does not lose it.
  Completion completion = std::move(pending_);
  pending_ = nullptr;
  if (completion) completion(placemarks, error);
}

}  // namespace qimu
