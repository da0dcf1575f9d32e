/*
 * These tests check how the application delegate reacts when the application enters the
 * background, returns, terminates, or sees its network route change. The fixture registers
 * recording doubles for the services, launches, and empties the call log, so a test compares only
 * the calls its own steps cause. The comparisons are of whole lists, so an extra call or a changed
 * order fails as well as a missing one. Settings, stores and the log are shared state, which is
 * why tests set the weather switch themselves where it matters.
 */
#include <gtest/gtest.h>

#include "application/app_delegate.h"
#include "application_test_support.h"
#include "engine/app/settings.h"
#include "engine/net/download_image.h"
#include "engine/net/kw_net_work_mode.h"
#include "engine/store/favories.h"
#include "engine/store/history.h"
#include "kit/kw_status_bar.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/ui_application.h"
#include "site/model/kiv_bbs_item.h"

namespace qimu::testing {
namespace {

class LifeCycleTest : public ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    registerServiceDoubles();
    delegate = launch();
    // Drops the launch's own calls; left in the log, they would stand at the front of the first
    // list a test compares.
    take();
  }
  BBSItemPtr item(const std::string& url) {
    auto thread = std::make_shared<kivBBSItem>();
    thread->title = "帖子";
    thread->urlString = url;
    return thread;
  }
  std::shared_ptr<BBSDelegate> delegate;
};

TEST_F(LifeCycleTest, EnteringTheBackgroundEndsThePromptsAndWritesTheStores) {
  // A tip window has to exist first, or the null check below could pass without anything having
  // been released.
  auto tips = std::make_shared<KWStatusBar>();
  delegate->setStatusBarWindow(tips);
  Favories::defaultFavories()->addFavor(item("http://bbs.example.com/abcd/20000001.html"));
  History::defaultHistory()->addHistory(item("http://bbs.example.com/abcd/20000002.html"));
  UIApplication::sharedApplication()->enterBackground();
  EXPECT_EQ(take(), (CallLog{"AppPromptCenter.end", "CalWeather.willExit"}));
  EXPECT_FALSE(delegate->statusBarWindow()) << "the tip window is released";
  auto& defaults = UserDefaults::standard();
  EXPECT_TRUE(defaults.dataForKey("favoriesList"));
  EXPECT_TRUE(defaults.dataForKey("historyList"));
  EXPECT_TRUE(defaults.dataForKey("setting"));
}

TEST_F(LifeCycleTest, ReturningToTheForegroundRestartsTheWeatherAndTheSession) {
  auto& application = *UIApplication::sharedApplication();
  // The switch decides the two weather calls expected below; with it off, as in the next test,
  // both are absent.
  Settings::defaultSetting()->setHasWeather(true);
  application.enterBackground();
  // Entering the background logs calls of its own, which are discarded so that the list below
  // holds only the return.
  take();
  application.enterForeground();
  EXPECT_EQ(take(), (CallLog{"CalWeather.willStart", "CalWeather.updateAllCityWeather",
                             "AppPromptCenter.start KWNavigationController 884512936",
                             "AdCenter.startAdRequest"}));
}

TEST_F(LifeCycleTest, WithTheWeatherPanelOffTheForegroundLeavesTheWeatherAlone) {
  auto& application = *UIApplication::sharedApplication();
  Settings::defaultSetting()->setHasWeather(false);
  application.enterBackground();
  take();
  application.enterForeground();
  EXPECT_EQ(take(), (CallLog{"AppPromptCenter.start KWNavigationController 884512936",
                             "AdCenter.startAdRequest"}));
}

TEST_F(LifeCycleTest, TerminationWritesTheStoresAndReleasesTheServicesAdsLast) {
  History::defaultHistory()->addHistory(item("http://bbs.example.com/abcd/20000003.html"));
  UIApplication::sharedApplication()->terminate();
  // The first two calls are those of entering the background; the releases follow, and the exact
  // comparison keeps the ad centre last.
  EXPECT_EQ(take(), (CallLog{"AppPromptCenter.end", "CalWeather.willExit",
                             "CalWeather.ReleaseWeatherData", "AdCenter.releaseCenter"}));
  EXPECT_TRUE(UserDefaults::standard().dataForKey("historyList"));
  EXPECT_FALSE(KWNetWorkMode::defaultCenter()->nwDelegate());
  EXPECT_FALSE(KWNetWorkMode::defaultCenter()->isRegisterNotify());
  EXPECT_FALSE(DownloadImage::defaultCenter()) << "the picture queue is released";

  // The share observer is gone: a request after termination opens no sheet.
  NotificationCenter::defaultCenter().post(kShareSDKNotification, Value("文字"));
  EXPECT_FALSE(ShareSDK::currentSheet());

  // A later process reads what this one wrote.
  process.restart();
  // After the restart the one entry has to come from the stored data, not from the list this
  // process held in memory.
  ASSERT_EQ(History::defaultHistory()->list().size(), 1u);
  EXPECT_EQ(History::defaultHistory()->list().front()->urlString,
            "http://bbs.example.com/abcd/20000003.html");
}

// The reachability monitor's callback: either route revalidates the session and, while the
// weather panel is on, refreshes the weather; no route does nothing.
TEST_F(LifeCycleTest, ANetworkChangeRefreshesOnlyWhenARouteIsUp) {
  struct Case {
    bool wifi, wwan, weather;
    CallLog calls;
  };
  // The first row has the panel on but no route, the last a route but the panel off, so neither
  // condition alone is enough. Revalidating the session leaves nothing in this log.
  const Case cases[] = {
      {false, false, true, {}},
      {true, false, true, {"CalWeather.updateAllCityWeather"}},
      {false, true, true, {"CalWeather.updateAllCityWeather"}},
      {true, false, false, {}},
  };
  for (const Case& c : cases) {
    Settings::defaultSetting()->setHasWeather(c.weather);
    delegate->netWorkChangedVialidWifi(c.wifi, c.wwan);
    // Taking the calls also empties the log for the next row. The flags print as digits: 101 means
    // Wi-Fi up, WWAN down, weather on.
    EXPECT_EQ(take(), c.calls) << c.wifi << c.wwan << c.weather;
  }
}

TEST_F(LifeCycleTest, TheNetworkIsThereWhenAnyProbeAnswers) {
  EXPECT_TRUE(delegate->isHaveNetWork());
  network->setStatus(NetworkStatus::NotReachable);
  EXPECT_FALSE(delegate->isHaveNetWork());
  network->setStatus(NetworkStatus::ReachableViaWWAN);
  EXPECT_TRUE(delegate->isHaveNetWork());
}

}  // namespace
}  // namespace qimu::testing
