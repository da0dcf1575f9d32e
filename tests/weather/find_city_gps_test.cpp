// The location lookup over the scripted location services of the platform.
#include "weather/find_city_gps.h"

#include <gtest/gtest.h>

#include "platform/foundation/app_home.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/location_services.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_device.h"

namespace qimu {
namespace {

// Drives FindCityGPS through scripted permission answers, fixes and geocoder replies under a
// manually advanced clock, and compares the callbacks it makes with expected lines of text. The
// recording delegate turns callbacks into strings, in the order they arrive, and answers the
// finder's two questions from plain flags. Tests script the services before calling start(),
// because that helper already moves time on by 0.2 s, and then advance the clock past the scripted
// delays.
class RecordingFinderDelegate : public FindCityGPSDelegate {
 public:
  bool answersDidFailWithError() const override { return answersFailure; }
  void locationFinderDidFailWithError(FindCityGPS&, const std::optional<Error>& error) override {
    // A failure may arrive with no error at all; an unusable fix is reported that way and reads
    // "fail none".
    events.push_back(error ? "fail " + error->domain + " " + std::to_string(error->code)
                           : std::string("fail none"));
  }
  void locationFinderDidUpdateToLocation(FindCityGPS&, const CLLocation& location) override {
    // The fixture's fixes share one coordinate, so the accuracy, cut to a whole number, is what
    // tells them apart.
    events.push_back("fix " + std::to_string(static_cast<int>(location.horizontalAccuracy())));
  }
  bool locationFinderCanReverseGeocoder(FindCityGPS&, CLLocationCoordinate2D) override {
    // Recorded before the answer is given, so the question shows up in the list even when the
    // geocode is refused.
    events.push_back("may geocode?");
    return geocode;
  }
  void locationFinderDidReverseGeocoder(FindCityGPS&, const std::vector<std::string>& found) override {
    // An empty answer leaves the bare word "names", which keeps it distinct from a callback that
    // never came.
    std::string line = "names";
    for (const auto& name : found) line += " " + name;
    events.push_back(line);
  }

  // When false, the finder shows an alert for a failure instead of calling the delegate.
  bool answersFailure = true;
  bool geocode = true;
  std::vector<std::string> events;
};

class FindCityGPSTest : public testing::Test {
 protected:
  // A negative accuracy is how Core Location marks a fix whose position is not valid.
  static CLLocationPtr at(double accuracy) { return CLLocation::create({22.54, 113.93}, accuracy); }
  void shenzhenAnswers() {
    services.setGeocoderAnswer({0.5, {CLPlacemark{"深圳市", "广东省", "南山区"}}, std::nullopt});
  }
  // The finder sets itself up 0.15 s after creation, so it has no location manager at 0.1 s and
  // has one at 0.2 s. Callers get a finder that is already 0.2 s old and must hold the pointer to
  // keep it alive.
  std::shared_ptr<FindCityGPS> start() {
    auto finder = FindCityGPS::initWithDelegate(delegate);
    clock_.advance(0.1);
    EXPECT_FALSE(finder->mLocaltion()) << "set up 0.15 s after creation";
    clock_.advance(0.1);
    EXPECT_TRUE(finder->mLocaltion());
    return finder;
  }

