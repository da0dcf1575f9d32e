// The weather views: the icon table, the navigation bar's button, the panel with its pages,
// the weather screen and the city search screen, on a fixed clock and zone.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/app/utility.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/json.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/time_zone.h"
#include "support/fake_transport.h"
#include "platform/net/http_transport.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_touch.h"
#include "platform/ui/ui_window.h"
#include "platform/ui/view_controller_by_name.h"
#include "screens/lists/topic_view_controller.h"
#include "screens/settings/setting_view_controller.h"
#include "weather/add_search_view_controller.h"
#include "weather/cal_weather.h"
#include "weather/cell_page.h"
#include "weather/kw_weather_view_controller.h"
#include "weather/user_city_manager.h"
#include "weather/wd_utility.h"
#include "weather/weather_bar_btn.h"
#include "weather/weather_title_view.h"
#include "weather/weather_view.h"

namespace qimu {
namespace {

namespace fs = std::filesystem;

// 2014-05-06 02:00 UTC: 10:00 in China.
constexpr double kMorning = 1399341600.0;
// Late enough for the night rules, but they apply only after dayChinaCurrentTime has been called
// again with the clock at this time.
constexpr double kEvening = kMorning + 10 * 3600;  // 20:00 in China

// Builds a forecast of six days whose numbers can be worked out from high: day n has the high high
// + n and the low ten degrees under it. With high 25, day 0 reads 25 and 15; with high 5 it reads
// 5 and -5, which brings a negative number into the button's text.
std::string forecastJSON(const std::string& id, int high) {
  std::string days;
  const char* weeks[] = {"周二", "周三", "周四", "周五", "周六", "周日"};
  const char* am[] = {"霾", "多云", "小雨", "阴", "晴", "雷阵雨"};
  const char* pm[] = {"晴", "阴", "中雨", "多云", "晴", "小雨"};
  for (int n = 0; n < 6; ++n) {
    // One day's array holds the weekday, then the day half and the night half, each with a label,
    // a weather word, an object with one temperature, a wind direction and a wind force. The day
    // half carries 高温 and the night half 低温.
    days += ",\"Table_" + std::to_string(n) + "\":[\"" + weeks[n] + "\",\"白天\",\"" + am[n] +
            "\",{\"高温\":\"" + std::to_string(high + n) + "\"},\"北风\",\"3-4级\",\"夜间\",\"" +
            pm[n] + "\",{\"低温\":\"" + std::to_string(high + n - 10) + "\"},\"南风\",\"微风\"]";
  }
  return "{\"cityid\":\"" + id +
         "\",\"today\":\"今天是2014年5月6日 星期二\",\"DataReleaseTime\":\"2014-05-06 08:00\"" +
         days + "}";
}

// Text that is no JSON object fails the test with the text shown, and the empty dictionary
// returned lets the test run on instead of reading through a null pointer.
Dictionary dictionaryOf(const std::string& json) {
  auto value = jsonParse(json);
  EXPECT_TRUE(value && value->dictionary()) << json;
  return value && value->dictionary() ? *value->dictionary() : Dictionary();
}

class WeatherViewsTest : public testing::Test {
 protected:
  // The directory has to exist before the copy, as copy_file makes no parent directories. The
  // clock and zone members are already set when this runs, so the day or night reading is taken at
  // 10:00 in China.
  void SetUp() override {
    fs::create_directories(*Utility::appDocumentsDir());
    fs::copy_file(fs::path(QIMU_SOURCE_DIR) / "app/resources/kwss",
                  *Utility::appDocumentsFile("kwss"));
    WDUtility::dayChinaCurrentTime();
    ASSERT_TRUE(UserCityManager::defaultCenter()->initUserCitysDb());
  }
  // Makes the city the one user city, with its weather applied.
  std::shared_ptr<UCityInfo> cityWithWeather(const std::string& name, const std::string& id,
                                             int temperature, int high) {
    // The store is shared, so it is emptied first; a second call in the same test therefore
    // replaces the city instead of adding another.
    auto store = UserCityManager::defaultCenter();
    while (store->count() > 0) store->removeAtIndex(0);
    auto city = std::make_shared<UCityInfo>();
    city->mCityID = id;
    city->mCityName = name;
    EXPECT_EQ(store->AddCityFromUserCity(city), 0);
    // Current conditions and forecast come as two separate updates. The temperature here is what
    // the panel shows as the present one, while the high and low come from the forecast below.
    city->updateSKData(dictionaryOf("{\"city\":\"" + name + "\",\"temp\":\"" +
                                    std::to_string(temperature) + "\",\"SD\":\"40%\"}"),
                       std::nullopt);
    city->updateCMData(dictionaryOf(forecastJSON(id, high)), std::nullopt);
    return city;
  }
  static std::string text(const std::shared_ptr<UILabel>& label) {
    return label && label->text() ? *label->text() : std::string("<none>");
  }
  // Unlike text(), this needs a view that is not null; only the image may be absent.
  static std::string imageName(const std::shared_ptr<UIImageView>& view) {
    return view->image() ? view->image()->name() : std::string("<none>");
  }

