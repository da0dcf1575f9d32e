// The settings tab: every row shows its setting's value, each answer of a row's sheet or a
// change of a switch or slider writes the settings (saved or not as the row says), the weather
// row talks to the weather controller and its city search, the picture cache is cleared only
// when confirmed, and the other rows open their screens.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/cal_weather_services.h"
#include "engine/app/settings.h"
#include "engine/login/bbs_user.h"
#include "kit/base_modal_view_controller.h"
#include "kit/settings_cells.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/image_downloader.h"
#include "support/test_context.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_alert_view.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_switch.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/view_controller_by_name.h"
#include "screens/account/add_user_view_controller.h"
#include "screens/account/custom_com_words_view_controller.h"
#include "screens/account/kw_black_list_view_controller.h"
#include "screens/settings/help_view_controller.h"
#include "screens/settings/settings_cache_size.h"
#include "screens/settings/setting_view_controller.h"
#include "support/settle_main_loop.h"

namespace qimu {
namespace {

using Texts = std::vector<std::string>;

// The weather controller as the settings see it: one city, and a scripted answer to a change.
class SettingsWeatherDouble : public Object, public CalWeatherServices {
 public:
  std::string className() const override { return "CalWeather"; }
  void InitWeatherData() override {}
  void setIsOpenGPS(bool) override {}
  void willStart() override {}
  void updateAllCityWeather() override {}
  void willExit() override {}
  void ReleaseWeatherData() override {}
  std::optional<std::string> defaultCityName() const override { return city; }
  // Records every row it is given, refused ones too. With the answer 1 the city stays as it was,
  // which the settings take as a city that could not be stored; with 0 the city becomes the row's
  // "city_name".
  int changeCurrentCityToItem(const Value& row) override {
    rows.push_back(row);
    if (answer != 1) city = row["city_name"].stringValue();
    return answer;
  }
  std::optional<std::string> city;
  int answer = 0;
  std::vector<Value> rows;
};

// The city search screen as the weather library registers it.
class CitySearchDouble : public BaseModalViewController, public CitySearchScreen {
 public:
  std::string className() const override { return "AddSearchViewController"; }
  // Held weakly, so the search does not keep the settings screen alive.
  void setCitySearchDelegate(std::weak_ptr<CitySearchDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  // Plays the user's part: a row is a chosen city, nullopt is a cancelled search. Once the
  // delegate is gone, nothing happens.
  void choose(std::optional<Dictionary> row) {
    if (auto delegate = delegate_.lock()) delegate->SearchViewControllerSelected(row);
  }

 private:
  std::weak_ptr<CitySearchDelegate> delegate_;
};

// Runs the settings screen in a navigation controller and window, and finds rows by tag so that
// tests do not depend on their positions. Answers to sheets and alerts are lined up in `alerts`
// before the tap that needs them. Notifications for the weather panel and the status bar are
// gathered in weatherPosts and messages. restart() separates what was saved from what was merely
// set.
class SettingsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    alerts = std::make_shared<ScriptedAlertResponder>();
    scopedAlerts = std::make_unique<ScopedAlertResponder>(alerts);
    observeNotifications();
  }
  // Observers go first, so closing the screen records nothing more. The alert responder goes last,
  // so a question asked while closing still meets the script.
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(this);
    close();
    scopedAlerts.reset();
  }
  // Apart from SetUp() because restart() has to register again. `this` is the key under which both
  // observers are removed.
  void observeNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, SettingViewController::kSetWeatherAttributeNotification, nullptr,
                       [this](const Notification& n) { weatherPosts.push_back(n.object.intValue()); });
    center.addObserver(this, APP_STATUES_BAR_MESSAGENOTIFICATION, nullptr,
                       [this](const Notification& n) { messages.push_back(n.object.stringValue()); });
  }
  // Takes the screen out of the window before the pointers are dropped, then runs what is left on
  // the main loop. With nothing open it does no harm, so restart() followed by TearDown() may
  // close twice.
  void close() {
    if (window) window->setRootViewController(nullptr);
    window.reset();
    navigation.reset();
    screen.reset();
    RunLoop::main().runPending();
  }
  // Starts the app afresh on the same stored data, so a setting that was changed but not saved is
  // lost. The observers are removed before and added after, which leaves each registered exactly
  // once.
  void restart() {
    NotificationCenter::defaultCenter().removeObserver(this);
    close();
    context->restart();
    observeNotifications();
  }
  void settle(double seconds = 1) { settleMainLoop(*context->clock(), seconds); }
  void open() {
    screen = std::dynamic_pointer_cast<SettingViewController>(
        viewControllerNamed("SettingViewController", "BBSPullRefreshTableViewController"));
    ASSERT_TRUE(screen);
    navigation = std::make_shared<UINavigationController>(screen);
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    settle();
  }
  // The registration hands out this one object each time, so a test can script the very controller
  // the settings talk to. The captured copy of the pointer keeps it alive.
  void registerWeather() {
    weather = std::make_shared<SettingsWeatherDouble>();
    auto shared = weather;
    ClassRegistry::shared().registerClass("CalWeather", "", [shared] { return ObjectPtr(shared); });
  }
  NSIndexPath pathOfTag(long tag) {
    const auto& sections = screen->items();
    for (size_t s = 0; s < sections.size(); ++s) {
      for (size_t r = 0; r < sections[s].size(); ++r) {
        if (sections[s][r]["tag"].intValue() == tag) {
          return NSIndexPath::indexPathForRow(static_cast<long>(r), static_cast<long>(s));
        }
      }
    }
    // Records the failure but does not stop the test, which goes on with the first row. Later
    // failures may then only follow from this one.
    ADD_FAILURE() << "no row " << tag;
    return NSIndexPath::indexPathForRow(0, 0);
  }
  // The settings screen or the navigation controller around it may be the one presenting, so both
  // are asked. Null means that nothing is presented.
  UIViewControllerPtr presented() {
    if (UIViewControllerPtr shown = screen->presentedViewController()) return shown;
    return navigation->presentedViewController();
  }
  UITableViewCellPtr cellOfTag(long tag) {
    return screen->tableView()->cellForRowAtIndexPath(pathOfTag(tag));
  }
  // The value label of a button row as drawn.
  std::string shownValue(long tag) {
    auto cell = std::dynamic_pointer_cast<ButtonCell>(cellOfTag(tag));
    // The marker keeps a missing label apart from an empty one: the cache row has a label and
    // shows "".
    if (!cell || !cell->valueLabel()) return "<no value label>";
    return cell->valueLabel()->text().value_or("");
  }
  void tapRow(long tag) {
    screen->tableView()->selectRowByUser(pathOfTag(tag));
    settle();
  }
  // Taps the row and answers its sheet with the button titled `answer`.
  void choose(long tag, const std::string& answer) {
    // The answer has to be waiting before the tap, because the sheet is answered while tapRow()
    // runs. A step still pending afterwards means that no sheet took it.
    alerts->tapTitled(answer);
    tapRow(tag);
    EXPECT_EQ(alerts->pendingSteps(), 0u) << "the sheet of " << tag << " was not answered";
  }

  // Declared first, so it is destroyed last, after the screens and the responder.
  std::unique_ptr<TestContext> context = std::make_unique<TestContext>();
  std::shared_ptr<ScriptedAlertResponder> alerts;
  std::unique_ptr<ScopedAlertResponder> scopedAlerts;
  std::shared_ptr<SettingViewController> screen;
  std::shared_ptr<UINavigationController> navigation;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<SettingsWeatherDouble> weather;
  std::vector<int> weatherPosts;
  Texts messages;
};

