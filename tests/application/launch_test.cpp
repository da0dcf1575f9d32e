#include <gtest/gtest.h>

#include <thread>

#include "application/app_delegate.h"
#include "application/main_interface_file.h"
#include "application_test_support.h"
#include "common/drawing/uicolor_ex.h"
#include "engine/app/settings.h"
#include "engine/net/download_image.h"
#include "engine/net/kw_net_work_mode.h"
#include "kit/ag_message_view.h"
#include "kit/kw_bbs_tab_bar_controller.h"
#include "kit/kw_navigation_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/analytics_service.h"
#include "platform/services/share_sdk.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_window.h"

namespace qimu::testing {
namespace {

class LaunchTest : public ApplicationTest {};

// The calls the launch makes of the weather controller, the ad centre and the prompt centre,
// in order: the ads' keys first (no root controller exists yet), the weather panel after the
// window, the ads again with the root controller and their native ads after the rating
// prompt, the prompt centre last.
TEST_F(LaunchTest, TheLaunchCallsTheServicesInOrder) {
  registerServiceDoubles();
  auto settings = Settings::defaultSetting();
  settings->setHasWeather(true);
  settings->setUseGPSToLocalCity(true);
  auto delegate = launch();
  const CallLog keys = {
      "AdCenter.setMGLicense d3b07384d113edec49eaa6238ad5ff00",
      "AdCenter.setCellAdsID " + *delegate->nativeInmobiAdCellID(),
      "AdCenter.setWebAdsID " + *delegate->nativeInmobiAdWebID(),
      "AdCenter.setGdtAppId " + *delegate->nativeGDTAppID(),
      "AdCenter.setGdtCellAdsId " + *delegate->nativeGDTAdCellID(),
      "AdCenter.setGdtWebAdsId " + *delegate->nativeGDTAdWebID(),
  };
  CallLog expected = keys;
  expected.insert(expected.end(), {"CalWeather.InitWeatherData", "CalWeather.setIsOpenGPS YES",
                                   "CalWeather.willStart",
                                   // The first tab, the home tab's hot list, shows its ad rows.
                                   "AdCenter.loadNativeAds"});
  expected.insert(expected.end(), keys.begin(), keys.end());
  expected.insert(expected.end(),
                  {"AdCenter.setAppRootViewController KWNavigationController",
                   "AdCenter.setRootViewController KWNavigationController",
                   "AdCenter.initMoGoNativeAds", "AdCenter.load",
                   "AppPromptCenter.start KWNavigationController 884512936",
                   // Becoming active after the launch asks for the banner.
                   "AdCenter.startAdRequest"});
  EXPECT_EQ(take(), expected);
}

TEST_F(LaunchTest, TheWeatherLooksTheCityUpOnlyWhileThePanelIsOn) {
  registerServiceDoubles();
  auto settings = Settings::defaultSetting();
  settings->setHasWeather(false);
  settings->setUseGPSToLocalCity(true);
  launch();
  const CallLog calls = take();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "CalWeather.setIsOpenGPS NO"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "CalWeather.willStart"), calls.end())
      << "willStart runs whatever the panel's switch says";
}

// Without the weather, ads and prompt libraries (this test links the application library
// alone; the qimu program links them, see tests/app), each of their steps says so in one line
// and the launch goes on to the end.
TEST_F(LaunchTest, StepsOfAbsentServicesLogOneLineEachAndTheLaunchGoesOn) {
  LogCapture logs;
  auto delegate = launch();
  ASSERT_TRUE(delegate);
  EXPECT_TRUE(UIApplication::sharedApplication()->keyWindow());
  const auto lines = logs.lines();
  auto count = [&](const std::string& fragment) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(fragment) != std::string::npos;
    });
  };
  EXPECT_EQ(count("CalWeather is not registered: InitWeatherData skipped"), 1);
  EXPECT_EQ(count("AdCenter is not registered: initAdLoad skipped"), 1);
  EXPECT_EQ(count("AdCenter is not registered: initExtention skipped"), 1);
  EXPECT_EQ(count("AppPromptCenter is not registered: addUpdateMode skipped"), 1);
  EXPECT_EQ(count("AdCenter is not registered: startAd skipped"), 1);
  EXPECT_EQ(count("is not registered"), 5) << "one line per step, nothing more";
}

