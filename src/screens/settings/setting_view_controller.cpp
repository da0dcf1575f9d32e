#include "screens/settings/setting_view_controller.h"

#include <cstdio>

#include "common/app/utility.h"
#include "engine/app/settings.h"
#include "engine/login/bbs_user.h"
#include "kit/kw_navigation_controller.h"
#include "kit/nl_base_alert.h"
#include "kit/settings_cells.h"
#include "kit/uiviewcontroller_image_back_button.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/image_downloader.h"
#include "platform/ui/ui_device.h"
#include "platform/ui/ui_split_view_controller.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_switch.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "platform/ui/view_controller_by_name.h"
#include "reader/reader_hand_off_screens.h"
#include "screens/account/add_user_view_controller.h"
#include "screens/account/custom_com_words_view_controller.h"
#include "screens/account/kw_black_list_view_controller.h"
#include "screens/settings/settings_cache_size.h"

namespace qimu {
namespace {

Dictionary settingRow(const char* type, std::optional<std::string> value, const char* lable,
                      long tag) {
  Dictionary row{{"type", Value(type)}, {"lable", Value(lable)},
                 {"tag", Value(std::to_string(tag))}};
  if (value) row.set("value", Value(*value));
  return row;
}

bool settingsOnPad() { return UIDevice::userInterfaceIdiom() == UserInterfaceIdiom::Pad; }

std::string twoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string shortVersionString() {
  return Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue();
}

}  // namespace

SettingViewController::~SettingViewController() {
  RunLoop::main().cancelPerforms(this);
  autoRemoveObservers();
}

std::shared_ptr<SettingViewController> SettingViewController::settingSelf() {
  return std::static_pointer_cast<SettingViewController>(shared_from_this());
}

// ---- Rows ----

std::vector<std::vector<Dictionary>> SettingViewController::dataSource() {
  std::vector<std::vector<Dictionary>> sections;
  if (isHaveUserCenter()) {
    sections.push_back({settingRow("button", "userCenter", "用户中心", kUserCenterTag)});
  }
  sections.push_back({settingRow("switch", "enableFilter", "开启黑名单", kEnableFilterTag),
                      settingRow("button", ">", "黑名单", kBlackListTag)});
  sections.push_back({settingRow("button", "viewMode", "界面风格", kThemeTag),
                      settingRow("switch", "downloadImage", "自动下载图片", kDownloadImageTag),
                      settingRow("button", "fontSize", "字体大小", kFontSizeTag),
                      settingRow("button", "historySize", "历史记录", kHistorySizeTag),
                      settingRow("button", "webSliderLeft", "快速滑杆", kWebSliderTag)});
  sections.push_back({settingRow("slider", "screenBrighness", "屏幕亮度", kScreenBrightnessTag),
                      settingRow("slider", "screenConstract", "文字亮度", kTextBrightnessTag)});
  const std::string helpValue = "版本 " + shortVersionString() + " >";
  if (isHaveUserCenter()) {
    sections.push_back({settingRow("button", "weatherCity", "城市天气", kWeatherCityTag),
                        settingRow("button", ">", "常用语设置", kCommonPhrasesTag),
                        settingRow("button", helpValue, "使用帮助", kHelpTag)});
  } else {
    sections.push_back({settingRow("button", "weiboAccount", "微博绑定", kWeiboTag),
                        settingRow("button", "weatherCity", "城市天气", kWeatherCityTag),
                        settingRow("button", helpValue, "使用帮助", kHelpTag)});
  }
  sections.push_back({settingRow("button", std::nullopt, "清除缓存", kClearCacheTag)});
  return sections;
}

const Dictionary* SettingViewController::rowAt(const NSIndexPath& indexPath) const {
  if (indexPath.section() < 0 || indexPath.row() < 0) return nullptr;
  const auto section = static_cast<size_t>(indexPath.section());
  const auto row = static_cast<size_t>(indexPath.row());
  if (section >= items_.size() || row >= items_[section].size()) return nullptr;
  return &items_[section][row];
}

std::optional<std::string> SettingViewController::valueForMethod(const std::string& name) {
  if (name == "userCenter") return userCenter();
  if (name == "enableFilter") return enableFilter();
  if (name == "downloadImage") return downloadImage();
  if (name == "isNightMode") return isNightMode();
  if (name == "viewMode") return viewMode();
  if (name == "fontSize") return fontSize();
  if (name == "historySize") return historySize();
  if (name == "webSliderLeft") return webSliderLeft();
  if (name == "screenBrighness") return screenBrighness();
  if (name == "screenConstract") return screenConstract();
  if (name == "weatherCity") return weatherCity();
  if (name == "weiboAccount") return weiboAccount();
  if (name == "toString") return toString();
  return std::nullopt;
}

std::optional<std::string> SettingViewController::rowValueText(const Dictionary& row) {
  const Value& value = row["value"];
  if (!value.isString()) return std::nullopt;
  if (std::optional<std::string> answer = valueForMethod(*value.string())) return answer;
  return *value.string();
}

// ---- Value methods ----

std::string SettingViewController::userCenter() {
  auto user = std::dynamic_pointer_cast<BBSUser>(Settings::defaultSetting()->currentUser());
  if (user && user->logined()) return user->showName().value_or("") + " >";
  return kNotLoggedIn;
}

std::string SettingViewController::enableFilter() {
  return Settings::defaultSetting()->enableFilter() ? "YES" : "NO";
}

std::string SettingViewController::downloadImage() {
  return Settings::defaultSetting()->loadImage() ? "YES" : "NO";
}

std::string SettingViewController::isNightMode() {
  return Settings::defaultSetting()->night() ? "YES" : "NO";
}

std::string SettingViewController::viewMode() {
  auto settings = Settings::defaultSetting();
  if (settings->night()) return "夜行小虾";
  switch (settings->threadBKOption()) {
    case 1:
      return "青竹居士";
    case 2:
      return "仿古极客";
    case 3:
      return "红粉佳人";
    default:
      return "凡人百姓";
  }
}

std::string SettingViewController::fontSize() {
  switch (Settings::defaultSetting()->fontType()) {
    case 0:
      return "小号";
    case 1:
      return "中号";
    case 2:
      return "大号";
    default:
      return kOutOfRange;
  }
}

std::string SettingViewController::historySize() {
  switch (Settings::defaultSetting()->historyEntry()) {
    case 0:
      return "100条";
    case 1:
      return "200条";
    case 2:
      return "500条";
    default:
      return kOutOfRange;
  }
}

std::string SettingViewController::webSliderLeft() {
  switch (Settings::defaultSetting()->webSliderLeft()) {
    case 0:
      return "左边";
    case 1:
      return "右边";
    case 2:
      return "系统";
    default:
      return kOutOfRange;
  }
}

std::string SettingViewController::screenBrighness() {
  return twoDecimals(UIScreen::mainScreen()->brightness());
}

std::string SettingViewController::screenConstract() {
  return twoDecimals(static_cast<double>(Settings::defaultSetting()->brightness()) / 255.0);
}

std::string SettingViewController::weatherCity() {
  if (!Settings::defaultSetting()->hasWeather()) return kNoWeather;
  std::shared_ptr<CalWeatherServices> weather = CalWeatherServices::sharedCalWeather();
  if (!weather) return kNoWeather;
  return weather->defaultCityName().value_or("");
}

OptString SettingViewController::EULA() { return Settings::defaultSetting()->EULA(); }

bool SettingViewController::needAddImagBackButton() { return settingsOnPad(); }

// ---- Table ----

long SettingViewController::numberOfSectionsInTableView(UITableView&) {
  return static_cast<long>(items_.size());
}

long SettingViewController::tableViewNumberOfRowsInSection(UITableView&, long section) {
  if (section < 0 || static_cast<size_t>(section) >= items_.size()) return 0;
  return static_cast<long>(items_[static_cast<size_t>(section)].size());
}

UITableViewCellPtr SettingViewController::tableViewCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
  const Dictionary* found = rowAt(indexPath);
  if (!found) return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
  const Dictionary row = *found;
  const std::string type = row["type"].stringValue();
  const long tag = row["tag"].intValue();
  const std::string lable = row["lable"].stringValue();
  std::weak_ptr<SettingViewController> weak = settingSelf();
  std::shared_ptr<StyleGroupCell> cell;
  if (type == "switch") {
    auto switchCell = std::dynamic_pointer_cast<SwitchCell>(tableView.dequeueReusableCellWithIdentifier("SwitchCell"));
    if (!switchCell) switchCell = Utility::loadNib<SwitchCell>("SwitchCell");
    if (!switchCell) return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
    if (const auto& control = switchCell->switchBtn()) {
      if (std::optional<std::string> value = valueForMethod(row["value"].stringValue())) {
        control->setOn(Value(*value).boolValue());
      }
      control->setTag(tag);
      control->removeTarget(this, "didSwitchChanged:", UIControlEventValueChanged);
      control->addTarget(TargetAction(weak_from_this(), "didSwitchChanged:",
                                      [weak](const ObjectPtr& sender) {
                                        auto screen = weak.lock();
                                        auto changed = std::dynamic_pointer_cast<UISwitch>(sender);
                                        if (screen && changed) screen->didSwitchChanged(*changed);
                                      }),
                         UIControlEventValueChanged);
    }
    if (switchCell->titleLabel()) switchCell->titleLabel()->setText(lable);
    cell = switchCell;
  } else if (type == "slider") {
    auto sliderCell = std::dynamic_pointer_cast<SliderCell>(tableView.dequeueReusableCellWithIdentifier("SliderCell"));
    if (!sliderCell) {
      sliderCell = Utility::loadNib<SliderCell>("SliderCell");
      if (!sliderCell) return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
      if (const auto& slider = sliderCell->valueSlider()) {
        slider->setMinimumValue(0);
        slider->setMaximumValue(1);
        slider->addTarget(TargetAction(weak_from_this(), "didSliderChanged:",
                                       [weak](const ObjectPtr& sender) {
                                         auto screen = weak.lock();
                                         auto changed = std::dynamic_pointer_cast<UISlider>(sender);
                                         if (screen && changed) screen->didSliderChanged(*changed);
                                       }),
                          UIControlEventValueChanged);
      }
    }
    if (const auto& slider = sliderCell->valueSlider()) {
      slider->setTag(tag);
      if (tag == kTextBrightnessTag) {
        slider->setMinimumValue(kTextBrightnessMinimum);
        slider->setMaximumValue(kTextBrightnessMaximum);
      } else {
        slider->setMinimumValue(0);
        slider->setMaximumValue(1);
      }
      slider->setValue(Value(rowValueText(row).value_or("0")).doubleValue());
    }
    if (sliderCell->titleLabel()) sliderCell->titleLabel()->setText(lable);
    cell = sliderCell;
  } else {
    auto buttonCell = std::dynamic_pointer_cast<ButtonCell>(tableView.dequeueReusableCellWithIdentifier("ButtonCell"));
    if (!buttonCell) buttonCell = Utility::loadNib<ButtonCell>("ButtonCell");
    if (!buttonCell) return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
    if (buttonCell->valueLabel()) buttonCell->valueLabel()->setText(rowValueText(row));
    if (buttonCell->titleLabel()) buttonCell->titleLabel()->setText(lable);
    buttonCell->setTag(tag);
    cell = buttonCell;
  }
  const long rows = tableViewNumberOfRowsInSection(tableView, indexPath.section());
  cell->setGroupType(indexPath.row() == rows - 1 ? 1 : 0);
  cell->setGroupStyle(row["style"].intValue());
  return cell;
}