  ScopedTestHome home_;
  ScopedManualClock clock_{1399341600.0};
  LocationServices& services = LocationServices::shared();
  std::shared_ptr<RecordingFinderDelegate> delegate = std::make_shared<RecordingFinderDelegate>();
};

TEST_F(FindCityGPSTest, PermissionGivenLaterStartsTheUpdatesAndTheFirstFixIsGeocoded) {
  services.setServicesEnabled(true);
  services.setAuthorizationStatus(CLAuthorizationStatus::NotDetermined);
  services.setAuthorizationAnswer(CLAuthorizationStatus::AuthorizedWhenInUse, 1);
  // Three fixes are scripted, two of them in one step. Only the one of accuracy 65 may be
  // reported, so neither its neighbour nor the later step sets off a second geocode.
  services.setUpdateSteps({{0.5, {at(65), at(10)}, std::nullopt}, {0.5, {at(5)}, std::nullopt}});
  shenzhenAnswers();
  auto finder = start();
  EXPECT_FALSE(finder->isStartUpdating());
  clock_.advance(5);
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"fail KWLocationDomain 2", "fix 65", "may geocode?",
                                      "names 深圳市 广东省 南山区"}))
      << "the undetermined status is heard first; then one fix only";
  EXPECT_FALSE(finder->isStartUpdating());
  EXPECT_FALSE(finder->mLocaltion()->isUpdatingLocation());
  EXPECT_DOUBLE_EQ(finder->coordinate().latitude, 22.54);
}

TEST_F(FindCityGPSTest, ARefusalReportsNotAuthorised) {
  services.setServicesEnabled(true);
  services.setAuthorizationStatus(CLAuthorizationStatus::NotDetermined);
  services.setAuthorizationAnswer(CLAuthorizationStatus::Denied, 1);
  auto finder = start();
  clock_.advance(5);
  ASSERT_FALSE(delegate->events.empty());
  // Only the last event is compared, which leaves open how many failures come before the refusal.
  EXPECT_EQ(delegate->events.back(), "fail KWLocationDomain 2");
  EXPECT_FALSE(finder->isStartUpdating());
}

TEST_F(FindCityGPSTest, AnAuthorisedDeviceStartsAtOnceAndAnUnusableFixEndsTheLookup) {
  services.setServicesEnabled(true);
  services.setAuthorizationStatus(CLAuthorizationStatus::AuthorizedWhenInUse);
  // The fix of accuracy -1 stops the updates, so the good fix in the second step must not be
  // heard.
  services.setUpdateSteps({{0.5, {at(-1)}, std::nullopt}, {0.5, {at(10)}, std::nullopt}});
  shenzhenAnswers();
  auto finder = start();
  EXPECT_TRUE(finder->isStartUpdating());
  clock_.advance(5);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"fail none"}));
  EXPECT_FALSE(finder->geoCoder());
}

TEST_F(FindCityGPSTest, NoGeocoderWithoutTheDelegatesConsent) {
  services.setServicesEnabled(true);
  services.setAuthorizationStatus(CLAuthorizationStatus::AuthorizedWhenInUse);
  services.setUpdateSteps({{0.5, {at(10)}, std::nullopt}});
  shenzhenAnswers();
  delegate->geocode = false;
  auto finder = start();
  clock_.advance(5);
  // The fix is reported and the question asked as usual; the refusal only stops the geocoder from
  // being created.
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"fix 10", "may geocode?"}));
  EXPECT_FALSE(finder->geoCoder());
}

// A finder let go while its geocode is pending (the weather's lookup cancelled, the application
// ending) goes at once and hears nothing more: the geocode's answer does not keep it alive.
TEST_F(FindCityGPSTest, AFinderLetGoWhileItsGeocodeIsPendingGoesAndHearsNoAnswer) {
  services.setServicesEnabled(true);
  services.setAuthorizationStatus(CLAuthorizationStatus::AuthorizedWhenInUse);
  services.setUpdateSteps({{0.5, {at(10)}, std::nullopt}});
  shenzhenAnswers();
  auto finder = start();
  // The finder is now 0.9 s old. Set-up at 0.15 s and the step's 0.5 s put the fix at 0.65 s, and
  // the geocoder's 0.5 s puts its answer at 1.15 s, so the geocode is still pending here.
  clock_.advance(0.7);
  ASSERT_EQ(delegate->events, (std::vector<std::string>{"fix 10", "may geocode?"}));
  ASSERT_TRUE(finder->geoCoder());
  std::weak_ptr<FindCityGPS> gone = finder;
  finder.reset();
  EXPECT_TRUE(gone.expired()) << "the pending geocode kept the finder alive";
  // Goes past the moment the answer was due, to show that it reaches nobody.
  clock_.advance(5);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"fix 10", "may geocode?"}));
}