TEST_F(LaunchTest, TheMainInterfaceFileWiresTheWindowAndBothControllers) {
  auto delegate = launch();
  auto window = delegate->window();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->frame(), UIScreen::mainScreen()->bounds());
  EXPECT_EQ(UIApplication::sharedApplication()->keyWindow(), window);
  auto navigation = delegate->kwNavigationController();
  ASSERT_TRUE(navigation && delegate->tabBarController());
  EXPECT_EQ(window->rootViewController(), navigation);
  EXPECT_EQ(delegate->rootViewController(), navigation);
  ASSERT_EQ(navigation->viewControllers().size(), 1u);
  EXPECT_EQ(navigation->viewControllers().front(), delegate->tabBarController())
      << "the tab bar controller alone is the navigation controller's stack";
  EXPECT_EQ(window->backgroundColor(), Settings::defaultSetting()->backgroundColor2());
  EXPECT_EQ(delegate->productName(), "qimu");

  // The delegate is what the screens and the reader reach.
  EXPECT_EQ(ApplicationDelegate::shareAppDelegate(), delegate);
  EXPECT_EQ(AppDelegate::shareAppDelegate(), delegate);
  EXPECT_EQ(ApplicationDelegate::shareAppDelegate()->navigationController(), navigation);
  EXPECT_FALSE(delegate->bbsObject());

  // The reachability monitor and the picture queue report to it.
  EXPECT_EQ(KWNetWorkMode::defaultCenter()->nwDelegate(),
            std::dynamic_pointer_cast<KWNetWorkChangeDelegate>(delegate));
  EXPECT_TRUE(KWNetWorkMode::defaultCenter()->isRegisterNotify());
  EXPECT_EQ(DownloadImage::defaultCenter()->mDelegate(),
            std::dynamic_pointer_cast<DownloadImageDelegate>(delegate));
  // Sharing is registered with the four platforms.
  EXPECT_TRUE(ShareSDK::isRegistered());
  for (ShareType platform : {ShareType::SinaWeibo, ShareType::TencentWeibo, ShareType::QQSpace,
                             ShareType::WeChatSession}) {
    EXPECT_TRUE(ShareSDK::isConnected(platform)) << static_cast<int>(platform);
  }
}

TEST_F(LaunchTest, ShareAppDelegateIsNullBeforeALaunchAndForAForeignDelegate) {
  EXPECT_FALSE(ApplicationDelegate::shareAppDelegate());
  UIApplication::sharedApplication()->setDelegate(std::make_shared<UIApplicationDelegate>());
  EXPECT_FALSE(ApplicationDelegate::shareAppDelegate());
}

// A main interface file without a window (the file is the test's): the launch makes one of
// the main screen's size; without a navigation controller the prompt centre is started from
// the tab bar controller.
TEST_F(LaunchTest, AMissingWindowIsMadeAndThePromptsFallBackToTheTabBarController) {
  registerServiceDoubles();
  auto delegate = std::make_shared<AppDelegate>();
  delegate->setTabBarController(std::make_shared<KWBBSTabBarController>());
  UIApplication::sharedApplication()->setDelegate(delegate);
  ASSERT_TRUE(UIApplication::sharedApplication()->launch());
  ASSERT_TRUE(delegate->window());
  EXPECT_EQ(delegate->window()->frame(), UIScreen::mainScreen()->bounds());
  EXPECT_TRUE(delegate->window()->isKeyWindow());
  const CallLog calls = take();
  EXPECT_NE(std::find(calls.begin(), calls.end(),
                      "AppPromptCenter.start KWBBSTabBarController 884512936"),
            calls.end());
}

