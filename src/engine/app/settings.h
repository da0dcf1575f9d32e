#pragma once
// Settings: the one settings object of the application. It holds the user's choices (theme,
// text brightness, font size, picture loading, history length, weather panel, list options),
// the stored account name and password, the board tree and the user's own boards, the black
// list of posters and the favourite boards, and the colours every screen paints with for the
// day and the night theme.
//
// The shared object (defaultSetting) is read once from the keyed archive under the user-defaults
// key "setting" and written back by saveSetting: when the theme or the picture loading changes,
// when a board is added to or removed from the user's areas, when a screen asks, and when the
// application leaves the foreground. Building or decoding a settings object never saves; only
// changes made after it is complete do, so reading the store can never overwrite it with a
// half-restored copy.
//
// Key-value observation: the setters of "night", "threadBKOption", "brightness", "fontType" and
// "webSliderLeft" notify observers (Observable) after they have done their work; for "night"
// and "brightness" the colours are already rebuilt when observers are called.
//
// The black list lives in the Documents file "filterposters" (a keyed archive whose root is an
// array of texts); its operations are guarded by the object's lock. The notification
// "__KW_BL_VC_CHANGED__" whose object is an array of texts replaces the black list and saves it.
//
// Recovery: a value under "setting" that cannot be used (not an archive, an unreadable archive,
// or an archive of another class) is copied aside under "setting.corrupt" (or the first free
// "setting.corrupt-N") and the defaults take its place; an unreadable archive is also removed
// from "setting", one of another class stays until the next save replaces it. A "filterposters"
// file that is not an archive of an array of texts is moved aside as "filterposters.corrupt"
// and the black list starts empty.
//
// Main thread, except the black list, which any thread may use.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/settings_login_bridge.h"
#include "engine/model/bbs_area.h"
#include "engine/model/bbs_author.h"
#include "engine/model/bbs_topic.h"
#include "engine/model/reading_choices.h"
#include "engine/model/record_coding.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/object.h"
#include "platform/net/http_cookie.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_font.h"

namespace qimu {

// The user-defaults key of the archived settings.
inline constexpr char kSettingUserDefaultsKey[] = "setting";
// The Documents file of the black list.
inline constexpr char kFilterPostersFileName[] = "filterposters";
// Posted by the black-list editor with the whole new black list (array of texts) as object.
inline constexpr char kBlackListChangedNotification[] = "__KW_BL_VC_CHANGED__";

using BBSAreaList = std::vector<BBSAreaPtr>;
using BBSTopicList = std::vector<BBSTopicPtr>;

class Settings : public Object, public Coding, public Observable, public ReadingChoices {
 public:
  // The application context's object, read from the user defaults on first use (defaults
  // when there is nothing usable there). Every part of the application reaches the settings
  // through it.
  static std::shared_ptr<Settings> defaultSetting();

  // A new object with the defaults (init, then initCommon). It does not save.
  static std::shared_ptr<Settings> create();

  // A bare object (no defaults, no observation): what the class registry and the archive
  // decoder create before initWithCoder. Use create() or defaultSetting() otherwise.
  Settings();
  ~Settings() override;
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // The login manager's bridge (null removes it; the answers are then nothing or NO).
  static void setLoginBridge(std::shared_ptr<SettingsLoginBridge> bridge);

  std::string className() const override { return "Settings"; }

  // ---- Keyed archive (the 22 keys, named after the properties) ----
  void encodeWithCoder(KeyedArchiver& coder) const override;
  // Runs init, then calls the setter of every key present in the archive, in table order.
  // A decoded webSliderLeft above 2 becomes 1.
  void initWithCoder(KeyedUnarchiver& coder) override;

  // ---- Saving ----
  // Writes the archive under "setting", synchronises the user defaults, then saves the
  // black list. Nothing while the object is being built or decoded.
  void saveSetting();
  // The same (the application delegate calls it on leaving the foreground and at exit).
  void didChangeUpdate();

  // ---- Stored values ----
  const OptString& username() const { return username_; }
  void setUsername(OptString value) { username_ = std::move(value); }
  const OptString& password() const { return password_; }
  void setPassword(OptString value) { password_ = std::move(value); }

  bool loadImage() const override { return loadImage_; }
  // Stores and saves only when the value changes.
  void setLoadImage(bool value);
  bool autoFullScreen() const { return autoFullScreen_; }
  void setAutoFullScreen(bool value) { autoFullScreen_ = value; }
  bool enableFastOperation() const { return enableFastOperation_; }
  void setEnableFastOperation(bool value) { enableFastOperation_ = value; }