TEST_F(SettingsScreenTest, RowsAreInTheirSectionsAndShowTheirSettings) {
  auto settings = Settings::defaultSetting();
  settings->setNight(false);
  settings->setThreadBKOption(2);
  settings->setFontType(1);
  // The history setting is a choice and not a count: 0 is 100条, 1 is 200条 and 2 is 500条.
  settings->setHistoryEntry(2);
  settings->setWebSliderLeft(0);
  settings->setBrightness(128);
  settings->setHasWeather(false);
  UIScreen::mainScreen()->setBrightness(0.25);
  open();
  std::vector<Texts> titles;
  for (const auto& section : screen->items()) {
    Texts rows;
    // The items themselves spell this key "lable".
    for (const Dictionary& row : section) rows.push_back(row["lable"].stringValue());
    titles.push_back(rows);
  }
  EXPECT_EQ(titles, (std::vector<Texts>{{"用户中心"},
                                        {"开启黑名单", "黑名单"},
                                        {"界面风格", "自动下载图片", "字体大小", "历史记录", "快速滑杆"},
                                        {"屏幕亮度", "文字亮度"},
                                        {"城市天气", "常用语设置", "使用帮助"},
                                        {"清除缓存"}}));
  EXPECT_EQ(navigation->topViewController()->title(), std::optional<std::string>("设置"));
  EXPECT_EQ(shownValue(SettingViewController::kUserCenterTag), "尚未登录 >");
  EXPECT_EQ(shownValue(SettingViewController::kBlackListTag), ">");
  EXPECT_EQ(shownValue(SettingViewController::kThemeTag), "仿古极客");
  EXPECT_EQ(shownValue(SettingViewController::kFontSizeTag), "中号");
  EXPECT_EQ(shownValue(SettingViewController::kHistorySizeTag), "500条");
  EXPECT_EQ(shownValue(SettingViewController::kWebSliderTag), "左边");
  EXPECT_EQ(shownValue(SettingViewController::kWeatherCityTag), "不使用天气");
  EXPECT_EQ(shownValue(SettingViewController::kHelpTag), "版本 1.0 >");
  EXPECT_EQ(shownValue(SettingViewController::kClearCacheTag), "");
  EXPECT_EQ(screen->screenBrighness(), "0.25");
  // 128 of 255 is about 0.502 and is shown as "0.50". The slider below stands at exactly 0.5, the
  // value rounded to two places.
  EXPECT_EQ(screen->screenConstract(), "0.50");
  auto slider = std::dynamic_pointer_cast<SliderCell>(cellOfTag(SettingViewController::kTextBrightnessTag));
  ASSERT_TRUE(slider && slider->valueSlider());
  EXPECT_DOUBLE_EQ(slider->valueSlider()->value(), 0.5);

  // Values out of their range, and the other themes.
  struct Case {
    bool night;
    int64_t theme;
    int32_t font;
    int32_t history;
    int64_t sliderSide;
    Texts shown;
  };
  // Night hides the day theme: the first case stores theme 2 but shows 夜行小虾. An unknown theme such
  // as 7 falls back to the name of theme 0, while a font, history or slider value outside 0 to 2
  // gives "ERROR".
  const std::vector<Case> cases = {
      {true, 2, 0, 0, 1, {"夜行小虾", "小号", "100条", "右边"}},
      {false, 0, 2, 1, 2, {"凡人百姓", "大号", "200条", "系统"}},
      {false, 1, 3, 3, 3, {"青竹居士", "ERROR", "ERROR", "ERROR"}},
      {false, 3, -1, -1, -1, {"红粉佳人", "ERROR", "ERROR", "ERROR"}},
      {false, 7, 0, 0, 0, {"凡人百姓", "小号", "100条", "左边"}},
  };
  for (const Case& c : cases) {
    settings->setNight(c.night);
    settings->setThreadBKOption(c.theme);
    settings->setFontType(c.font);
    settings->setHistoryEntry(c.history);
    settings->setWebSliderLeft(c.sliderSide);
    // Asks the screen's methods and not the drawn rows. They read the settings at each call, so
    // the table need not be reloaded between cases.
    EXPECT_EQ((Texts{screen->viewMode(), screen->fontSize(), screen->historySize(),
                     screen->webSliderLeft()}),
              c.shown);
  }
}