void SettingViewController::tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                                             const NSIndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  didButtonClick(tableView.cellForRowAtIndexPath(indexPath));
}

// ---- Actions ----

void SettingViewController::didButtonClick(const UIViewPtr& cell) {
  if (!cell) return;
  didButtonClickTag(cell->tag());
}

void SettingViewController::didButtonClickTag(long tag) {
  switch (tag) {
    case kUserCenterTag:
      gotoUserCenterViewController();
      return;
    case kThemeTag:
    case kImageModeTag:
    case kFontSizeTag:
    case kHistorySizeTag:
    case kWebSliderTag:
    case kWeiboTag:
    case kWeatherCityTag: {
      // The screen keeps a shown sheet until it is answered.
      std::shared_ptr<UIActionSheet> sheet = actionSheetForTag(tag);
      if (!sheet) return;
      UINavigationController* navigation = navigationController();
      UIViewPtr sheetView = navigation ? navigation->view() : view();
      sheet->showInView(sheetView);
      return;
    }
    case kCommonPhrasesTag:
      gotoWordsViewController();
      return;
    case kHelpTag:
      gotoHelpViewController();
      return;
    case kBlackListTag:
      gotoShowBlackListViewController();
      return;
    case kClearCacheTag: {
      std::weak_ptr<SettingViewController> weak = settingSelf();
      RunLoop::main().performAfter(0, this, "clearCache", [weak] {
        if (auto screen = weak.lock()) screen->clearCache();
      });
      return;
    }
    default:
      return;
  }
}

