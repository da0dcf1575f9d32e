/*
 * Exercises the location manager and the geocoder against scripted answers held by the shared
 * location services object. A test sets the permission, the delayed update steps or the geocoder
 * reply, starts a request and moves the clock; the callbacks then arrive in order and are compared
 * as short texts. Callbacks come on later turns of the main loop, so nothing is expected until the
 * loop runs or the clock advances. The script can also be built from environment variables.
 */
#include "platform/services/cl_geocoder.h"
#include "platform/services/cl_location_manager.h"
#include "platform/services/location_services.h"
#include "services/services_test_support.h"

namespace qimu {
namespace {

// Writes down every callback with the clock's time.
class RecordingDelegate : public CLLocationManagerDelegate {
 public:
  // One callback as text, with its time in seconds since the delegate was made. Enum values and
  // error codes appear as plain numbers.
  struct Event {
    double time;
    std::string what;
  };
  void locationManagerDidChangeAuthorizationStatus(CLLocationManager&,
                                                   CLAuthorizationStatus status) override {
    add("status " + std::to_string(static_cast<int>(status)));
  }
  void locationManagerDidUpdateLocations(CLLocationManager& manager,
                                         const std::vector<CLLocationPtr>& locations) override {
    EXPECT_TRUE(isMainThread());
    // Notes just the last location of a batch, so a step with accuracies 30 and 10 gives one
    // event, "fix 10". The cast drops the fraction of the accuracy.
    add("fix " + std::to_string(static_cast<int>(locations.back()->horizontalAccuracy())));
    // Stops the manager from inside its own callback, so a test can see whether reports still to
    // come are dropped.
    if (stopOnFix) manager.stopUpdatingLocation();
  }
  void locationManagerDidFailWithError(CLLocationManager&, const Error& error) override {
    add("error " + error.domain + " " + std::to_string(error.code));
  }
  void add(std::string what) { events.push_back({Clock::current().now() - start, std::move(what)}); }