TEST_F(LaunchTest, AnalyticsStartsWithTheConsentAndSendsTheLaunchEvents) {
  auto hits = std::make_shared<RecordingAnalyticsBackend>();
  AnalyticsService::shared().setBackend(hits);
  auto delegate = launch();
  ASSERT_TRUE(delegate->tracker());
  EXPECT_EQ(delegate->tracker()->name(), "qimu");
  EXPECT_EQ(delegate->tracker()->trackingId(), "UA-51248703-2");
  EXPECT_TRUE(UserDefaults::standard().boolForKey(kAllowTrackingDefaultsKey))
      << "consent is registered as given";
  EXPECT_EQ(AnalyticsService::shared().dispatchInterval(), 120.0);
  EXPECT_TRUE(AnalyticsService::shared().trackUncaughtExceptions());
  const auto sent = hits->hits();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().fields.get("category").stringValue(), kLaunchCountCategory)
      << "becoming active sends the launch count";

  // A refused consent holds when the application becomes active again.
  UserDefaults::standard().setBool(false, kAllowTrackingDefaultsKey);
  UIApplication::sharedApplication()->enterBackground();
  UIApplication::sharedApplication()->enterForeground();
  EXPECT_TRUE(AnalyticsService::shared().optOut());

  // Screens and native-ad clicks; four nils send nothing.
  UserDefaults::standard().setBool(true, kAllowTrackingDefaultsKey);
  UIApplication::sharedApplication()->enterBackground();
  UIApplication::sharedApplication()->enterForeground();
  const size_t before = hits->hits().size();
  delegate->trackEventWithCategory(Value(), Value(), Value(), Value());
  EXPECT_EQ(hits->hits().size(), before);
  delegate->trackCategory("帖子");
  NotificationCenter::defaultCenter().post(kInmobiNativeAdsClickNotification);
  const auto after = hits->hits();
  ASSERT_EQ(after.size(), before + 2);
  EXPECT_EQ(after[before].fields.get("category").stringValue(), "帖子");
  EXPECT_EQ(after[before].fields.get("action").stringValue(), "UIShow");
  EXPECT_EQ(after[before].fields.get("label").stringValue(), "View");
  EXPECT_EQ(after[before + 1].fields.get("category").stringValue(), "inmobi_native_ads");
  EXPECT_EQ(after[before + 1].fields.get("action").stringValue(), "Click");
}

TEST_F(LaunchTest, TheMessageStripShowsNonEmptyTextsForTwoSeconds) {
  auto delegate = launch();
  EXPECT_FALSE(delegate->messageView()) << "made on first use";
  auto& center = NotificationCenter::defaultCenter();
  center.post(kAppStatusBarMessageNotification, Value(""));
  center.post(kAppStatusBarMessageNotification, Value(42));
  EXPECT_FALSE(delegate->messageView()) << "empty texts and non-texts are ignored";
  center.post(kAppStatusBarMessageNotification, Value("登录成功"));
  auto strip = delegate->messageView();
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->messageLabel()->text(), "登录成功");
  EXPECT_TRUE(strip->overlay());
  process.clock()->advance(2.5);
  EXPECT_FALSE(strip->overlay()) << "hidden after its two seconds and the fade";
  delegate->popAppMessageStatusBar(std::string("第二条"));
  EXPECT_EQ(delegate->messageView(), strip) << "the strip is made once";

  // A message posted on a login thread is shown on the main thread.
  process.clock()->advance(2.5);
  std::thread([] {
    NotificationCenter::defaultCenter().post(kAppStatusBarMessageNotification, Value("后台消息"));
  }).join();
  EXPECT_FALSE(strip->overlay());
  RunLoop::main().runPending();
  EXPECT_EQ(strip->messageLabel()->text(), "后台消息");
  EXPECT_TRUE(strip->overlay());
}

TEST_F(LaunchTest, TheWindowFollowsTheNightTheme) {
  auto delegate = launch();
  auto settings = Settings::defaultSetting();
  settings->setNight(true);
  EXPECT_EQ(delegate->window()->backgroundColor(), settings->backgroundColor2());
  EXPECT_EQ(settings->backgroundColor2(), kw_colorWithString("181818FF"));
}

TEST_F(LaunchTest, OrientationsAreAllOnATabletAndAllButUpsideDownOnAPhone) {
  auto delegate = launch();
  auto& application = *UIApplication::sharedApplication();
  EXPECT_EQ(application.supportedInterfaceOrientationsForWindow(nullptr), 26u);
  DeviceProfile tablet;
  tablet.idiom = UserInterfaceIdiom::Pad;
  UIDevice::setCurrent(tablet);
  EXPECT_EQ(application.supportedInterfaceOrientationsForWindow(nullptr), 30u);
}

// Each tab is the site's own screen class where the site has one, made with the tab's
// interface file; a tab whose screen is not built into the program is left out.
TEST_F(LaunchTest, TabsAreTheSitesScreensOfTheMainTabs) {
  auto delegate = launch();
  std::vector<std::string> tabs;
  for (const auto& screen : delegate->tabBarController()->viewControllers()) {
    EXPECT_EQ(screen->tabBarItem()->title(), screen->title());
    tabs.push_back(screen->title().value_or("") + " " + screen->className());
  }
  EXPECT_EQ(tabs, (std::vector<std::string>{"热帖 RootViewController",
                                            "版块 ListViewController_iPhone",
                                            "联盟 UnionAreaTopicViewController",
                                            "书签 FavorViewController_iPhone",
                                            "设置 SettingViewController_iPhone"}));
}

}  // namespace
}  // namespace qimu::testing