  ScopedTestHome home_;
  // The dates, weekdays and day or night choices expected in these tests hold for this zone and
  // this clock, and time moves only when a test moves it.
  ScopedDefaultTimeZone zone_{*TimeZone::named("Asia/Shanghai")};
  ScopedManualClock clock_{kMorning};
};

TEST_F(WeatherViewsTest, WeatherWordsHaveTheirIcons) {
  struct Case {
    OptString word;
    OptString file;
  };
  // Different words may share a picture: 霾 and 雾 both use 018.png, 晴间多云 and 晴 both 001.png. A word
  // outside the table, such as 冰雹, has no file and no image.
  const Case cases[] = {
      {"霾", "018.png"},      {"雾", "018.png"},  {"晴间多云", "001.png"},  {"晴", "001.png"},
      {"大到暴雨", "011.png"}, {"小到中雪", "015.png"}, {"强沙尘暴", "023.png"},
      {"冰雹", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WDUtility::ImageNameOfWeatherState(c.word, false), c.file) << c.word.value_or("nil");
    EXPECT_EQ(WDUtility::ImageNameOfWeatherState(c.word, true), c.file) << "no night icons";
    auto image = WDUtility::ImageOfWeatherState(c.word, false);
    EXPECT_EQ(image.has_value(), c.file.has_value());
    if (image) {
      EXPECT_EQ(image->name(), *c.file);
    }
  }
  // An absent word differs from an unknown one: the image lookup falls back to the default
  // picture, while the name lookup still gives nothing.
  auto missing = WDUtility::ImageOfWeatherState(std::nullopt, false);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->name(), "default_status.png");
  EXPECT_EQ(WDUtility::ImageNameOfWeatherState(std::nullopt, false), std::nullopt);
}

TEST_F(WeatherViewsTest, TheBarButtonShowsTheCityAndFollowsTheUpdates) {
  // The action captures this counter by reference, so it is declared before the button and
  // outlives it.
  int taps = 0;
  // Made by class name, as the topic lists make it.
  auto button = std::dynamic_pointer_cast<WeatherBarBtn>(
      WeatherBarBtnServices::makeButton(TargetAction([&](const ObjectPtr& sender) {
        ++taps;
        EXPECT_TRUE(std::dynamic_pointer_cast<WeatherBarBtn>(sender));
      })));
  ASSERT_TRUE(button);
  auto view = button->weatheItemView();
  // The view kept by the button and the one the bar displays are the same object, so the labels
  // read below are those on screen.
  ASSERT_EQ(button->customView(), view);

  // No city: no name, no temperatures, the icon of a missing word.
  button->update();
  EXPECT_EQ(text(view->mCityName), "<none>");
  EXPECT_EQ(text(view->mCityWeather), "<none>");
  EXPECT_EQ(imageName(view->mImageView), "default_status.png");

  cityWithWeather("深圳", "101280601", 28, 25);
  button->update();
  EXPECT_EQ(text(view->mCityName), "深圳");
  EXPECT_EQ(text(view->mCityWeather), "25~15℃") << "by day the high first";
  EXPECT_EQ(imageName(view->mImageView), "018.png") << "today's day word 霾";

  // Another city, announced.
  cityWithWeather("杭州", "101210101", 12, 5);
  // update() is not called this time, so the new texts show that the button listens for the
  // notification, and that it has acted on it by the time post returns.
  NotificationCenter::defaultCenter().post(kUpdateWeatherDataNotification);
  EXPECT_EQ(text(view->mCityName), "杭州");
  EXPECT_EQ(text(view->mCityWeather), "5~-5℃");

  // A double tap is one tap, 0.2 s after the first touch.
  auto touch = std::make_shared<UITouch>();
  // No time passes between the two touches on the manual clock. At 0.19 s nothing has been
  // reported; at 0.21 s exactly one tap has.
  view->touchesEnded({touch}, nullptr);
  auto second = std::make_shared<UITouch>();
  second->setTapCount(2);
  view->touchesEnded({second}, nullptr);
  clock_.advance(0.19);
  EXPECT_EQ(taps, 0);
  clock_.advance(0.02);
  EXPECT_EQ(taps, 1);
  // A further second would bring out a second tap still waiting, had the double touch scheduled
  // two.
  clock_.advance(1);
  EXPECT_EQ(taps, 1);
}

// A topic list that carries the weather button.
class WeatherTopicList : public TopicViewController {
 public:
  WeatherTopicList() : TopicViewController(kInterfaceFile) {}
  std::string className() const override { return "WeatherTopicList"; }
  // The only thing that sets this list apart from a plain topic list; the test then finds the
  // button as the left bar item.
  bool hasWeather() override { return true; }
};

// The topic list makes the button once by name, brings it up to date on each appearance, and
// a tap on it presents the weather screen, which the list dismisses when it reports closing.
TEST_F(WeatherViewsTest, TheTopicListsButtonFollowsEachAppearanceAndOpensTheWeatherScreen) {
  // The city is stored before the list appears, so the first appearance already has something to
  // show.
  cityWithWeather("深圳", "101280601", 28, 25);
  auto list = std::make_shared<WeatherTopicList>();
  auto window = std::make_shared<UIWindow>();
  window->setRootViewController(std::make_shared<UINavigationController>(list));
  window->makeKeyAndVisible();
  RunLoop::main().runPending();
  auto button =
      std::dynamic_pointer_cast<WeatherBarBtn>(list->currentNavigationItem()->leftBarButtonItem());
  ASSERT_TRUE(button);
  EXPECT_EQ(text(button->weatheItemView()->mCityName), "深圳");

  // Another city stored without an announcement shows at the next appearance.
  cityWithWeather("杭州", "101210101", 12, 5);
  // Called by hand to stand for a return to the list. Nothing is posted after the store changes,
  // so the new name can only come from this appearance.
  list->viewWillAppear(false);
  EXPECT_EQ(list->currentNavigationItem()->leftBarButtonItem(), button) << "made once";
  EXPECT_EQ(text(button->weatheItemView()->mCityName), "杭州");
  EXPECT_EQ(text(button->weatheItemView()->mCityWeather), "5~-5℃");

  // Enters where a finished tap would arrive, without touches. The second that follows gives the
  // presentation time to complete before the presented controller is read.
  button->WeatherTitleViewDidTap();
  clock_.advance(1);
  auto weather = std::dynamic_pointer_cast<KWWeatherViewController>(list->presentedViewController());
  ASSERT_TRUE(weather);
  ASSERT_TRUE(weather->titleLable);
  EXPECT_EQ(text(weather->titleLable), "杭州");
  // The weather screen does not dismiss itself here: the list is told that it is closing and takes
  // it down.
  list->DidDissModalViewController(*weather);
  clock_.advance(1);
  EXPECT_FALSE(list->presentedViewController());
  // Taking the controllers out of the window and running what is pending keeps their work from
  // spilling into the next test.
  window->setRootViewController(nullptr);
  RunLoop::main().runPending();
}

// The settings screen's weather city row: the screen makes the city search by name and hears
// the city chosen there, which becomes the user's city through the controller; the search
// closes. Cancelling changes nothing.
TEST_F(WeatherViewsTest, ACityChosenInTheSettingsScreensSearchBecomesTheUsersCity) {
  // The chosen city's weather requests go nowhere.
  HttpTransport::setCurrent(std::make_shared<FakeTransport>());
  cityWithWeather("深圳", "101280601", 28, 25);
  auto settings = std::dynamic_pointer_cast<SettingViewController>(
      viewControllerNamed("SettingViewController", "BBSPullRefreshTableViewController"));
  ASSERT_TRUE(settings);
  auto window = std::make_shared<UIWindow>();
  window->setRootViewController(std::make_shared<UINavigationController>(settings));
  window->makeKeyAndVisible();
  clock_.advance(1);

  // Opens the search from the settings row and returns what is presented a second later, or null
  // if that is not the city search. It is used twice because cancelling closes the first search.
  auto openSearch = [&] {
    settings->gotoWeatherController(nullptr);
    clock_.advance(1);
    return std::dynamic_pointer_cast<AddSearchViewController>(settings->presentedViewController());
  };
  auto search = openSearch();
  ASSERT_TRUE(search);
  search->pSearchBar->setText(std::string("0"));
  search->searchBar(*search->pSearchBar, "0");
  // Text has been typed but no row chosen, so the city must still be 深圳 after the search closes.
  search->searchBarCancelButtonClicked(*search->pSearchBar);
  clock_.advance(1);
  EXPECT_FALSE(settings->presentedViewController());
  EXPECT_EQ(CalWeather::sharedCalWeather()->defaultCityName(), "深圳");

  search = openSearch();
  ASSERT_TRUE(search);
  search->searchBar(*search->pSearchBar, "hangzhou");
  // The full pinyin leaves one match, so row 0 below is certain to be 杭州.
  ASSERT_EQ(search->filteredListContent().size(), 1u);
  search->tableViewDidSelectRowAtIndexPath(*search->listTable, NSIndexPath::indexPathForRow(0, 0));
  // The chosen row is handed over on the next turn of the run loop, and the closing of the search
  // needs the second after that; both must pass before the checks.
  RunLoop::main().runPending();
  clock_.advance(1);
  EXPECT_EQ(CalWeather::sharedCalWeather()->defaultCityName(), "杭州");
  EXPECT_EQ(UserCityManager::defaultCenter()->count(), 1u) << "the one city is replaced";
  EXPECT_FALSE(settings->presentedViewController());
  window->setRootViewController(nullptr);
  RunLoop::main().runPending();
}

TEST_F(WeatherViewsTest, AtNightTheLowComesFirst) {
  clock_.clock().set(kEvening);
  // SetUp took its reading at 10:00, so it has to be repeated once the clock stands at 20:00, and
  // before the button is updated.
  WDUtility::dayChinaCurrentTime();
  ASSERT_FALSE(WDUtility::getChinaDay());
  cityWithWeather("深圳", "101280601", 28, 25);
  auto button = std::make_shared<WeatherBarBtn>();
  ASSERT_TRUE(button->initWithActionTarget(TargetAction()));
  button->update();
  // The same forecast reads 25~15℃ by day; only the order changes, the low being 25 - 10 = 15.
  EXPECT_EQ(text(button->weatheItemView()->mCityWeather), "15~25℃");
}

TEST_F(WeatherViewsTest, ThePanelShowsTodayAndTwoPagesOfThreeDays) {
  auto city = cityWithWeather("深圳", "101280601", 28, 25);
  auto panel = std::dynamic_pointer_cast<WeatherView>(WDUtility::loadNib("WeatherView"));
  ASSERT_TRUE(panel);
  panel->updateDefaultCityWeatherInfo(Value());
  // The panel is in no window, so its layout is asked for by hand, and the run loop gets a turn
  // before the pages are read.
  panel->layoutSubviews();
  RunLoop::main().runPending();
  EXPECT_EQ(text(panel->mCity), "深圳");
  // From the current conditions, not from the forecast, whose high for the day is 25.
  EXPECT_EQ(text(panel->mTemptureNow), "28°");
  EXPECT_EQ(text(panel->mToday), "5月6日(周二) 农历四月初八");
  EXPECT_EQ(text(panel->mShidu), "湿度40%");
  // The day half is 北风 with 3-4级 and the night half 南风 with 微风, joined by 转.
  EXPECT_EQ(text(panel->mWind), "北风3-4级转南风微风");
  // The release time arrives as 2014-05-06 08:00: month and day lose their leading zero, the hour
  // keeps it.
  EXPECT_EQ(text(panel->mLastupdate), "气象台发布时间:2014-5-6 08:00");
  // Six forecast days at three to a page make two pages.
  EXPECT_EQ(panel->mPageControl->numberOfPages(), 2);

  ASSERT_EQ(panel->mCSView->mPageCounts(), 2);
  auto page0 = std::dynamic_pointer_cast<CellPage>(panel->mCSView->pageDisplayedAtIndex(0));
  ASSERT_TRUE(page0);
  ASSERT_EQ(page0->columns.size(), 3u);
  EXPECT_EQ(text(page0->columns[0].mDay), "5月6日(周二)");
  EXPECT_EQ(text(page0->columns[0].mH), "25°");
  EXPECT_EQ(text(page0->columns[0].mL), "15°");
  // Column 1 is day 1 of the forecast, 多云 by day and 阴 by night, so both words appear.
  EXPECT_EQ(text(page0->columns[1].mWeather), "多云转阴");
  // Column 2 is day 2, whose day word is 小雨.
  EXPECT_EQ(imageName(page0->columns[2].mIcon), "008.png") << "the day word by day";

  // Page 1 starts three days later; at night the icon is the night word's.
  clock_.clock().set(kEvening);
  WDUtility::dayChinaCurrentTime();
  auto page1 = CellPage::initWithColumns(3);
  // The index is set before the update because it decides the first day: page 1 with three columns
  // starts at day 1 * 3 = 3, which is 周五.
  page1->setIndex(1);
  page1->updateWeatherInfo(city);
  EXPECT_EQ(text(page1->columns[0].mDay), "5月9日(周五)");
  EXPECT_EQ(imageName(page1->columns[0].mIcon), "002.png") << "the night word 多云";
  // A page without a city clears its labels, whereas the whole panel without one keeps its texts.
  page1->updateWeatherInfo(nullptr);
  EXPECT_EQ(text(page1->columns[0].mDay), "<none>");

  // The tablet page: six days from today, whatever its index.
  auto tablet = CellPage_iPad::initPage();
  tablet->setIndex(1);
  tablet->updateWeatherInfo(city);
  ASSERT_EQ(tablet->columns.size(), 6u);
  EXPECT_EQ(text(tablet->columns[0].mDay), "5月6日(周二)");
  // The last of the six columns is day 5, five days after 6 May.
  EXPECT_EQ(text(tablet->columns[5].mDay), "5月11日(周日)");
}

TEST_F(WeatherViewsTest, WithoutACityThePanelKeepsItsTexts) {
  auto panel = WeatherView::initWithFrame(CGRectMake(0, 0, 320, 416));
  // A marker text: if the update wrote anything to the label, even an empty text, it would be
  // gone.
  panel->mCity->setText(std::string("before"));
  panel->updateDefaultCityWeatherInfo(Value());
  EXPECT_EQ(text(panel->mCity), "before");
}

// The city's update delegate is the weather controller's: a panel that goes away leaves it.
TEST_F(WeatherViewsTest, ThePanelLeavesTheCitysUpdateDelegateAlone) {
  auto weather = CalWeather::sharedCalWeather();
  auto city = cityWithWeather("深圳", "101280601", 28, 25);
  city->setMUpdateDelegate(weather);
  {
    // The panel lives only in this block, so its destruction has happened before the check.
    // Setting, clearing and setting the city again also covers letting go of a city while the
    // panel is alive.
    auto panel = WeatherView::initWithFrame(CGRectMake(0, 0, 320, 416));
    panel->setMCityInfo(city);
    panel->setMCityInfo(nullptr);
    panel->setMCityInfo(city);
  }
  // Compares the two as pointers to the interface, since the controller's own pointer is of
  // another type and may hold another address.
  EXPECT_EQ(city->mUpdateDelegate().get(), static_cast<UCityInfoUpdateDelegate*>(weather.get()));
}

TEST_F(WeatherViewsTest, TheWeatherScreenShowsThePanelUnderItsBar) {
  cityWithWeather("深圳", "101280601", 28, 25);
  auto screen = std::make_shared<KWWeatherViewController>();
  // Asking for the view is what loads it; the panel and the title read below are checked only
  // after that.
  screen->view();
  ASSERT_TRUE(screen->mWeatherView);
  EXPECT_EQ(screen->mWeatherView->className(), "WeatherView");
  EXPECT_EQ(text(screen->titleLable), "深圳");
  EXPECT_EQ(screen->mWeatherView->frame().origin.y, 64);
  EXPECT_EQ(screen->mWeatherView->frame().size.width, 320);
  EXPECT_EQ(screen->view()->subviews().front(), screen->mWeatherView) << "the lowest subview";
  // The current temperature is read after this call, which stands for the screen coming into
  // sight.
  screen->viewWillAppear(false);
  EXPECT_EQ(text(screen->mWeatherView->mTemptureNow), "28°");
  EXPECT_EQ(screen->contentSizeForViewInPopover(), (CGSize{320, 480}));

  // The refresh button asks for the weather again.
  auto city = CalWeather::sharedCalWeather()->defaultCityInfo();
  screen->reflushWeather(nullptr);
  // Both halves of the weather are asked for: current conditions and forecast each have a flag of
  // their own.
  EXPECT_EQ(city->bUpdataSK, 1);
  EXPECT_EQ(city->bUpdataCM, 1);
}

// Stores each call in order. A chosen row is kept as a dictionary and a cancelled search as an
// empty optional, so the size of rows tells how often the delegate was called.
class RecordingSearchDelegate : public AddSearchViewControllerResultDelegate {
 public:
  void SearchViewControllerSelected(AddSearchViewController&,
                                    const std::optional<Dictionary>& row) override {
    rows.push_back(row);
  }
  std::vector<std::optional<Dictionary>> rows;
};

// The settings screen opens the city search by name and hears the row through its own
// interface.
class RecordingCitySearchDelegate : public CitySearchDelegate {
 public:
  // Receives the row alone, without the search controller, so the settings need not know the
  // search's class.
  void SearchViewControllerSelected(const std::optional<Dictionary>& row) override {
    rows.push_back(row);
  }
  std::vector<std::optional<Dictionary>> rows;
};

TEST_F(WeatherViewsTest, TheSettingsHearTheCityChosenThroughTheirOwnInterface) {
  // Made by name and addressed through the interface, as the settings do it; the cast to the
  // concrete class below serves only to type and choose.
  auto screen = std::dynamic_pointer_cast<CitySearchScreen>(
      ClassRegistry::shared().create("AddSearchViewController"));
  ASSERT_TRUE(screen);
  auto search = std::dynamic_pointer_cast<AddSearchViewController>(screen);
  // Held by the test until the end, so the delegate stays alive whether or not the screen keeps
  // it.
  auto settings = std::make_shared<RecordingCitySearchDelegate>();
  screen->setCitySearchDelegate(settings);
  search->view();
  search->searchBar(*search->pSearchBar, std::string("hangzhou"));
  search->tableViewDidSelectRowAtIndexPath(*search->listTable, NSIndexPath::indexPathForRow(0, 0));
  RunLoop::main().runPending();
  ASSERT_EQ(settings->rows.size(), 1u);
  ASSERT_TRUE(settings->rows[0]);
  EXPECT_EQ(settings->rows[0]->get("city_name"), Value("杭州"));
  search->searchBarCancelButtonClicked(*search->pSearchBar);
  // Cancelling reports at once, with no turn of the run loop, and adds an entry without a row.
  ASSERT_EQ(settings->rows.size(), 2u);
  EXPECT_FALSE(settings->rows[1]);
}

TEST_F(WeatherViewsTest, TheCitySearchFindsByNamePinyinOrAreaCode) {
  auto screen = std::make_shared<AddSearchViewController>();
  auto delegate = std::make_shared<RecordingSearchDelegate>();
  screen->setDelegate(delegate);
  screen->view();
  ASSERT_TRUE(screen->pSearchBar && screen->listTable && screen->searchBarTitleLabel);
  EXPECT_EQ(text(screen->searchBarTitleLabel), "通过名称、拼音、区号检索并添加城市");
  EXPECT_EQ(screen->pSearchBar->prompt(), "    ");
  EXPECT_TRUE(screen->pSearchBar->showsCancelButton());

  // Asks the screen for its rows and cells as the table would, so all matches are read, including
  // those that would not fit on screen. A cell without text counts as an empty name.
  auto shown = [&] {
    std::vector<std::string> names;
    UITableView& table = *screen->listTable;
    const long rows = screen->tableViewNumberOfRowsInSection(table, 0);
    for (long i = 0; i < rows; ++i) {
      auto cell = screen->tableViewCellForRowAtIndexPath(table, NSIndexPath::indexPathForRow(i, 0));
      names.push_back(cell->textLabel()->text().value_or(""));
    }
    return names;
  };
  using Names = std::vector<std::string>;
  struct Case {
    const char* text;
    Names cities;
  };
  // The screen adds a rule of its own to the database's search: "0" and "07" find nothing, and
  // matches for an area code begin with "075".
  const Case cases[] = {
      {"深", {"深圳"}},
      {"hang", {"杭州"}},
      {"HANG", {"杭州"}},
      {"0755", {"深圳"}},
      {"0", {}},
      {"07", {}},  // "0" and one more character: no query
      {"075", {"江门", "韶关", "惠州", "梅州", "汕头", "深圳", "珠海", "佛山", "肇庆", "湛江"}},
      {"xi'", {"西安"}},
      {"'", {}},
      {"%", {}},
      {"_", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // The same screen takes all the cases in turn, so an empty result after a full one, such as
    // "0" after "0755", also shows that the old rows are removed.
    screen->searchBar(*screen->pSearchBar, std::string(c.text));
    EXPECT_EQ(shown(), c.cities) << c.text;
  }

  // Choosing a row hands it over on the next turn; cancelling hands over nothing.
  screen->searchBar(*screen->pSearchBar, std::string("hangzhou"));
  screen->tableViewDidSelectRowAtIndexPath(*screen->listTable, NSIndexPath::indexPathForRow(0, 0));
  // Still empty, because the row is not handed over inside the selection call itself.
  EXPECT_TRUE(delegate->rows.empty());
  RunLoop::main().runPending();
  ASSERT_EQ(delegate->rows.size(), 1u);
  ASSERT_TRUE(delegate->rows[0]);
  EXPECT_EQ(delegate->rows[0]->get("city_name"), Value("杭州"));
  EXPECT_EQ(delegate->rows[0]->get("tel_code"), Value("0571"));
  EXPECT_TRUE(delegate->rows[0]->get("city_id").isString());
  // The search for hangzhou left one row, so row 5 does not exist; the call must be ignored
  // without touching the delegate.
  screen->tableViewDidSelectRowAtIndexPath(*screen->listTable, NSIndexPath::indexPathForRow(5, 0));
  RunLoop::main().runPending();
  EXPECT_EQ(delegate->rows.size(), 1u) << "a row out of range hands nothing over";
  screen->searchBarCancelButtonClicked(*screen->pSearchBar);
  ASSERT_EQ(delegate->rows.size(), 2u);
  EXPECT_FALSE(delegate->rows[1]);

  // Beginning to edit styles the cancel button.
  EXPECT_TRUE(screen->searchBarShouldBeginEditing(*screen->pSearchBar));
  // Read after editing begins, because that step is what gives the button this title.
  EXPECT_EQ(screen->pSearchBar->cancelButton()->titleForState(UIControlStateNormal), "取消");
}

}  // namespace
}  // namespace qimu