TEST_F(SettingsScreenTest, SheetAnswersWriteTheSettingsSaveThemAndRefreshTheRow) {
  auto settings = Settings::defaultSetting();
  settings->setNight(false);
  settings->setThreadBKOption(1);
  open();

  std::vector<bool> nightChanges;
  // The observer writes to a local vector, so it must be removed before this test ends.
  settings->addObserver("night", this, [&](const Value& now, const Value&) {
    nightChanges.push_back(now.boolValue());
  });

  choose(SettingViewController::kThemeTag, "夜行小虾");
  EXPECT_TRUE(settings->night());
  EXPECT_EQ(settings->threadBKOption(), 1);  // the day theme is kept for later
  // Read from the drawn cell, so the row itself was refreshed and not just the setting.
  EXPECT_EQ(shownValue(SettingViewController::kThemeTag), "夜行小虾");
  // Exactly one change is reported for the switch to night.
  EXPECT_EQ(nightChanges, std::vector<bool>{true});

  choose(SettingViewController::kThemeTag, "仿古极客");
  EXPECT_FALSE(settings->night());
  // A day theme does two things: it ends the night and stores its own number.
  EXPECT_EQ(settings->threadBKOption(), 2);
  EXPECT_EQ(shownValue(SettingViewController::kThemeTag), "仿古极客");

  choose(SettingViewController::kFontSizeTag, "大号");
  choose(SettingViewController::kHistorySizeTag, "200条");
  choose(SettingViewController::kWebSliderTag, "系统");
  // What is stored is the number of the choice and not its text: 大号 is 2, 200条 is 1 and 系统 is 2.
  EXPECT_EQ(settings->fontType(), 2);
  EXPECT_EQ(settings->historyEntry(), 1);
  EXPECT_EQ(settings->webSliderLeft(), 2);
  EXPECT_EQ((Texts{shownValue(SettingViewController::kFontSizeTag),
                   shownValue(SettingViewController::kHistorySizeTag),
                   shownValue(SettingViewController::kWebSliderTag)}),
            (Texts{"大号", "200条", "系统"}));

  // Cancel changes nothing.
  choose(SettingViewController::kFontSizeTag, "取消");
  // Cancel was taken by the sheet too, since choose() checks that, yet 大号 stays.
  EXPECT_EQ(settings->fontType(), 2);
  settings->removeObserver(this);

  // Each answer was saved.
  restart();
  // Fetched again, because `settings` dates from before the restart.
  auto stored = Settings::defaultSetting();
  EXPECT_FALSE(stored->night());
  EXPECT_EQ(stored->threadBKOption(), 2);
  EXPECT_EQ(stored->fontType(), 2);
  EXPECT_EQ(stored->historyEntry(), 1);
  EXPECT_EQ(stored->webSliderLeft(), 2);
}

