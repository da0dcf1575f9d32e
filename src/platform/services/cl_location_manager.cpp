/*
 * Turns the state and script of LocationServices into delegate calls posted on the main run loop.
 * A start either waits for authorizationChanged or goes to beginReports, which posts one failure
 * or begins the scheduleStep chain, where each step queues the next. updating_ means a start is in
 * force; reporting_ means that start is past its wait for permission. Posted blocks hold the
 * manager weakly and look the delegate up when they run, so either may be gone by then.
 */
#include "platform/services/cl_location_manager.h"

#include "platform/foundation/run_loop.h"
#include "platform/services/location_services.h"

namespace qimu {
namespace {
// Marks the reports alone, so that start and stop cancel them without cancelling a status notice,
// which is posted without a selector.
constexpr char kReportSelector[] = "locationReport";
}  // namespace

std::shared_ptr<CLLocationManager> CLLocationManager::create() {
  auto manager = std::make_shared<CLLocationManager>();
  LocationServices::shared().registerManager(manager);
  return manager;
}

CLLocationManager::~CLLocationManager() { RunLoop::main().cancelPerforms(this); }

bool CLLocationManager::locationServicesEnabled() {
  return LocationServices::shared().servicesEnabled();
}

CLAuthorizationStatus CLLocationManager::authorizationStatus() {
  return LocationServices::shared().authorizationStatus();
}

void CLLocationManager::setDelegate(std::weak_ptr<CLLocationManagerDelegate> delegate) {
  delegate_ = std::move(delegate);
  if (!delegate_.expired()) tellStatus();
}

void CLLocationManager::tellStatus() {
  std::weak_ptr<CLLocationManager> weak =
      std::static_pointer_cast<CLLocationManager>(shared_from_this());
  // The status as it is now, told on a later turn.
  const CLAuthorizationStatus status = authorizationStatus();
  RunLoop::main().performAfter(0, this, [weak, status] {
    auto self = weak.lock();
    if (!self) return;
    if (auto delegate = self->delegate_.lock()) {
      delegate->locationManagerDidChangeAuthorizationStatus(*self, status);
    }
  });
}

void CLLocationManager::requestWhenInUseAuthorization() {
  LocationServices::shared().requestWhenInUseAuthorization();
}

void CLLocationManager::startUpdatingLocation() {
  // A start restarts the device's reports.
  RunLoop::main().cancelPerforms(this, kReportSelector);
  updating_ = true;
  // Cleared so that a start left waiting below can still be taken up by authorizationChanged.
  reporting_ = false;
  LocationServices& services = LocationServices::shared();
  const CLAuthorizationStatus status = services.authorizationStatus();
  // With services disabled there is no wait, even when the status is not determined: beginReports
  // then posts the denial.
  if (status == CLAuthorizationStatus::NotDetermined && services.servicesEnabled()) {
    return;  // waits for permission
  }
  beginReports();
}

void CLLocationManager::stopUpdatingLocation() {
  updating_ = false;
  reporting_ = false;
  RunLoop::main().cancelPerforms(this, kReportSelector);
}

void CLLocationManager::authorizationChanged(CLAuthorizationStatus status) {
  // Without the reporting_ test, a change from AuthorizedWhenInUse to AuthorizedAlways would begin
  // a second chain beside the running one.
  if (updating_ && !reporting_ &&
      (status == CLAuthorizationStatus::AuthorizedAlways ||
       status == CLAuthorizationStatus::AuthorizedWhenInUse)) {
    beginReports();
  }
  if (!delegate_.expired()) tellStatus();
}

void CLLocationManager::beginReports() {
  reporting_ = true;
  LocationServices& services = LocationServices::shared();
  const CLAuthorizationStatus status = services.authorizationStatus();
  const bool allowed = status == CLAuthorizationStatus::AuthorizedAlways ||
                       status == CLAuthorizationStatus::AuthorizedWhenInUse;
  if (!services.servicesEnabled() || !allowed) {
    std::weak_ptr<CLLocationManager> weak =
        std::static_pointer_cast<CLLocationManager>(shared_from_this());
    RunLoop::main().performAfter(0, this, kReportSelector, [weak] {
      auto self = weak.lock();
      if (!self || !self->updating_) return;
      if (auto delegate = self->delegate_.lock()) {
        delegate->locationManagerDidFailWithError(*self, Error(kCLErrorDomain, kCLErrorDenied));
      }
    });
    return;
  }
  scheduleStep(0);
}

void CLLocationManager::scheduleStep(size_t index) {
  const std::vector<LocationStep>& steps = LocationServices::shared().updateSteps();
  // Past the last step the chain ends, but updating_ stays true until a stop.
  if (index >= steps.size()) return;
  // A copy: the script may change before the step is due.
  LocationStep step = steps[index];
  std::weak_ptr<CLLocationManager> weak =
      std::static_pointer_cast<CLLocationManager>(shared_from_this());
  // The delay counts from the turn that ran the step before: delays of 1 and 2 seconds report
  // about 1 and 3 seconds after the start.
  RunLoop::main().performAfter(step.afterSeconds, this, kReportSelector, [weak, step, index] {
    auto self = weak.lock();
    if (!self || !self->updating_) return;
    // The next report is scheduled first: the delegate may stop the updates.
    self->scheduleStep(index + 1);
    auto delegate = self->delegate_.lock();
    if (step.error) {
      if (delegate) delegate->locationManagerDidFailWithError(*self, *step.error);
      return;
    }
    if (step.locations.empty()) return;
    // Stored before the delegate is told, so location() already gives the new position inside the
    // callback; it is stored without a delegate too.
    self->location_ = step.locations.back();
    if (delegate) delegate->locationManagerDidUpdateLocations(*self, step.locations);
  });
}

}  // namespace qimu
