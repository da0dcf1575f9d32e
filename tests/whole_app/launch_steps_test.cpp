// The launch as qimu runs it, with the application's own weather panel, ad centre and prompt
// centre (no doubles) against the sample site: each step leaves its mark, and none is skipped.
#include <gtest/gtest.h>

#include <set>

#include "ads/ad_center.h"
#include "application/application_launcher.h"
#include "application/bbs_delegate.h"
#include "engine/app/settings.h"
#include "engine/net/download_image.h"
#include "engine/net/kw_net_work_mode.h"
#include "kit/ag_message_view.h"
#include "kit/kw_bbs_tab_bar_controller.h"
#include "kit/kw_navigation_controller.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/reachability.h"
#include "platform/net/requests_under_way.h"
#include "platform/services/location_services.h"
#include "platform/services/share_sdk.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_window.h"
#include "sample-site/forum_routes.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/sample_site_fixture.h"
#include "sample-site/weather_endpoints.h"
#include "support/test_context.h"
#include "support/wait_on_main_loop.h"
#include "weather/cal_weather.h"
#include "weather/u_city_info.h"
#include "weather/user_city_manager.h"

namespace qimu::testing {
namespace {

class LaunchStepsTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    sample::installForumRoutes(site);
    sample::installMemberEndpoints(site);
    sample::installWeatherEndpoints(site);
    SampleSiteTest::SetUp();
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
  }
  void TearDown() override {
    if (launched) ApplicationLauncher::terminate();
    RunLoop::main().runPending();
    context.reset();
    SampleSiteTest::TearDown();
  }

  std::set<std::string> requestedHosts() const {
    std::set<std::string> hosts;
    for (const auto& request : site.requests()) hosts.insert(request.host);
    return hosts;
  }

  std::unique_ptr<TestContext> context;
  bool launched = false;
};

TEST_F(LaunchStepsTest, EveryStepOfTheLaunchRunsWithTheApplicationsOwnServices) {
  LogCapture log;
  auto settings = Settings::defaultSetting();
  settings->setHasWeather(true);
  settings->setUseGPSToLocalCity(true);
  const size_t requestsBefore = site.requests().size();

  auto delegate = ApplicationLauncher::launch();
  ASSERT_TRUE(delegate);
  launched = true;

  // No step went without its service.
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("is not registered"), std::string::npos) << line;
    EXPECT_EQ(line.find("skipped"), std::string::npos) << line;
  }

  // The window shows the navigation controller, which holds the tabs alone.
  auto window = delegate->window();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isKeyWindow());
  auto navigation = delegate->kwNavigationController();
  ASSERT_TRUE(navigation);
  EXPECT_EQ(window->rootViewController(), navigation);
  ASSERT_EQ(navigation->viewControllers().size(), 1u);
  EXPECT_EQ(navigation->viewControllers()[0], delegate->tabBarController());
  EXPECT_FALSE(delegate->tabBarController()->viewControllers().empty());

  // The ad centre has the application's keys and its root controller.
  auto ads = AdCenter::defaultCenter();
  ASSERT_TRUE(ads);
  EXPECT_EQ(ads->MGLicenseKey(), delegate->adCenterID());
  EXPECT_EQ(ads->adRootViewController(), navigation);
  EXPECT_EQ(ads->adAppRootViewController(), navigation);

  // The weather panel was started with the settings' location switch.
  auto weather = CalWeather::sharedCalWeather();
  ASSERT_TRUE(weather);
  EXPECT_TRUE(weather->isOpenGPS());

  // The delegate hears the network and the picture downloads.
  EXPECT_EQ(std::dynamic_pointer_cast<BBSDelegate>(KWNetWorkMode::defaultCenter()->nwDelegate()),
            delegate);
  EXPECT_EQ(std::dynamic_pointer_cast<BBSDelegate>(DownloadImage::defaultCenter()->mDelegate()),
            delegate);

  // The sharing service is registered and the analytics tracker made.
  EXPECT_TRUE(ShareSDK::isRegistered());
  EXPECT_TRUE(delegate->tracker());

  // A message posted by any part reaches the strip.
  NotificationCenter::defaultCenter().post(kAppStatusBarMessageNotification, Value("已收藏"));
  ASSERT_TRUE(delegate->messageView());
  ASSERT_TRUE(delegate->messageView()->messageLabel());
  EXPECT_EQ(delegate->messageView()->messageLabel()->text(), "已收藏");

  // The window follows the night theme.
  settings->setNight(!settings->night());
  ASSERT_TRUE(window->backgroundColor());
  EXPECT_EQ(*window->backgroundColor(), settings->backgroundColor2());

  // The prompt centre asks the store for the running version, the review switch its
  // configuration.
  const std::set<std::string> wanted = {"store.example.com", "conf.example.com"};
  RunLoop::main().runUntil(
      [&] {
        const auto hosts = requestedHosts();
        for (const auto& host : wanted) {
          if (!hosts.contains(host)) return false;
        }
        return true;
      },
      20.0);
  const auto hosts = requestedHosts();
  for (const auto& host : wanted) {
    EXPECT_TRUE(hosts.contains(host)) << host << " was not asked; asked: " << [&] {
      std::string all;
      for (const auto& h : hosts) all += h + " ";
      return all;
    }();
  }
  EXPECT_GT(site.requests().size(), requestsBefore);
}