TEST_F(SettingsScreenTest, SwitchesAndSlidersWriteAtOnceWithoutSaving) {
  auto settings = Settings::defaultSetting();
  settings->setEnableFilter(false);
  settings->setLoadImage(true);
  settings->setBrightness(128);
  // These saved values are the baseline: after the restart at the end, a setting that differs from
  // them was saved by its control.
  settings->saveSetting();
  open();

  auto filter = std::dynamic_pointer_cast<SwitchCell>(cellOfTag(SettingViewController::kEnableFilterTag));
  auto images = std::dynamic_pointer_cast<SwitchCell>(cellOfTag(SettingViewController::kDownloadImageTag));
  ASSERT_TRUE(filter && filter->switchBtn() && images && images->switchBtn());
  EXPECT_FALSE(filter->switchBtn()->isOn());
  EXPECT_TRUE(images->switchBtn()->isOn());
  // The pictures switch is saved by the settings themselves; the black-list switch is not.
  images->switchBtn()->setOn(false);
  // Setting a switch or slider from code raises no event, as in UIKit, so the event a finger would
  // cause is sent by hand.
  images->switchBtn()->sendActionsForControlEvents(UIControlEventValueChanged);
  // Comes after the pictures switch, whose save therefore ran while the filter was still off and
  // the brightness still 128. That save cannot carry the later changes into the store.
  filter->switchBtn()->setOn(true);
  filter->switchBtn()->sendActionsForControlEvents(UIControlEventValueChanged);
  EXPECT_TRUE(settings->enableFilter());
  EXPECT_FALSE(settings->loadImage());

  // The text slider stays within 0.3 and 0.7: the stored brightness within 76 and 178.
  auto text = std::dynamic_pointer_cast<SliderCell>(cellOfTag(SettingViewController::kTextBrightnessTag));
  ASSERT_TRUE(text && text->valueSlider());
  // 0.0 is raised to 0.3, and 0.3 × 255 = 76.5 is stored as 76. 1.0 is lowered to 0.7, and 0.7 ×
  // 255 = 178.5 is stored as 178. 0.6 lies inside the limits and gives 153.
  for (const auto& [set, stored] : std::vector<std::pair<double, int64_t>>{{0.0, 76}, {1.0, 178}, {0.6, 153}}) {
    text->valueSlider()->setValue(set);
    text->valueSlider()->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(settings->brightness(), stored) << set;
  }
  auto screenSlider = std::dynamic_pointer_cast<SliderCell>(cellOfTag(SettingViewController::kScreenBrightnessTag));
  ASSERT_TRUE(screenSlider && screenSlider->valueSlider());
  // 0.8 is beyond the text slider's upper limit but is taken as it is here, and it goes to the
  // screen and not to the settings.
  screenSlider->valueSlider()->setValue(0.8);
  screenSlider->valueSlider()->sendActionsForControlEvents(UIControlEventValueChanged);
  EXPECT_DOUBLE_EQ(UIScreen::mainScreen()->brightness(), 0.8);

  // Only what the settings save themselves was saved.
  restart();
  EXPECT_FALSE(Settings::defaultSetting()->enableFilter());
  EXPECT_FALSE(Settings::defaultSetting()->loadImage());
  // The slider had left 153 in memory; the restart brings back the saved 128.
  EXPECT_EQ(Settings::defaultSetting()->brightness(), 128);
}

