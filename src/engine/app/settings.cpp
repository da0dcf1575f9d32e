/*
 * Restores the application's settings from a keyed archive or builds defaults, derives the day and
 * night colours from them, and writes them back. defaultSetting reads the user defaults under a
 * lock and decodes through initWithCoder, which runs init first and then lays the stored values
 * over it by calling the setters. Until ready_ is set, saveSetting returns, so these setters can
 * run during a build without touching the store. Theme colours are cached members, so a change to
 * night, brightness or the page option has to go through its setter. Login questions go to an
 * installed bridge.
 */
#include "engine/app/settings.h"

#include <atomic>
#include <utility>

#include "common/app/utility.h"
#include "common/drawing/uicolor_ex.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"

namespace qimu {

namespace {

// Day page backgrounds (backgroundColor2, threadBKColors) and list backgrounds
// (backgroundColor) for threadBKOption 0 to 3.
constexpr const char* kPageBackgrounds[4] = {"FFFFFFFF", "FCFFFCFF", "F9F9EBFF", "FDF7FCFF"};
// Paired by index with the page backgrounds: option 2 gives F9F9EBFF for pages and f7f7e0FF for
// lists, so both tables need an entry for each option that isDayOption accepts.
constexpr const char* kListBackgrounds[4] = {"F7F7F7FF", "F8FDF8FF", "f7f7e0FF", "F4E8F2FF"};

constexpr int64_t kDefaultBrightness = 80;

// The mutex covers the whole first load, so two threads that ask at the same moment get the same
// object rather than one each.
struct SharedSettings {
  std::mutex mutex;
  SettingsPtr object;
};

SharedSettings& shared() {
  return AppContext::current().state<SharedSettings>();
}

struct LoginBridgeSlot {
  std::mutex mutex;
  std::shared_ptr<SettingsLoginBridge> bridge;
};

LoginBridgeSlot& loginBridgeSlot() {
  return AppContext::current().state<LoginBridgeSlot>();
}

// Hands out a copy of the pointer made under the lock. The caller then talks to the bridge without
// holding the lock, and its copy keeps the bridge alive even when setLoginBridge replaces it
// meanwhile.
std::shared_ptr<SettingsLoginBridge> loginBridge() {
  LoginBridgeSlot& slot = loginBridgeSlot();
  std::lock_guard lock(slot.mutex);
  return slot.bridge;
}

// The main screen's brightness (0 to 1): the headless screen keeps the value it is given.
struct ScreenBrightness {
  // Atomic, so it can be read and stored without a lock. It is not part of the settings archive.
  std::atomic<float> value{0.5f};
};

std::atomic<float>& mainScreenBrightness() {
  return AppContext::current().state<ScreenBrightness>().value;
}

UIColor grey(double white) {
  return UIColor::colorWithWhite(white, 1.0);
}

// Guards the indexing of both background tables, since setThreadBKOption stores any number: option
// 4 would read past their four entries.
bool isDayOption(int64_t option) {
  return option >= 0 && option <= 3;
}

// Both ends count: 50 and 255 are kept, 49 and 256 are not. The upper end matches the division by
// 255 in the colour code, so a value in range never gives a white above 1.
bool inBrightnessRange(int64_t value) {
  return value >= 50 && value <= 255;
}

// Copies an unusable stored setting aside, so that it is never lost to the next save.
void keepValueAside(UserDefaults& defaults, std::string_view key) {
  if (auto kept = defaults.keepValueAside(key)) {
    qlog("Settings: the unusable value of \"" + std::string(key) + "\" is kept as \"" + *kept +
         "\"");
  }
}

}  // namespace

// ---- Creation ----

Settings::Settings() = default;

Settings::~Settings() {
  // The observer registered in initCommon captures a bare this, so it has to go before the object
  // does. An object that never ran initCommon has nothing to remove.
  if (observing_) NotificationCenter::defaultCenter().removeObserver(this);
}

// init calls setNight, which runs saveSetting; with ready_ still false that call does nothing.
// Setting ready_ earlier would write plain defaults over the stored settings.
SettingsPtr Settings::create() {
  auto settings = std::make_shared<Settings>();
  settings->init();
  settings->ready_ = true;
  return settings;
}

// The lock is held through decoding or creation. The mutex is not recursive, so code reached from
// initWithCoder or init must not ask for defaultSetting again on the same thread. Once the slot is
// filled, later calls return its object without looking at the user defaults.
SettingsPtr Settings::defaultSetting() {
  SharedSettings& slot = shared();
  std::lock_guard lock(slot.mutex);
  if (slot.object) return slot.object;

  UserDefaults& defaults = UserDefaults::standard();
  Value stored = defaults.objectForKey(kSettingUserDefaultsKey);
  if (!stored.isAbsent()) {
    if (const Data* data = stored.data()) {
      auto root = unarchiveObjectWithData(*data);
      if (!root) {
        // Unreadable: kept aside, removed from its key, defaults take its place.
        keepValueAside(defaults, kSettingUserDefaultsKey);
        // The copy is made first: removing the key before keepValueAside would leave nothing to
        // copy.
        defaults.removeObjectForKey(kSettingUserDefaultsKey);
        defaults.synchronize();
        qlog(root.error().localizedDescription());
      } else if (auto settings = root->objectAs<Settings>()) {
        slot.object = std::move(settings);
      } else {
        // An archive of another class stays where it is until the next save replaces it.
        keepValueAside(defaults, kSettingUserDefaultsKey);
      }
    } else {
      keepValueAside(defaults, kSettingUserDefaultsKey);
    }
  }
  // The slot is still empty here when the key is absent or its value failed one of the checks
  // above. The fresh object is not written now but at the next save.
  if (!slot.object) slot.object = create();
  return slot.object;
}

void Settings::setLoginBridge(std::shared_ptr<SettingsLoginBridge> bridge) {
  LoginBridgeSlot& slot = loginBridgeSlot();
  std::lock_guard lock(slot.mutex);
  slot.bridge = std::move(bridge);
}

// Members not set here, such as historyEntry_, favorOption_, threadBKOption_ and the account, keep
// what they hold, which on a fresh object is 0 or nothing. setNight already builds the colours
// once; initCommon builds them again after it has checked brightness_.
void Settings::init() {
  loadImage_ = true;
  autoFullScreen_ = true;
  enableFastOperation_ = true;
  fontType_ = 1;
  filterOption_ = 0;
  setNight(false);
  hasWeather_ = true;
  useGPSToLocalCity_ = true;
  webSliderLeft_ = 0;
  favorVersion_ = 0;
  cacheModal_ = 0;
  enableFilter_ = true;
  bbsDynamicArray_ = BBSAreaList{};
  initCommon();
}

// Can run again on the same object, as when initWithCoder is called on one that create() made: the
// lists are cleared first, so they hold four colours and not eight, and observing_ keeps the
// observer from being added twice.
void Settings::initCommon() {
  // On a fresh object brightness_ is 0, which fails the range test and becomes 80. This has to
  // precede udpateColors, which uses the value for the night colours.
  if (!inBrightnessRange(brightness_)) brightness_ = kDefaultBrightness;
  threadBKColors_.clear();
  listBKColors_.clear();
  for (int i = 0; i < 4; ++i) {
    threadBKColors_.push_back(kw_colorWithString(kPageBackgrounds[i]));
    listBKColors_.push_back(kw_colorWithString(kListBackgrounds[i]));
  }
  udpateColors();
  if (!observing_) {
    observing_ = true;
    NotificationCenter::defaultCenter().addObserver(
        this, kBlackListChangedNotification, nullptr,
        [this](const Notification& notification) { blackListChangedNotification(notification); });
  }
}

// ---- Keyed archive ----

void Settings::encodeWithCoder(KeyedArchiver& coder) const {
  // Members are written under the same key names and number widths that initWithCoder reads. A new
  // stored member needs a line in both methods, or it falls back to its default when the settings
  // are next decoded.
  coder.encodeObject(textValue(username_), "username");
  coder.encodeObject(textValue(password_), "password");
  coder.encodeBool(loadImage_, "loadImage");
  coder.encodeBool(autoFullScreen_, "autoFullScreen");
  coder.encodeBool(enableFastOperation_, "enableFastOperation");
  coder.encodeInt32(fontType_, "fontType");
  coder.encodeInt32(historyEntry_, "historyEntry");
  coder.encodeInt32(filterOption_, "filterOption");
  coder.encodeInt32(favorOption_, "favorOption");
  // The stored tree is written, not the result of bbsArray(), which adds the user's areas to it.
  // With that result the areas would come back once inside the tree and again from
  // bbsDynamicArray.
  coder.encodeObject(bbsArray_ ? recordListValue(*bbsArray_) : Value(), "bbsArray");
  coder.encodeObject(bbsDynamicArray_ ? recordListValue(*bbsDynamicArray_) : Value(),
                     "bbsDynamicArray");
  coder.encodeBool(night_, "night");
  coder.encodeInteger(brightness_, "brightness");
  coder.encodeInteger(webSliderLeft_, "webSliderLeft");
  coder.encodeBool(hasWeather_, "hasWeather");
  coder.encodeBool(useGPSToLocalCity_, "useGPSToLocalCity");
  coder.encodeFloat(favorVersion_, "favorVersion");
  coder.encodeInt32(cacheModal_, "cacheModal");
  coder.encodeInteger(threadBKOption_, "threadBKOption");
  coder.encodeBool(showTip1_, "showTip1");
  coder.encodeBool(enableFilter_, "enableFilter");
  coder.encodeObject(favorTopics_ ? recordListValue(*favorTopics_) : Value(), "favorTopics");
}

void Settings::initWithCoder(KeyedUnarchiver& coder) {
  // Cleared first because setLoadImage and setNight would otherwise save in the middle of
  // decoding, also when the object was complete before. init then supplies a value for whatever
  // the archive lacks, and the setters apply their own rules to stored values: a stored brightness
  // of 30 becomes 80.
  ready_ = false;
  init();
  auto has = [&coder](std::string_view key) { return coder.containsValueForKey(key); };
  if (has("username")) setUsername(decodeText(coder, "username"));
  if (has("password")) setPassword(decodeText(coder, "password"));
  if (has("loadImage")) setLoadImage(coder.decodeBool("loadImage"));
  if (has("autoFullScreen")) setAutoFullScreen(coder.decodeBool("autoFullScreen"));
  if (has("enableFastOperation")) setEnableFastOperation(coder.decodeBool("enableFastOperation"));
  if (has("fontType")) setFontType(coder.decodeInt32("fontType"));
  if (has("historyEntry")) setHistoryEntry(coder.decodeInt32("historyEntry"));
  if (has("filterOption")) setFilterOption(coder.decodeInt32("filterOption"));
  if (has("favorOption")) setFavorOption(coder.decodeInt32("favorOption"));
  if (has("bbsArray")) setBbsArray(recordListFrom<BBSArea>(coder.decodeObject("bbsArray")));
  if (has("bbsDynamicArray")) {
    setBbsDynamicArray(recordListFrom<BBSArea>(coder.decodeObject("bbsDynamicArray")));
  }
  if (has("night")) setNight(coder.decodeBool("night"));
  if (has("brightness")) setBrightness(coder.decodeInteger("brightness"));
  if (has("webSliderLeft")) {
    int64_t left = coder.decodeInteger("webSliderLeft");
    // A stored 3 becomes 1, while 0, 1, 2 and negative numbers pass unchanged. The limit applies
    // to decoding alone; setWebSliderLeft itself takes any number.
    setWebSliderLeft(left > 2 ? 1 : left);
  }
  if (has("hasWeather")) setHasWeather(coder.decodeBool("hasWeather"));
  if (has("useGPSToLocalCity")) setUseGPSToLocalCity(coder.decodeBool("useGPSToLocalCity"));
  if (has("favorVersion")) setFavorVersion(coder.decodeFloat("favorVersion"));
  if (has("cacheModal")) setCacheModal(coder.decodeInt32("cacheModal"));
  if (has("threadBKOption")) setThreadBKOption(coder.decodeInteger("threadBKOption"));
  if (has("showTip1")) setShowTip1(coder.decodeBool("showTip1"));
  if (has("enableFilter")) setEnableFilter(coder.decodeBool("enableFilter"));
  if (has("favorTopics"))
    setFavorTopics(recordListFrom<BBSTopic>(coder.decodeObject("favorTopics")));
  ready_ = true;
}

// ---- Saving ----

void Settings::saveSetting() {
  if (!savingEnabled()) return;
  // The archiver takes the root as a shared pointer. An object that no shared_ptr owns, for
  // example one on the stack, has none to give, and the method then returns before the black list
  // is saved as well.
  ObjectPtr self = weak_from_this().lock();
  if (!self) {
    qlog("Settings: only a shared settings object can be saved");
    return;
  }
  auto data = archivedDataWithRootObject(Value(std::move(self)));
  // A failed archive leaves the earlier stored settings in place. The black list is still saved
  // afterwards, since it has its own file.
  if (!data) {
    qlog("Settings: cannot archive the settings: " + data.error().localizedDescription());
  } else {
    UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.setObject(Value(std::move(*data)), kSettingUserDefaultsKey)) {
      qlog("Settings: the user defaults refused the settings");
    }
    defaults.synchronize();
  }
  saveFilterPosters();
}