// A launch in a fresh home sets many values, most with a synchronize of their own, and the work
// it starts sets more as its answers come (the weather's date and unit, the prompt list's
// date): the store is written once, when the start has settled, and what it wrote is what a
// new process finds. A stop writes it once more, and a stop that changes nothing not at all.
TEST_F(LaunchStepsTest, TheStartAndTheStopWriteTheUserDefaultsOnceEach) {
  // As qimu places the device on the sample site: the weather of its city comes at the start.
  const sample::SampleCity& city = sample::kSampleCity;
  LocationServices::shared().placeDeviceAt(
      city.latitude, city.longitude,
      CLPlacemark{city.locality, city.administrativeArea, city.subLocality});
  UserDefaults& defaults = UserDefaults::standard();
  const uint64_t before = defaults.writeCount();
  auto delegate = ApplicationLauncher::launch();
  ASSERT_TRUE(delegate);
  launched = true;
  // The values the start's answers set.
  const char* const settled[] = {"APP_STARTUP", "tempunit_is_c", "LastDownloadDataDateString",
                                 "push_apps_lastUpdateDate"};
  auto written = [&]() -> std::optional<Dictionary> {
    std::optional<Value> file = propertyListFromFile(defaults.filePath());
    if (!file || !file->isDictionary()) return std::nullopt;
    return *file->dictionary();
  };
  ASSERT_TRUE(waitOnMainLoop([&] {
    std::optional<Dictionary> file = written();
    if (!file) return false;
    for (const char* key : settled) {
      if (file->get(key).isAbsent()) return false;
    }
    return true;
  })) << "the start's values are not all written (" << defaults.writeCount() - before
       << " writes): " << [&] {
         std::string keys;
         if (std::optional<Dictionary> file = written()) {
           for (const auto& [key, value] : *file) keys += key + " ";
         }
         return keys;
       }();
  EXPECT_EQ(defaults.writeCount(), before + 1);
  EXPECT_EQ(written()->get("APP_STARTUP").longLongValue(), 1);
  // Nothing more once every request of the start has ended.
  ASSERT_TRUE(waitOnMainLoop([] { return requestsUnderWay() == 0; }));
  RunLoop::main().runPending();
  EXPECT_EQ(defaults.writeCount(), before + 1);

  ApplicationLauncher::terminate();
  launched = false;
  EXPECT_EQ(defaults.writeCount(), before + 2);
  // The stores' state again, with nothing changed since.
  delegate->applicationDidEnterBackground(*UIApplication::sharedApplication());
  EXPECT_EQ(defaults.writeCount(), before + 2);
}

// A stop before the start has settled writes the start's values with its own, once.
TEST_F(LaunchStepsTest, AStopBeforeTheStartSettledWritesOnce) {
  UserDefaults& defaults = UserDefaults::standard();
  const uint64_t before = defaults.writeCount();
  ASSERT_TRUE(ApplicationLauncher::launch());
  EXPECT_EQ(defaults.writeCount(), before);
  ApplicationLauncher::terminate();
  EXPECT_EQ(defaults.writeCount(), before + 1);
  std::optional<Value> file = propertyListFromFile(defaults.filePath());
  ASSERT_TRUE(file && file->isDictionary());
  EXPECT_EQ(file->dictionary()->get("APP_STARTUP").longLongValue(), 1);
}

// A city stored by an earlier run has its weather asked at launch, once: the network monitor's
// first report of the network starts the refresh (no location is configured, so nothing else
// asks for it).
TEST_F(LaunchStepsTest, AStoredCitysWeatherIsAskedAtLaunchOnce) {
  {
    auto store = UserCityManager::defaultCenter();
    ASSERT_TRUE(store->initUserCitysDb());
    auto city = std::make_shared<UCityInfo>();
    city->mCityID = "101010100";
    city->mCityName = "北京";
    city->mCityPinYin = "beijing";
    city->mZipID = "010";
    ASSERT_EQ(store->AddCityFromUserCity(city), UserCityManager::kAddStored);
    store->closeUserCitysDb();
  }
  Settings::defaultSetting()->setHasWeather(true);
  Settings::defaultSetting()->saveSetting();
  context->restart();
  Reachability::setSource(
      std::make_shared<ScriptedReachabilitySource>(NetworkStatus::ReachableViaWiFi));
  site.clearRequests();

  bool finished = false;
  ObserverToken token = NotificationCenter::defaultCenter().addObserver(
      kAllWOptionFinishNotification, nullptr, [&](const Notification&) { finished = true; });
  ASSERT_TRUE(ApplicationLauncher::launch());
  launched = true;
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return finished; }, 20.0))
      << "no weather was asked for the stored city";
  RunLoop::main().runPending();
  NotificationCenter::defaultCenter().removeObserver(token);

  int forecasts = 0, conditions = 0;
  for (const auto& request : site.requests()) {
    if (request.path == "/html/weather/101010100.shtml") ++forecasts;
    if (request.path == "/sk_2d/101010100.html") ++conditions;
  }
  EXPECT_EQ(forecasts, 1);
  EXPECT_EQ(conditions, 1);
}

}  // namespace
}  // namespace qimu::testing