  // Read when the delegate is constructed, so the moment of creation counts as time 0 in the
  // events.
  double start = Clock::current().now();
  bool stopOnFix = false;
  std::vector<Event> events;
};

class LocationTest : public test::ServicesTest {
 protected:
  LocationServices& services = LocationServices::shared();
  // A fix at a fixed position; the tests tell fixes apart by their accuracy alone.
  static CLLocationPtr at(double accuracy) { return CLLocation::create({22.54, 113.93}, accuracy); }
};

TEST_F(LocationTest, PermissionGrantedLaterStartsWaitingUpdatesAndFixesFollowTheScript) {
  services.setServicesEnabled(true);
  services.setAuthorizationStatus(CLAuthorizationStatus::NotDetermined);
  // The user's answer to the permission request comes 2 seconds after it is asked.
  services.setAuthorizationAnswer(CLAuthorizationStatus::AuthorizedWhenInUse, 2);
  // Each delay counts from the step before it, and the script begins when permission arrives. With
  // permission at 2, the steps fall at 2+1=3, 3+1=4 and 4+5=9 seconds.
  services.setUpdateSteps({{1, {at(-1)}, std::nullopt},
                           {1, {at(30), at(10)}, std::nullopt},
                           {5, {}, Error(kCLErrorDomain, kCLErrorNetwork)}});

  auto delegate = std::make_shared<RecordingDelegate>();
  auto manager = CLLocationManager::create();
  manager->setDelegate(delegate);
  EXPECT_TRUE(delegate->events.empty());  // the status comes on a later turn
  manager->startUpdatingLocation();      // waits: not authorised yet
  manager->requestWhenInUseAuthorization();
  RunLoop::main().runPending();
  clock_.advance(1.9);
  // At 1.9 seconds the answer is still pending, so the initial status is the one event so far and
  // the waiting start has reported neither a fix nor an error.
  ASSERT_EQ(delegate->events.size(), 1u);
  EXPECT_EQ(delegate->events[0].what, "status 0");

  clock_.advance(10);
  RunLoop::main().runPending();
  std::vector<std::pair<double, std::string>> seen;
  for (const auto& e : delegate->events) seen.emplace_back(e.time, e.what);
  const std::vector<std::pair<double, std::string>> expected = {
      {0, "status 0"}, {2, "status 4"}, {3, "fix -1"}, {4, "fix 10"}, {9, "error kCLErrorDomain 2"}};
  EXPECT_EQ(seen, expected);
  // The error at 9 seconds does not clear the last known location, which is still the final fix of
  // the second step.
  EXPECT_EQ(manager->location()->horizontalAccuracy(), 10);
  EXPECT_EQ(CLLocationManager::authorizationStatus(), CLAuthorizationStatus::AuthorizedWhenInUse);
}

TEST_F(LocationTest, StopCancelsDueReportsAndStartReplaysTheScript) {
  services.setServicesEnabled(true);
  services.setAuthorizationStatus(CLAuthorizationStatus::AuthorizedWhenInUse);
  services.setUpdateSteps({{1, {at(50)}, std::nullopt}, {1, {at(20)}, std::nullopt}});
  auto delegate = std::make_shared<RecordingDelegate>();
  delegate->stopOnFix = true;
  auto manager = CLLocationManager::create();
  manager->setDelegate(delegate);
  manager->startUpdatingLocation();
  clock_.advance(5);
  // Starting again after a stop goes back to the first step. Each run stops itself at "fix 50", so
  // "fix 20" is not reached even though 5 seconds are more than the script needs.
  manager->startUpdatingLocation();
  clock_.advance(5);
  std::vector<std::string> seen;
  for (const auto& e : delegate->events) seen.push_back(e.what);
  EXPECT_EQ(seen, (std::vector<std::string>{"status 4", "fix 50", "fix 50"}));
  EXPECT_FALSE(manager->isUpdatingLocation());
}

TEST_F(LocationTest, RefusalAndDisabledServicesAnswerAsThePlatformDoes) {
  // The user refuses: the delegate hears "denied"; a start then fails.
  services.setServicesEnabled(true);
  services.setAuthorizationStatus(CLAuthorizationStatus::NotDetermined);
  services.setAuthorizationAnswer(CLAuthorizationStatus::Denied, 1);
  auto delegate = std::make_shared<RecordingDelegate>();
  auto manager = CLLocationManager::create();
  manager->setDelegate(delegate);
  manager->requestWhenInUseAuthorization();
  // The refusal is due after 1 second and has to be in place before the start below, which then
  // fails at once instead of waiting as it would while the status is undetermined.
  clock_.advance(1);
  manager->startUpdatingLocation();
  RunLoop::main().runPending();
  std::vector<std::string> seen;
  for (const auto& e : delegate->events) seen.push_back(e.what);
  EXPECT_EQ(seen, (std::vector<std::string>{"status 0", "status 2", "error kCLErrorDomain 1"}));

  // An unconfigured device: services disabled, status denied, a start fails, asking does nothing.
  services.reset();
  EXPECT_FALSE(CLLocationManager::locationServicesEnabled());
  EXPECT_EQ(CLLocationManager::authorizationStatus(), CLAuthorizationStatus::Denied);
}

TEST_F(LocationTest, ConfiguredPositionComesFromTheEnvironment) {
  // Two numbers are needed, and they must form a possible position: a latitude of 95 lies beyond
  // 90 degrees. Where the location is unusable or unset, services end up disabled.
  struct Case {
    const char* location;
    const char* place;
    bool enabled;
  } cases[] = {
      {"22.54,113.93", "深圳市,广东省,南山区", true},
      {"22.54,113.93", nullptr, true},
      {"22.54", nullptr, false},
      {"95,10", nullptr, false},
      {"a,b", nullptr, false},
      {nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location ? c.location : "(unset)");
    test::ScopedEnvironment location("QIMU_LOCATION", c.location);
    test::ScopedEnvironment place("QIMU_LOCATION_PLACE", c.place);
    services.configureFromEnvironment();
    EXPECT_EQ(services.servicesEnabled(), c.enabled);
    // A disabled row has no position to look at, so the checks on the first step are skipped.
    if (!c.enabled) continue;
    ASSERT_EQ(services.updateSteps().size(), 1u);
    // The configured position becomes a script of a single step.
    EXPECT_EQ(services.updateSteps()[0].locations[0]->coordinate(),
              (CLLocationCoordinate2D{22.54, 113.93}));
    // The place text is split at its commas into the placemark's fields, in the same order.
    // Without a place the geocoder is set to answer with a "no result" error.
    if (c.place) {
      ASSERT_EQ(services.geocoderAnswer().placemarks.size(), 1u);
      EXPECT_EQ(services.geocoderAnswer().placemarks[0],
                (CLPlacemark{"深圳市", "广东省", "南山区"}));
    } else {
      EXPECT_EQ(services.geocoderAnswer().error->code, kCLErrorGeocodeFoundNoResult);
    }
  }
}

TEST_F(LocationTest, GeocoderAnswersOnTheMainLoopAndACancelledRequestHearsSo) {
  services.setGeocoderAnswer({0.5, {CLPlacemark{"深圳市", "广东省", std::nullopt}}, std::nullopt});
  std::vector<std::string> answers;
  // Turns an answer into text. The error is tested first because an error answer has no
  // placemarks, and reading the first one would go out of range. The success branch also relies on
  // the locality being set.
  auto record = [&](const std::vector<CLPlacemark>& placemarks, const std::optional<Error>& error) {
    answers.push_back(error ? "error " + std::to_string(error->code)
                            : std::to_string(placemarks.size()) + " " + *placemarks[0].locality);
  };
  {
    auto geocoder = CLGeocoder::create();
    geocoder->reverseGeocodeLocation(at(10), record);
    // The request keeps the geocoder alive after its owner let go.
  }
  RunLoop::main().runPending();
  // Running the loop without moving the clock is not enough; the reply is due after 0.5 seconds.
  EXPECT_TRUE(answers.empty());
  clock_.advance(0.5);
  EXPECT_EQ(answers, std::vector<std::string>{"1 深圳市"});

  auto geocoder = CLGeocoder::create();
  geocoder->reverseGeocodeLocation(at(10), record);
  geocoder->reverseGeocodeLocation(at(10), record);  // replaces the first
  // The pending second request keeps the reply that was configured when it was made, so it still
  // yields the city. The new reply applies from the next request on.
  services.setGeocoderAnswer({0, {}, Error(kCLErrorDomain, kCLErrorNetwork)});
  clock_.advance(1);
  // The replaced request is not dropped silently: its callback gets error 10, the cancellation
  // code, ahead of the answer to its replacement.
  EXPECT_EQ(answers, (std::vector<std::string>{"1 深圳市", "error 10", "1 深圳市"}));
  geocoder->reverseGeocodeLocation(at(10), record);
  clock_.advance(1);
  EXPECT_EQ(answers.back(), "error 2");
  EXPECT_FALSE(geocoder->isGeocoding());
}

}  // namespace
}  // namespace qimu