void SettingViewController::didSwitchChanged(UISwitch& control) {
  auto settings = Settings::defaultSetting();
  if (control.tag() == kEnableFilterTag) {
    settings->setEnableFilter(control.isOn());
  } else if (control.tag() == kDownloadImageTag) {
    settings->setLoadImage(control.isOn());
  }
}

void SettingViewController::didSliderChanged(UISlider& slider) {
  if (slider.tag() == kTextBrightnessTag) {
    Settings::defaultSetting()->setBrightness(static_cast<int64_t>(slider.value() * 255));
  } else if (slider.tag() == kScreenBrightnessTag) {
    UIScreen::mainScreen()->setBrightness(slider.value());
  }
}

std::shared_ptr<UIActionSheet> SettingViewController::actionSheetForTag(long tag) {
  std::string title;
  std::vector<std::string> buttons;
  switch (tag) {
    case kThemeTag:
      title = "选择阅读主题";
      buttons = {"夜行小虾", "凡人百姓", "青竹居士", "仿古极客", "红粉佳人"};
      break;
    case kImageModeTag:
      title = "选择图片下载方式";
      buttons = {"自动下载", "仅在Wifi下下载", "手工下载"};
      break;
    case kFontSizeTag:
      title = "选择阅读字体大小";
      buttons = {"小号", "中号", "大号"};
      break;
    case kHistorySizeTag:
      title = "选择自动记录每个站点的历史帖子";
      buttons = {"100条", "200条", "500条"};
      break;
    case kWebSliderTag:
      title = "选择快速滑杆方式";
      buttons = {"左边", "右边", "系统"};
      break;
    case kWeiboTag:
      title = "微博分享设置";
      buttons = {"绑定帐号", "解除绑定"};
      break;
    case kWeatherCityTag:
      title = "城市天气设置";
      buttons = {"自动定位城市", "手工选择城市", "不使用天气"};
      break;
    default:
      return nullptr;
  }
  std::optional<std::string> destructive;
  if (settingsOnPad()) destructive = kPadDestructiveTitle;
  auto sheet = UIActionSheet::create(title, std::weak_ptr<UIActionSheetDelegate>(settingSelf()),
                                     std::string(kCancelTitle), destructive, buttons);
  sheet->setTag(tag);
  if (Settings::defaultSetting()->actionSheetStyle() == 1) {
    sheet->setActionSheetStyle(UIActionSheetStyle::BlackOpaque);
  }
  return sheet;
}