TEST_F(SettingsScreenTest, TheWeatherRowTurnsTheWeatherOffOnByLocationOrToAChosenCity) {
  registerWeather();
  // The settings find the search screen by name, so the double is registered under that name, with
  // a bare view as its interface file.
  ClassRegistry::shared().registerClass<CitySearchDouble>("AddSearchViewController", "BaseModalViewController");
  InterfaceFiles::shared().registerFile("AddSearchViewController", [] {
    return std::vector<ObjectPtr>{std::make_shared<UIView>()};
  });
  auto settings = Settings::defaultSetting();
  settings->setHasWeather(true);
  settings->setUseGPSToLocalCity(false);
  settings->saveSetting();
  weather->city = "北京";
  open();
  EXPECT_EQ(shownValue(SettingViewController::kWeatherCityTag), "北京");

  choose(SettingViewController::kWeatherCityTag, "自动定位城市");
  EXPECT_TRUE(settings->useGPSToLocalCity());
  // The order counts. Location posts 1 and then 3, a choice by hand posts 1 and then 2, and
  // turning the weather off posts 0 alone.
  EXPECT_EQ(weatherPosts, (std::vector<int>{1, 3}));

  weatherPosts.clear();
  choose(SettingViewController::kWeatherCityTag, "不使用天气");
  EXPECT_FALSE(settings->hasWeather());
  EXPECT_EQ(weatherPosts, std::vector<int>{0});
  EXPECT_EQ(shownValue(SettingViewController::kWeatherCityTag), "不使用天气");

  // Manual choice: the city search opens; a city that cannot be stored leaves the weather off.
  weatherPosts.clear();
  choose(SettingViewController::kWeatherCityTag, "手工选择城市");
  EXPECT_FALSE(settings->useGPSToLocalCity());
  EXPECT_EQ(weatherPosts, (std::vector<int>{1, 2}));
  auto search = std::dynamic_pointer_cast<CitySearchDouble>(presented());
  ASSERT_TRUE(search);
  // Set before the choice is made, since the double gives its answer at that moment. It keeps 北京
  // and reports the failure.
  weather->answer = 1;
  search->choose(Dictionary{{"city_id", Value("101020100")}, {"city_name", Value("上海")}});
  settle();
  EXPECT_FALSE(settings->hasWeather());
  // The search closes even though the city was refused.
  EXPECT_EQ(presented(), nullptr);

  choose(SettingViewController::kWeatherCityTag, "手工选择城市");
  search = std::dynamic_pointer_cast<CitySearchDouble>(presented());
  ASSERT_TRUE(search);
  weather->answer = 0;
  search->choose(Dictionary{{"city_id", Value("101020100")}, {"city_name", Value("上海")}});
  settle();
  EXPECT_TRUE(settings->hasWeather());
  // Both choices reached the controller, the refused one as well.
  EXPECT_EQ(weather->rows.size(), 2u);
  EXPECT_EQ(shownValue(SettingViewController::kWeatherCityTag), "上海");
  EXPECT_EQ(presented(), nullptr);

  // Cancelling the search changes nothing and closes it.
  choose(SettingViewController::kWeatherCityTag, "手工选择城市");
  search = std::dynamic_pointer_cast<CitySearchDouble>(presented());
  ASSERT_TRUE(search);
  search->choose(std::nullopt);
  settle();
  // Still two: a cancelled search passes no row on to the controller.
  EXPECT_EQ(weather->rows.size(), 2u);
  EXPECT_EQ(presented(), nullptr);

  // The panel found the city by location: saved with the lookup off and the weather on.
  settings->setHasWeather(false);
  // Both flags start as the opposite of what is expected after the restart, so the check shows
  // that each was changed and saved.
  settings->setUseGPSToLocalCity(true);
  weather->city = "杭州";
  NotificationCenter::defaultCenter().post(SettingViewController::kCityGPSFindNotification);
  // Read without settling, so the row is redrawn while the notification is being posted.
  EXPECT_EQ(shownValue(SettingViewController::kWeatherCityTag), "杭州");
  restart();
  EXPECT_TRUE(Settings::defaultSetting()->hasWeather());
  EXPECT_FALSE(Settings::defaultSetting()->useGPSToLocalCity());
}