void Settings::didChangeUpdate() {
  saveSetting();
}

// ---- Setters with effects ----

void Settings::setLoadImage(bool value) {
  // A save archives the whole object and also runs saveFilterPosters, so an unchanged value is
  // dropped here.
  if (loadImage_ == value) return;
  loadImage_ = value;
  saveSetting();
}

// Notifies even when the value is unchanged and does not save; the new value reaches the store
// with the next saveSetting.
void Settings::setFontType(int32_t value) {
  int32_t old = fontType_;
  fontType_ = value;
  didChangeValueForKey("fontType", Value(value), Value(old));
}

// Has no check for an unchanged value, so setting the same theme again still rebuilds the colours,
// saves and notifies.
void Settings::setNight(bool value) {
  bool old = night_;
  night_ = value;
  udpateColors();
  saveSetting();
  didChangeValueForKey("night", Value(value), Value(old));
}

// Observers get the stored number, not the one passed in: 300 is stored and reported as 80. Of the
// cached colours only the two front ones use brightness_, so the others need no rebuild, and by
// day even those two come out the same.
void Settings::setBrightness(int64_t value) {
  int64_t old = brightness_;
  brightness_ = inBrightnessRange(value) ? value : kDefaultBrightness;
  updateFrontColors();
  didChangeValueForKey("brightness", Value(brightness_), Value(old));
}