void SettingViewController::actionSheet(UIActionSheet& sheet, long buttonIndex) {
  if (buttonIndex == sheet.cancelButtonIndex() || buttonIndex == sheet.destructiveButtonIndex()) {
    return;
  }
  const long n = buttonIndex - sheet.firstOtherButtonIndex();
  auto settings = Settings::defaultSetting();
  switch (sheet.tag()) {
    case kThemeTag:
      if (n == 0) {
        settings->setNight(true);
      } else if (n >= 1 && n <= 4) {
        settings->setNight(false);
        settings->setThreadBKOption(n - 1);
      }
      break;
    case kFontSizeTag:
      settings->setFontType(static_cast<int32_t>(n));
      break;
    case kHistorySizeTag:
      settings->setHistoryEntry(static_cast<int32_t>(n));
      break;
    case kWebSliderTag:
      settings->setWebSliderLeft(n);
      break;
    case kWeiboTag:
      gotoWeibo(n);
      break;
    case kWeatherCityTag:
      if (n == 0) {
        settings->setUseGPSToLocalCity(true);
        postWeatherAttribute(1);
        postWeatherAttribute(3);
      } else if (n == 1) {
        settings->setUseGPSToLocalCity(false);
        postWeatherAttribute(1);
        postWeatherAttribute(2);
        gotoWeatherController(nullptr);
      } else if (n == 2) {
        settings->setHasWeather(false);
        postWeatherAttribute(0);
        reloadTable();
      }
      return;
    default:
      break;
  }
  settings->saveSetting();
  reloadTable();
}

