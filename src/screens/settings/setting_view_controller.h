#pragma once
// SettingViewController: the settings tab. A grouped table built from row descriptions, each
// row bound by name to a value of the one Settings object or to a screen it opens:
//
//   - switches (black list on, automatic pictures) and sliders (screen and text brightness)
//     write the settings at once, without saving them (the settings are saved when the
//     application goes to the background);
//   - button rows open an action sheet whose answer writes the setting, saves the settings
//     and refreshes the table (theme, font size, history size, fast slider side); because the
//     settings notify their observers, an open thread page follows at once;
//   - the weather city row turns the weather off, on by location, or on with a city chosen in
//     the city search screen, talking to the weather controller through the class registry;
//   - other rows open the user centre (or the login screen), the black list, the common
//     phrases and the help page; the last row clears the picture cache after a warning.
//
// A row description is a dictionary with the keys "type" ("button", "switch", "slider"),
// "value" (the name of a value method of the screen, or a literal text shown as it is),
// "lable", "tag" (the row's number as a decimal text) and the optional "style".
//
// Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/cal_weather_services.h"
#include "engine/model/bbs_author.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/ui_action_sheet.h"
#include "screens/lists/bbs_pull_refresh_table_view_controller.h"

namespace qimu {

class UISlider;
class UISwitch;

class SettingViewController : public BBSPullRefreshTableViewController,
                              public UIActionSheetDelegate,
                              public CitySearchDelegate {
 public:
  // Row numbers.
  enum : long {
    kUserCenterTag = 1080,
    kThemeTag = 1090,
    kDownloadImageTag = 1091,
    kImageModeTag = 1092,
    kFontSizeTag = 1093,
    kHistorySizeTag = 1094,
    kWebSliderTag = 1095,
    kScreenBrightnessTag = 2090,
    kTextBrightnessTag = 2091,
    kWeiboTag = 3090,
    kWeatherCityTag = 3091,
    kCommonPhrasesTag = 3092,
    kHelpTag = 3093,
    kBlackListTag = 3094,
    kEnableFilterTag = 3095,
    kClearCacheTag = 5000,
  };
  // The notifications the screen sends (the weather choice, a number 0 to 3) and hears.
  static constexpr char kSetWeatherAttributeNotification[] = "SET_WEATHER_ATTRIBUTE_NOTIFICATON";
  static constexpr char kCityGPSFindNotification[] = "CITY_GPS_FIND_NOTIFICATION";
  static constexpr char kAppReviewChangeNotification[] = "APP_REVIEW_CHANGE";
  static constexpr char kTitle[] = "设置";
  static constexpr char kBarTitle[] = "偏好设置";
  static constexpr char kOutOfRange[] = "ERROR";
  static constexpr char kNotLoggedIn[] = "尚未登录 >";
  static constexpr char kNoWeather[] = "不使用天气";
  static constexpr char kCancelTitle[] = "取消";
  static constexpr char kPadDestructiveTitle[] = "取消操作";
  static constexpr char kClearCacheAlertTitle[] = "警告";
  static constexpr char kClearCacheAlertMessage[] = "是否确定清除缓存";
  static constexpr char kClearCacheConfirm[] = "确定";
  // The text slider's range (the stored brightness stays within 76..178 of 255).
  static constexpr double kTextBrightnessMinimum = 0.3;
  static constexpr double kTextBrightnessMaximum = 0.7;

  SettingViewController() = default;
  explicit SettingViewController(std::string nibName)
      : BBSPullRefreshTableViewController(std::move(nibName)) {}
  ~SettingViewController() override;
  std::string className() const override { return "SettingViewController"; }

  // ---- Rows ----
  // The sections of row descriptions.
  virtual std::vector<std::vector<Dictionary>> dataSource();
  const std::vector<std::vector<Dictionary>>& items() const { return items_; }
  // The row shown at the index path; nullptr outside the table.
  const Dictionary* rowAt(const NSIndexPath& indexPath) const;
  // The text a row shows as its value: its value method's answer, else the "value" text
  // itself; nothing for a row without "value".
  std::optional<std::string> rowValueText(const Dictionary& row);
  // The value method named `name`; nothing when the screen has no such method.
  virtual std::optional<std::string> valueForMethod(const std::string& name);

  // ---- Value methods ----
  std::string userCenter();
  std::string enableFilter();
  std::string downloadImage();
  std::string isNightMode();
  std::string viewMode();
  std::string fontSize();
  std::string historySize();
  std::string webSliderLeft();
  std::string screenBrighness();
  std::string screenConstract();
  std::string weatherCity();
  std::string weiboAccount() { return ""; }
  std::string toString() { return ">"; }
  OptString EULA();

  // ---- Hooks ----
  bool showPullRefresh() override { return false; }
  virtual bool enableUserMsg() { return false; }
  bool needAddImagBackButton() override;
  CGSize popPreferredContentSize() const override { return {320, 530}; }
  virtual bool isHaveWeather() { return true; }
  virtual bool isHaveUserCenter() { return true; }
  std::optional<std::string> navTitleViewText() override { return std::string(kBarTitle); }

  // ---- Table ----
  long numberOfSectionsInTableView(UITableView& tableView) override;
  long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
  UITableViewCellPtr tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                    const NSIndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView& tableView,
                                        const NSIndexPath& indexPath) override;

  // ---- Actions ----
  // A row's cell was tapped; its tag is the row's.
  void didButtonClick(const UIViewPtr& cell);
  void didButtonClickTag(long tag);
  void didSwitchChanged(UISwitch& control);
  void didSliderChanged(UISlider& slider);
  // The action sheet of a row; nothing for a tag without one.
  std::shared_ptr<UIActionSheet> actionSheetForTag(long tag);
  void actionSheet(UIActionSheet& sheet, long buttonIndex) override;
  void clearCache();

  // ---- Screens opened ----
  void gotoUserCenterViewController();
  virtual BBSAuthorPtr getCurrentAuthor();
  virtual UIViewControllerPtr getUserAccountViewController();
  virtual UIViewControllerPtr getAddUserViewController();
  void gotoWordsViewController();
  void gotoShowBlackListViewController();
  void gotoHelpViewController();
  void gotoWeatherController(const ObjectPtr& sender);
  void gotoAppsWallViewController() {}
  void gotoReportViewController() {}
  void gotoWeibo(long index) { (void)index; }
  void popCurrentViewController();
  // The city search's answer: a city row of the city database, or nothing.
  void SearchViewControllerSelected(const std::optional<Dictionary>& row) override;

  // ---- Notifications ----
  void weahterCityChangeAction(const Notification& notification);
  void inReviewChange(const Notification& notification);

  // ---- Life cycle ----
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void addObservers() override;
  void removeObservers() override;

  // ---- Unused fields ----
  const OptString& isDownloadNext() const { return isDownloadNext_; }
  const OptString& cacheSize() const { return cacheSize_; }
  uint64_t cacheFolderSize() const { return cacheFolderSize_; }

 protected:
  std::shared_ptr<SettingViewController> settingSelf();
  // Pushes on the tab bar controller's navigation controller, else on the screen's own, else
  // presents it in a navigation controller of its own.
  void pushOrPresent(UIViewControllerPtr screen);
  void reloadTable();

 private:
  void postWeatherAttribute(int value);

  std::vector<std::vector<Dictionary>> items_;
  UIViewControllerPtr citySearch_;
  OptString isDownloadNext_;
  OptString cacheSize_;
  uint64_t cacheFolderSize_ = 0;
};

}  // namespace qimu