void Settings::setWebSliderLeft(int64_t value) {
  int64_t old = webSliderLeft_;
  webSliderLeft_ = value;
  didChangeValueForKey("webSliderLeft", Value(value), Value(old));
}

// At night the option is stored but the backgrounds remain the night ones; setNight(false) later
// reaches udpateColors, which reads the option again. By day, option 1 gives FCFFFCFF for pages
// and F8FDF8FF for lists.
void Settings::setThreadBKOption(int64_t value) {
  int64_t old = threadBKOption_;
  threadBKOption_ = value;
  if (night_) {
    backgroundColor2_ = kw_colorWithString("181818FF");
  } else if (isDayOption(value)) {
    backgroundColor2_ = kw_colorWithString(kPageBackgrounds[value]);
    backgroundColor_ = kw_colorWithString(kListBackgrounds[value]);
  } else {
    backgroundColor2_ = UIColor::whiteColor();
  }
  didChangeValueForKey("threadBKOption", Value(value), Value(old));
}

// ---- Colours ----

void Settings::updateFrontColors() {
  // With brightness 80, frontColor_ at night has white 80 / 255, about 0.31, and frontGrayColor_
  // 80 * 0.667 / 255, about 0.21. By day both are fixed, whatever the brightness.
  if (night_) {
    frontColor_ = grey(static_cast<double>(brightness_) / 255.0);
    frontGrayColor_ = grey(static_cast<double>(brightness_) * 0.667 / 255.0);
  } else {
    frontColor_ = grey(10.0 / 255.0);
    frontGrayColor_ = grey(30.0 / 255.0);
  }
}