void SettingViewController::postWeatherAttribute(int value) {
  NotificationCenter::defaultCenter().post(kSetWeatherAttributeNotification, Value(value));
}

void SettingViewController::clearCache() {
  const long answer = NLBaseAlert::ModeAlertTitle(std::string(kClearCacheAlertTitle),
                                                  std::string(kClearCacheAlertMessage),
                                                  std::string(kCancelTitle),
                                                  std::string(kClearCacheConfirm));
  if (answer != 1) return;
  ImageDownloader& downloader = ImageDownloader::sharedDownloader();
  const uint64_t before = folderSizeInBytes(downloader.diskFolder());
  downloader.clearDisk();
  const uint64_t after = folderSizeInBytes(downloader.diskFolder());
  cacheFolderSize_ = before > after ? before - after : 0;
  cacheSize_ = readableByteSize(cacheFolderSize_);
  showStatusBarMessage(Value(std::string(kClearedCacheMessage) + *cacheSize_));
}

// ---- Screens opened ----

void SettingViewController::pushOrPresent(UIViewControllerPtr screen) {
  if (!screen) return;
  UINavigationController* navigation = nullptr;
  if (UITabBarController* tabs = tabBarController()) navigation = tabs->navigationController();
  if (!navigation) navigation = navigationController();
  if (navigation) {
    navigation->pushViewController(std::move(screen), true);
    return;
  }
  presentViewController(std::make_shared<KWNavigationController>(std::move(screen)), true);
}

void SettingViewController::gotoUserCenterViewController() {
  UINavigationController* navigation = navigationController();
  if (!navigation) return;
  UIViewControllerPtr screen;
  auto user = std::dynamic_pointer_cast<BBSUser>(Settings::defaultSetting()->currentUser());
  if (user && user->logined()) {
    screen = getUserAccountViewController();
    if (!screen) return;
    if (auto page = std::dynamic_pointer_cast<AuthorPageShowing>(screen)) {
      page->setAuthor(getCurrentAuthor());
    } else {
      qlog(screen->className() + " does not take a member");
    }
  } else {
    screen = getAddUserViewController();
  }
  if (screen) navigation->pushViewController(std::move(screen), true);
}

BBSAuthorPtr SettingViewController::getCurrentAuthor() {
  return Settings::defaultSetting()->currentUserAuthor();
}

UIViewControllerPtr SettingViewController::getUserAccountViewController() {
  return viewControllerNamed("UserAccountViewController", "UserAccountViewController");
}

UIViewControllerPtr SettingViewController::getAddUserViewController() {
  return viewControllerNamed("AddUserViewController", AddUserViewController::kInterfaceFile);
}

void SettingViewController::gotoWordsViewController() {
  pushOrPresent(viewControllerNamed("CustomComWordsViewController",
                                    CustomComWordsViewController::kInterfaceFile));
}

void SettingViewController::gotoShowBlackListViewController() {
  auto screen = std::dynamic_pointer_cast<KWBlackListViewController>(viewControllerNamed(
      "KWBlackListViewController", KWBlackListViewController::kInterfaceFile));
  if (!screen) return;
  screen->setMDataSource(Settings::defaultSetting()->getFilterPosters());
  pushOrPresent(screen);
}

void SettingViewController::gotoHelpViewController() {
  UIViewControllerPtr screen = viewControllerNamed("HelpViewController", "HelpViewController");
  if (!screen) return;
  UINavigationController* navigation = nullptr;
  if (!settingsOnPad()) {
    if (UITabBarController* tabs = tabBarController()) navigation = tabs->navigationController();
  }
  if (!navigation) navigation = navigationController();
  if (navigation) navigation->pushViewController(std::move(screen), true);
}