TEST_F(SettingsScreenTest, ClearingTheCacheAsksFirstThenRemovesThePicturesAndTellsTheSizeFreed) {
  const std::string folder = ImageDownloader::sharedDownloader().diskFolder();
  ASSERT_FALSE(folder.empty());
  // Opening a file for writing does not create its folder, so the folder has to be there first.
  FileManager::defaultManager().createDirectoryAtPath(folder, true);
  for (const auto& [name, size] : std::vector<std::pair<std::string, size_t>>{{"a", 2048}, {"b", 1024}}) {
    // The stream is a temporary and closes at the end of the statement, so the full size is on
    // disk before the folder is measured.
    std::ofstream(folder + "/" + name, std::ios::binary) << std::string(size, 'x');
  }
  // 2048 + 1024 bytes. Checked before anything is cleared, so the 0 further down means removed and
  // not simply never counted.
  ASSERT_EQ(folderSizeInBytes(folder), 3072u);
  open();

  alerts->tapTitled("取消");
  tapRow(SettingViewController::kClearCacheTag);
  EXPECT_EQ(alerts->askedTitles(), Texts{"警告"});
  // The question alone removes nothing, and a refusal leaves the folder whole and posts no
  // message.
  EXPECT_EQ(folderSizeInBytes(folder), 3072u);
  EXPECT_TRUE(messages.empty());

  alerts->tapTitled("确定");
  tapRow(SettingViewController::kClearCacheTag);
  EXPECT_EQ(folderSizeInBytes(folder), 0u);
  EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(folder + "/a"));
  // The screen keeps the size it measured before clearing. The message needs it, as 3072 / 1024 =
  // 3.0 KB, when the folder is already empty.
  EXPECT_EQ(screen->cacheFolderSize(), 3072u);
  EXPECT_EQ(messages, Texts{"已清除缓存 3.0 KB"});

  // The unit changes at 1024: 1023 is still shown in bytes without decimals, 1536 / 1024 gives 1.5
  // KB, and five and a half times 1024 × 1024 gives 5.5 MB.
  EXPECT_EQ((Texts{readableByteSize(0), readableByteSize(1023), readableByteSize(1536),
                   readableByteSize(5u * 1024 * 1024 + 512 * 1024)}),
            (Texts{"0 B", "1023 B", "1.5 KB", "5.5 MB"}));
}

TEST_F(SettingsScreenTest, RowsOpenTheirScreens) {
  // Set before the black list opens, so the list has names to show, and in this order.
  Settings::defaultSetting()->upFilterPosters(Texts{"甲", "乙"});
  open();

  tapRow(SettingViewController::kBlackListTag);
  auto blackList = std::dynamic_pointer_cast<KWBlackListViewController>(navigation->topViewController());
  ASSERT_TRUE(blackList);
  EXPECT_EQ(blackList->mDataSource(), (Texts{"甲", "乙"}));
  // Back to the settings after each screen, without animation, so the next tap starts from the
  // settings and the top controller checked after it comes from that tap.
  navigation->popToRootViewControllerAnimated(false);
  settle();

  tapRow(SettingViewController::kCommonPhrasesTag);
  EXPECT_TRUE(std::dynamic_pointer_cast<CustomComWordsViewController>(navigation->topViewController()));
  navigation->popToRootViewControllerAnimated(false);
  settle();

  tapRow(SettingViewController::kHelpTag);
  auto help = std::dynamic_pointer_cast<HelpViewController>(navigation->topViewController());
  ASSERT_TRUE(help);
  EXPECT_EQ(help->title(), std::optional<std::string>("使用帮助 版本(1.0)"));
  navigation->popToRootViewControllerAnimated(false);
  settle();

  // Not logged in: the login screen.
  tapRow(SettingViewController::kUserCenterTag);
  EXPECT_TRUE(std::dynamic_pointer_cast<AddUserViewController>(navigation->topViewController()));
  navigation->popToRootViewControllerAnimated(false);
  settle();

  // Rows that open nothing.
  tapRow(SettingViewController::kDownloadImageTag);
  // This row acts through its switch, so a tap on the row itself neither pushes nor presents a
  // screen.
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_EQ(presented(), nullptr);
}

}  // namespace
}  // namespace qimu