// Both branches write the same members. A colour added to one branch alone would keep its value
// from the other theme after a switch. threadBKOption_ counts only by day.
void Settings::udpateColors() {
  updateFrontColors();
  if (night_) {
    hightLightColor_ = kw_colorWithString("282828FF");
    blockColor_ = kw_colorWithString("202020FF");
    borderColor_ = kw_colorWithString("282828FF");
    seperateColor_ = kw_colorWithString("282828FF");
    backgroundColor_ = kw_colorWithString("121212FF");
    backgroundColor2_ = kw_colorWithString("181818FF");
    line3D1_ = kw_colorWithString("0A0A0AFF");
    line3D2_ = kw_colorWithString("1D1D1DFF");
    navLine_ = kw_colorWithString("282828FF");
    tabLine_ = kw_colorWithString("282828FF");
  } else {
    hightLightColor_ = grey(220.0 / 255.0);
    blockColor_ = UIColor::whiteColor();
    borderColor_ = grey(202.0 / 255.0);
    seperateColor_ = kw_colorWithString("C8C8C8FF");
    if (isDayOption(threadBKOption_)) {
      backgroundColor_ = kw_colorWithString(kListBackgrounds[threadBKOption_]);
      backgroundColor2_ = kw_colorWithString(kPageBackgrounds[threadBKOption_]);
    } else {
      backgroundColor_ = kw_colorWithString("F7F7F7FF");
      backgroundColor2_ = UIColor::whiteColor();
    }
    line3D1_ = kw_colorWithString("DEDEDEFF");
    line3D2_ = kw_colorWithString("FFFFFFFF");
    navLine_ = kw_colorWithString("B2B2B2FF");
    tabLine_ = kw_colorWithString("B2B2B2FF");
  }
}