TEST_F(FindCityGPSTest, GeocoderAnswersWithoutNames) {
  services.setServicesEnabled(true);
  services.setAuthorizationStatus(CLAuthorizationStatus::AuthorizedWhenInUse);
  services.setUpdateSteps({{0.5, {at(10)}, std::nullopt}});
  struct Case {
    GeocoderAnswer answer;
    const char* last;
  };
  // An error counts as a failure only when no name was found; no names and no error still give the
  // names callback, with an empty list.
  const Case cases[] = {
      {{0.5, {}, Error(kCLErrorDomain, kCLErrorNetwork)}, "fail kCLErrorDomain 2"},
      {{0.5, {}, std::nullopt}, "names"},
      // A name found counts even with an error.
      {{0.5, {CLPlacemark{std::nullopt, "北京", std::nullopt}}, Error(kCLErrorDomain, 8)},
       "names 北京"},
  };
  for (const Case& c : cases) {
    // The delegate is shared by the cases while each gets a new finder, so events of the previous
    // case have to go first.
    delegate->events.clear();
    services.setGeocoderAnswer(c.answer);
    auto finder = start();
    clock_.advance(5);
    ASSERT_FALSE(delegate->events.empty());
    EXPECT_EQ(delegate->events.back(), c.last);
  }
}

TEST_F(FindCityGPSTest, WithoutTheFailureMethodTheUserSeesTheAlert) {
  services.setServicesEnabled(true);
  services.setAuthorizationStatus(CLAuthorizationStatus::AuthorizedWhenInUse);
  services.setUpdateSteps({{0.5, {at(10)}, std::nullopt}});
  // The error's description is expected as the alert's message.
  services.setGeocoderAnswer({0.5, {}, Error::withDescription(kCLErrorDomain, 2, "没有网络")});
  delegate->answersFailure = false;
  auto finder = start();
  clock_.advance(5);
  RunLoop::main().runPending();
  const auto alerts = UIAlertView::shownAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "获取详细信息失败");
  EXPECT_EQ(alerts[0].message, "没有网络");
  EXPECT_EQ(alerts[0].buttonTitles, (std::vector<std::string>{"确认"}));
}

TEST_F(FindCityGPSTest, ServicesOffStartNothing) {
  services.setServicesEnabled(false);
  services.setAuthorizationStatus(CLAuthorizationStatus::Denied);
  EXPECT_FALSE(FindCityGPS::GPSEnable());
  auto finder = start();
  clock_.advance(5);
  EXPECT_FALSE(finder->isStartUpdating());
  services.setServicesEnabled(true);
  // The status is still Denied here, so GPSEnable follows the services switch and not the
  // permission.
  EXPECT_TRUE(FindCityGPS::GPSEnable());
}

TEST_F(FindCityGPSTest, BeforeSystem8OnlyTheAuthorisationCallbackStarts) {
  DeviceProfile profile;
  profile.systemVersion = "7.1";
  // Has to be in place before the finder is created, and outlives it because locals are destroyed
  // in reverse order.
  ScopedDeviceProfile system(profile);
  services.setServicesEnabled(true);
  services.setAuthorizationStatus(CLAuthorizationStatus::AuthorizedAlways);
  services.setUpdateSteps({{0.5, {at(10)}, std::nullopt}});
  delegate->geocode = false;
  auto finder = start();
  // Permission is already given, yet set-up alone starts nothing on 7.1; the fix below arrives
  // only through the later authorisation callback.
  EXPECT_FALSE(finder->isStartUpdating());
  clock_.advance(5);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"fix 10", "may geocode?"}));
}

}  // namespace
}  // namespace qimu