  int32_t fontType() const { return fontType_; }
  // Notifies "fontType".
  void setFontType(int32_t value);
  int32_t historyEntry() const override { return historyEntry_; }
  void setHistoryEntry(int32_t value) { historyEntry_ = value; }
  int32_t filterOption() const { return filterOption_; }
  void setFilterOption(int32_t value) { filterOption_ = value; }
  int32_t favorOption() const { return favorOption_; }
  void setFavorOption(int32_t value) { favorOption_ = value; }

  bool night() const { return night_; }
  // Stores the flag, rebuilds the colours, saves, then notifies "night".
  void setNight(bool value);
  int64_t brightness() const { return brightness_; }
  // Stores the value when it lies in 50...255, else 80; rebuilds frontColor and
  // frontGrayColor; notifies "brightness". Does not save.
  void setBrightness(int64_t value);
  int64_t webSliderLeft() const { return webSliderLeft_; }
  // Notifies "webSliderLeft".
  void setWebSliderLeft(int64_t value);
  bool hasWeather() const { return hasWeather_; }
  void setHasWeather(bool value) { hasWeather_ = value; }
  bool useGPSToLocalCity() const { return useGPSToLocalCity_; }
  void setUseGPSToLocalCity(bool value) { useGPSToLocalCity_ = value; }
  float favorVersion() const { return favorVersion_; }
  void setFavorVersion(float value) { favorVersion_ = value; }
  // Response-cache storage mode of page requests: 0 none, 1 and 2.
  int32_t cacheModal() const override { return cacheModal_; }
  void setCacheModal(int32_t value) { cacheModal_ = value; }
  int64_t threadBKOption() const { return threadBKOption_; }
  // Stores the option, sets the backgrounds it gives, notifies "threadBKOption". Does not save.
  void setThreadBKOption(int64_t value);
  bool showTip1() const { return showTip1_; }
  void setShowTip1(bool value) { showTip1_ = value; }

  // ---- Colours (rebuilt from night, brightness and threadBKOption) ----
  // Rebuilds the twelve theme colours.
  void udpateColors();
  const UIColor& frontColor() const { return frontColor_; }
  const UIColor& frontGrayColor() const { return frontGrayColor_; }
  const UIColor& hightLightColor() const { return hightLightColor_; }
  const UIColor& blockColor() const { return blockColor_; }
  const UIColor& borderColor() const { return borderColor_; }
  const UIColor& seperateColor() const { return seperateColor_; }
  const UIColor& backgroundColor() const { return backgroundColor_; }
  const UIColor& backgroundColor2() const { return backgroundColor2_; }
  const UIColor& line3D1() const { return line3D1_; }
  const UIColor& line3D2() const { return line3D2_; }
  const UIColor& navLine() const { return navLine_; }
  const UIColor& tabLine() const { return tabLine_; }
  // The four day page backgrounds, for options 0 to 3.
  const std::vector<UIColor>& threadBKColors() const { return threadBKColors_; }

  // ---- Derived answers ----
  // "night" at night, else "day" followed by threadBKOption.
  std::string threadCssModel() const;
  // Platform style numbers: dark keyboard 1 / default 0; black opaque action sheet 1 /
  // default 0; white activity indicator 1 / grey 2; black bar 1 / default 0.
  int keyboardAppearance() const;
  int actionSheetStyle() const;
  int activityIndicatorViewStyle() const;
  int barStyle() const;
  // "bbs_thumbnail_placeholder_nt.png" at night, else "bbs_thumbnail_placeholder.png".
  std::string placeholderImageName() const;
  // The image resource of that name; nothing when the application has none.
  std::optional<UIImage> placeholderImage() const;
  UIColor titleSelectedColor() const;
  UIColor cellNameDayColor() const;
  UIColor cellTitleTextAtNightVisitedColor() const;
  UIFont readedTextFont() const;
  // Both username and password are non-empty.
  bool isHaveUserNameAndPwd() const;
  // The main screen's brightness (0 to 1); on systems before 5, reads 1.0 and writes nothing.
  float screenBrightness() const;
  void setScreenBrightness(float value);

  // ---- Login forwarding (through the installed SettingsLoginBridge) ----
  ObjectPtr currentUser() const;
  BBSAuthorPtr currentUserAuthor() const;
  bool isLogined() const;
  std::optional<std::vector<HttpCookie>> requestUseCustomCookies() const;
  OptString EULA() const;