// ---- Derived answers ----

std::string Settings::threadCssModel() const {
  if (night_) return "night";
  return "day" + std::to_string(threadBKOption_);
}

int Settings::keyboardAppearance() const {
  return night_ ? 1 : 0;
}
int Settings::actionSheetStyle() const {
  return night_ ? 1 : 0;
}
int Settings::activityIndicatorViewStyle() const {
  return night_ ? 1 : 2;
}
int Settings::barStyle() const {
  return night_ ? 1 : 0;
}

std::string Settings::placeholderImageName() const {
  return night_ ? "bbs_thumbnail_placeholder_nt.png" : "bbs_thumbnail_placeholder.png";
}

// The name follows the theme and nothing is cached here, so a screen has to ask again after night
// changes.
std::optional<UIImage> Settings::placeholderImage() const {
  std::optional<std::string> path = Bundle::main().pathForResource(placeholderImageName(), "");
  if (!path) return std::nullopt;
  return UIImage::fromFile(*path);
}

UIColor Settings::titleSelectedColor() const {
  return kw_colorWithString("A54A00FF");
}

UIColor Settings::cellNameDayColor() const {
  return lightGrayExColor();
}

UIColor Settings::cellTitleTextAtNightVisitedColor() const {
  return UIColor::colorWithWhite(static_cast<double>(brightness_) * 0.75 / 255.0, 0.55);
}

UIFont Settings::readedTextFont() const {
  return UIFont::systemFontOfSize(15);
}

bool Settings::isHaveUserNameAndPwd() const {
  return hasText(username_) && hasText(password_);
}

float Settings::screenBrightness() const {
  if (!Utility::IOSVersion50Late()) return 1.0f;
  return mainScreenBrightness().load();
}

// The first test is written as a negation so that it also catches NaN, for which value < 0 would
// be false. NaN and -0.2 both become 0, and 1.7 becomes 1.
void Settings::setScreenBrightness(float value) {
  if (!Utility::IOSVersion50Late()) return;
  // The screen keeps its brightness within 0...1.
  if (!(value >= 0.0f)) value = 0.0f;
  if (value > 1.0f) value = 1.0f;
  mainScreenBrightness().store(value);
}

// ---- Login forwarding ----

ObjectPtr Settings::currentUser() const {
  auto bridge = loginBridge();
  return bridge ? bridge->currentUser() : nullptr;
}

BBSAuthorPtr Settings::currentUserAuthor() const {
  auto bridge = loginBridge();
  return bridge ? bridge->currentUserAuthor() : nullptr;
}

bool Settings::isLogined() const {
  // The login state is asked for anew at each call and not cached here, so a login or logout needs
  // no update of this object.
  auto bridge = loginBridge();
  return bridge ? bridge->isLogined() : false;
}

std::optional<std::vector<HttpCookie>> Settings::requestUseCustomCookies() const {
  auto bridge = loginBridge();
  if (!bridge) return std::nullopt;
  return bridge->requestUseCustomCookies();
}

OptString Settings::EULA() const {
  auto bridge = loginBridge();
  return bridge ? bridge->EULA() : std::nullopt;
}

}  // namespace qimu