void SettingViewController::gotoWeatherController(const ObjectPtr&) {
  UIViewControllerPtr screen = viewControllerNamed("AddSearchViewController", "AddSearchViewController");
  if (!screen) return;
  if (auto search = std::dynamic_pointer_cast<CitySearchScreen>(screen)) {
    search->setCitySearchDelegate(std::weak_ptr<CitySearchDelegate>(settingSelf()));
  } else {
    qlog(screen->className() + " does not tell which city was chosen");
  }
  if (settingsOnPad()) screen->setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
  citySearch_ = screen;
  UIViewController* presenter = this;
  if (UITabBarController* tabs = tabBarController()) {
    presenter = tabs;
    if (UIViewController* split = tabs->splitViewController()) presenter = split;
  }
  viewControllerPresentViewController(*presenter, std::move(screen));
}

void SettingViewController::SearchViewControllerSelected(const std::optional<Dictionary>& row) {
  if (row) {
    std::shared_ptr<CalWeatherServices> weather = CalWeatherServices::sharedCalWeather();
    const int result = weather ? weather->changeCurrentCityToItem(Value(*row)) : 1;
    if (result != 1) Settings::defaultSetting()->setHasWeather(true);
    reloadTable();
  }
  if (UIViewControllerPtr search = citySearch_) {
    citySearch_.reset();
    if (UIViewController* presenter = search->presentingViewController()) {
      presenter->dismissViewControllerAnimated(true);
    }
  }
}

void SettingViewController::popCurrentViewController() {
  UINavigationController* navigation = navigationController();
  if (navigation && navigation->viewControllers().size() == 1) {
    dismissViewControllerAnimated(true);
  } else if (navigation) {
    navigation->popViewControllerAnimated(true);
  }
}

// ---- Notifications ----

void SettingViewController::weahterCityChangeAction(const Notification&) {
  if (!isHaveWeather()) return;
  auto settings = Settings::defaultSetting();
  settings->setUseGPSToLocalCity(false);
  settings->setHasWeather(true);
  settings->saveSetting();
  reloadTable();
}

void SettingViewController::inReviewChange(const Notification&) {
  items_ = dataSource();
  reloadTable();
}

void SettingViewController::reloadTable() {
  if (tableView()) tableView()->reloadData();
}

// ---- Life cycle ----

void SettingViewController::viewDidLoad() {
  BBSPullRefreshTableViewController::viewDidLoad();
  setTitle(std::string(kTitle));
}

void SettingViewController::viewWillAppear(bool animated) {
  BBSPullRefreshTableViewController::viewWillAppear(animated);
  UITabBarController* tabs = tabBarController();
  std::shared_ptr<UINavigationItem> tabItem = tabs ? tabs->navigationItem() : nullptr;
  if (!settingsOnPad() && tabItem) tabItem->setLeftBarButtonItem(nullptr);
  if (tabItem) {
    tabItem->setRightBarButtonItem(nullptr);
    tabItem->setTitleView(nullptr);
    tabItem->setTitle(std::string(kBarTitle));
  }
}

void SettingViewController::viewDidAppear(bool animated) {
  BBSPullRefreshTableViewController::viewDidAppear(animated);
  items_ = dataSource();
  reloadTable();
}

void SettingViewController::addObservers() {
  BBSPullRefreshTableViewController::addObservers();
  std::weak_ptr<SettingViewController> weak = settingSelf();
  auto& center = NotificationCenter::defaultCenter();
  center.addObserver(this, kCityGPSFindNotification, nullptr, [weak](const Notification& n) {
    if (auto screen = weak.lock()) screen->weahterCityChangeAction(n);
  });
  center.addObserver(this, kAppReviewChangeNotification, nullptr, [weak](const Notification& n) {
    if (auto screen = weak.lock()) screen->inReviewChange(n);
  });
}

void SettingViewController::removeObservers() {
  BBSPullRefreshTableViewController::removeObservers();
  auto& center = NotificationCenter::defaultCenter();
  center.removeObserver(this, kCityGPSFindNotification);
  center.removeObserver(this, kAppReviewChangeNotification);
}

}  // namespace qimu