  // ---- Black list ----
  // A copy of the list, loaded from "filterposters" on first use.
  std::vector<std::string> filterPosters();
  // NO for nothing; else whether the list holds an equal name.
  bool isFilterPoster(const OptString& name);
  // Appends the name (even when listed already); nothing for nothing. In memory only.
  void addFilterPoster(const OptString& name);
  // Removes every entry equal to the name; nothing for nothing. In memory only.
  void removeFilterPoster(const OptString& name);
  // Writes the list to "filterposters" (loading it first when needed).
  void saveFilterPosters();
  // A copy of the list, for the caller to keep or change.
  std::vector<std::string> getFilterPosters();
  // Replaces the list with the given one and writes the file; nothing for nothing.
  void upFilterPosters(const std::optional<std::vector<std::string>>& posters);
  // The observer of "__KW_BL_VC_CHANGED__": an array of texts as object replaces the list
  // (upFilterPosters); any other object is ignored.
  void blackListChangedNotification(const Notification& notification);
  // Whether the thread reader hides posts of black-listed posters.
  bool enableFilter() const { return enableFilter_; }
  void setEnableFilter(bool value) { enableFilter_ = value; }

  // ---- Board tree and favourite boards ----
  // Nothing without a board tree; the tree itself when the user has no areas; else a new
  // list of the tree's areas followed by the user's areas.
  std::optional<BBSAreaList> bbsArray() const;
  void setBbsArray(std::optional<BBSAreaList> areas) { bbsArray_ = std::move(areas); }
  // The user's areas (the areas to which the user added boards).
  const std::optional<BBSAreaList>& bbsDynamicArray() const { return bbsDynamicArray_; }
  void setBbsDynamicArray(std::optional<BBSAreaList> areas) { bbsDynamicArray_ = std::move(areas); }
  // Adds the board to the user's area equal to `area` (appending `area` itself to the user's
  // areas when none is equal) and saves when it was not there. NO when either is nothing.
  bool addTopic(const BBSTopicPtr& topic, const BBSAreaPtr& area);
  // Removes the board from the first user area equal to `area` and saves when it was there.
  // NO when either is nothing, else YES.
  bool removeTopic(const BBSTopicPtr& topic, const BBSAreaPtr& area);
  // NO when the board is nothing or a favourite. Otherwise the first user area equal to
  // `area` (any area for nothing) that holds the board loses it, the settings are saved and
  // the answer is YES; NO when there is none.
  bool setFavorTopic(const BBSTopicPtr& topic, const BBSAreaPtr& area);
  // The favourite boards; built on first use from copies of the boards of bbsArray() whose
  // favor is YES.
  BBSTopicList& favorTopics();
  void setFavorTopics(std::optional<BBSTopicList> topics) { favorTopics_ = std::move(topics); }
  // Keeps the favourite list (when one exists) in step with the board's favor: an equal
  // entry goes when the board is no longer a favourite; a copy is appended for a new one.
  void updateTopic(const BBSTopicPtr& topic);

 private:
  // init: the defaults; initCommon: brightness range, colours, backgrounds, observation.
  void init();
  void initCommon();
  // frontColor and frontGrayColor for the theme and the brightness.
  void updateFrontColors();
  std::vector<std::string>& loadedFilterPostersLocked();
  bool savingEnabled() const { return ready_; }

  OptString username_;
  OptString password_;
  bool loadImage_ = false;
  bool autoFullScreen_ = false;
  bool enableFastOperation_ = false;
  int32_t fontType_ = 0;
  int32_t historyEntry_ = 0;
  int32_t filterOption_ = 0;
  int32_t favorOption_ = 0;
  std::optional<BBSAreaList> bbsArray_;
  std::optional<BBSAreaList> bbsDynamicArray_;
  bool night_ = false;
  int64_t brightness_ = 0;
  int64_t webSliderLeft_ = 0;
  bool hasWeather_ = false;
  bool useGPSToLocalCity_ = false;
  float favorVersion_ = 0;
  int32_t cacheModal_ = 0;
  int64_t threadBKOption_ = 0;
  bool showTip1_ = false;
  bool enableFilter_ = false;
  std::optional<BBSTopicList> favorTopics_;

  UIColor frontColor_, frontGrayColor_, hightLightColor_, blockColor_, borderColor_, seperateColor_,
      backgroundColor_, backgroundColor2_, line3D1_, line3D2_, navLine_, tabLine_;
  std::vector<UIColor> threadBKColors_;
  std::vector<UIColor> listBKColors_;

  // The black list and its lock (the object's lock: recursive, as the black-list operations
  // call one another).
  std::recursive_mutex filterLock_;
  std::optional<std::vector<std::string>> filterPosters_;
  // The file exists but could not be read: it is never overwritten.
  bool filterFileBlocked_ = false;

  // True once the object is complete (after create() or initWithCoder); saving waits for it.
  bool ready_ = false;
  bool observing_ = false;
};

using SettingsPtr = std::shared_ptr<Settings>;

}  // namespace qimu
