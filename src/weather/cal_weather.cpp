/*
 * Keeps one user city in the store and turns each settings change, location result or finished
 * request into a delayed announcement. A city row, chosen by hand or found by place name, goes
 * through changeCurrentCityToItem, which stores it, drops the others and starts its request.
 * Location results take a longer path: the finder reports place names, one is picked, a delayed
 * database look-up fetches the row, and the lookup then goes off. Delayed and observed callbacks
 * hold only weak references, so none of them keeps the controller alive. InitWeatherData switches
 * the lookup on, and willStart reads that flag, so it has to run first for a location search at
 * start.
 */
#include "weather/cal_weather.h"

#include "common/dates/nsdate_ex.h"
#include "common/text/nsstring_filter.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/ustring.h"
#include "weather/user_city_manager.h"
#include "weather/wd_setting.h"
#include "weather/wd_utility.h"
#include "weather/weather_city_list_db.h"
#include "weather/zw_queue_manager.h"

namespace qimu {

namespace {

constexpr unsigned kWeatherMaxConcurrentRequests = 10;
constexpr char kPostUpdateSelector[] = "postUpdateMessage";
constexpr char kFindCitySelector[] = "performFromDBFindCity:";
constexpr char kGPSFindSelector[] = "performGPSFind";

// The controller is made through make_shared because weakSelf relies on shared ownership; a
// CalWeather on the stack could not hand out weak references.
struct CalWeatherState {
  std::shared_ptr<CalWeather> controller = std::make_shared<CalWeather>();
};

bool endsWithText(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Searching goes on from the place of the last cut, so every occurrence goes, not only the one at
// the end. The piece must not be empty: an empty one is found at the same place for ever and the
// loop would not end.
std::string withoutText(std::string text, std::string_view piece) {
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) {
    text.erase(at, piece.size());
  }
  return text;
}

}  // namespace

std::shared_ptr<CalWeather> CalWeather::sharedCalWeather() {
  return AppContext::current().state<CalWeatherState>().controller;
}

// Delayed calls and observers are registered under this pointer, so both sets are withdrawn here
// before the address can belong to another object.
CalWeather::~CalWeather() {
  RunLoop::main().cancelPerforms(this);
  NotificationCenter::defaultCenter().removeObserver(this);
}

// Needs a shared_ptr owner, so it must not be called from a constructor; shared_from_this throws
// when there is no owner.
std::weak_ptr<CalWeather> CalWeather::weakSelf() {
  return std::static_pointer_cast<CalWeather>(shared_from_this());
}

// ---- Life cycle ----

void CalWeather::InitWeatherData() {
  WDUtility::dayChinaCurrentTime();
  // Version 1 means the replacement was done earlier and a plain copy is enough. Otherwise the
  // version is recorded only when the update succeeds, so a failed update is tried again at the
  // next call.
  if (WDSetting::getDBUpdateVersion() == 1) {
    WDUtility::copySYSDatabase();
  } else if (WDUtility::updateSYSDatabase()) {
    WDSetting::setDBUpdateVersion(1);
  }
  WDUtility::copyUserDatabase();
  setIsOpenGPS(true);
  // A second call repeats the database steps and switches the lookup on again, but must not
  // register the observers twice, or each notification would be handled twice.
  if (observing_) return;
  observing_ = true;
  std::weak_ptr<CalWeather> weak = weakSelf();
  NotificationCenter& center = NotificationCenter::defaultCenter();
  center.addObserver(this, kAllWOptionFinishNotification, nullptr,
                     [weak](const Notification& notification) {
                       if (auto self = weak.lock()) self->DownloadWeatherDataFinish(&notification);
                     });
  center.addObserver(this, kSetWeatherAttributeNotification, nullptr,
                     [weak](const Notification& notification) {
                       if (auto self = weak.lock()) self->WeatherSetAttributeChangeFinish(notification);
                     });
}

void CalWeather::willStart() {
  if (auto city = defaultCityInfo()) city->setMUpdateDelegate(weakSelf());
  auto store = UserCityManager::defaultCenter();
  store->initUserCitysDb();
  auto queue = ZWQueueManager::defaultCenter();
  queue->setMDelegate(store);
  queue->readly();
  queue->setMaxQueueCount(kWeatherMaxConcurrentRequests);
  if (isOpenGPS_) {
    std::weak_ptr<CalWeather> weak = weakSelf();
    // The flag is tested now and again in reflashGPS, so switching the lookup off during the delay
    // still prevents the search.
    RunLoop::main().performAfter(kLookupDelay, this, kGPSFindSelector, [weak] {
      if (auto self = weak.lock()) self->performGPSFind();
    });
  }
}

void CalWeather::updateAllCityWeather() {
  UserCityManager::defaultCenter()->StartRequestAllWeatherInfo();
}

void CalWeather::willExit() {
  cancelGetGPS();
  auto store = UserCityManager::defaultCenter();
  store->closeUserCitysDb();
  store->destroyAllNetRequest();
  store->CancelRequestAllWeatherInfo();
}

void CalWeather::ReleaseWeatherData() {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  center.removeObserver(this, kAllWOptionFinishNotification);
  center.removeObserver(this, kSetWeatherAttributeNotification);
  // Cleared together with the removal, so that a later InitWeatherData registers the observers
  // again.
  observing_ = false;
  ZWQueueManager::ExistClear();
}

// ---- The city ----

std::shared_ptr<UCityInfo> CalWeather::defaultCityInfo() const {
  return UserCityManager::defaultCenter()->objectFromIndex(0);
}

OptString CalWeather::defaultCityName() const {
  auto city = defaultCityInfo();
  return city ? city->mCityName : std::nullopt;
}

// Adds the new city before removing the others, so a failed or duplicate add returns with the
// stored cities untouched. A row that is not a dictionary, such as the empty Value of a failed
// look-up, counts as a failure.
int CalWeather::changeCurrentCityToItem(const Value& row) {
  const Dictionary* item = row.dictionary();
  if (!item) return kChangeFailed;
  auto text = [item](std::string_view key) -> OptString {
    const Value& value = item->get(key);
    // A missing or non-string field becomes nullopt instead of stopping the change.
    return value.isString() ? OptString(*value.string()) : std::nullopt;
  };
  auto city = std::make_shared<UCityInfo>();
  city->mCityID = text("city_id");
  city->mZipID = text("tel_code");
  city->mCityName = text("city_name");
  city->mCityPinYin = text("city_e_name");

  auto store = UserCityManager::defaultCenter();
  switch (store->AddCityFromUserCity(city)) {
    case UserCityManager::kAddStored:
      break;
    case UserCityManager::kAddDuplicate:
      return kChangeAlreadyStored;
    default:
      return kChangeFailed;
  }

  // Keep the new city only.
  for (unsigned index = 0; index < store->count();) {
    auto old = store->objectFromIndex(index);
    if (old->mCityID == city->mCityID) {
      ++index;
      continue;
    }
    // Detached before removal, so a request of the old city that finishes late no longer triggers
    // an announcement here.
    old->setMUpdateDelegate({});
    if (store->removeAtIndex(index) != 0) {
      // An old city that stays would remain the city shown: take the new one back out, so
      // the user city is the old one and the call reports the failure.
      qlog("Delete city failed!");
      store->removeObject(city);
      // The delegate was cleared above; without this the city that stays would update without
      // being announced.
      old->setMUpdateDelegate(weakSelf());
      return kChangeFailed;
    }
  }

  // Set before the request starts, so that its finish is reported here. The announcement below
  // does not wait for the weather: views learn of the new city first and of its data later.
  city->setMUpdateDelegate(weakSelf());
  city->StartGetWeatherData(true);
  performUpdateDelay();
  return kChangeDone;
}

bool CalWeather::replaceWeatherCity(const Value& row, bool alert) {
  switch (changeCurrentCityToItem(row)) {
    case kChangeDone:
      if (auto city = defaultCityInfo()) city->setMUpdateDelegate(weakSelf());
      return true;
    case kChangeFailed:
      if (alert) WDUtility::showAlert("添加城市失败！");
      return false;
    default:
      if (alert) WDUtility::showAlert("城市已经存在！");
      return false;
  }
}

// ---- The location lookup ----

bool CalWeather::canGetGPS() const { return FindCityGPS::GPSEnable(); }

// Two separate conditions must hold: the finder must report location as enabled here, and
// reflashGPS checks the controller's own flag.
void CalWeather::performGPSFind() {
  if (canGetGPS()) reflashGPS();
}

void CalWeather::reflashGPS() {
  if (!isOpenGPS_) return;
  // An existing finder is asked again instead of being replaced; a new one is made only at first
  // use or after cancelGetGPS.
  if (mCityGPS_) {
    mCityGPS_->reflush();
  } else {
    mCityGPS_ = FindCityGPS::initWithDelegate(weakSelf());
  }
}

void CalWeather::cancelGetGPS() {
  if (!mCityGPS_) return;
  // The delegate goes first, so a finder still held elsewhere cannot report to this controller
  // after the cancel.
  mCityGPS_->setMDelegate({});
  mCityGPS_.reset();
}

// A single pass in which the first name with either ending decides, so list order matters: {"福建省",
// "厦门市"} gives "厦门". The list must not be empty, since the fallback reads its front.
std::string CalWeather::cityNameFromPlaceNames(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (endsWithText(name, "县")) return withoutText(name, "县");
    if (endsWithText(name, "市")) return withoutText(name, "市");
  }
  return names.front();
}

void CalWeather::locationFinderDidReverseGeocoder(FindCityGPS& /*finder*/,
                                                  const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::vector<std::string> cleaned;
  cleaned.reserve(names.size());
  // Filtering comes before the ending test, because a stray character after "县" or "市" would hide
  // the ending.
  for (const std::string& name : names) cleaned.push_back(filterControlString(name));
  const std::string chosen = lowercaseString(cityNameFromPlaceNames(cleaned));
  // Only a pending look-up is replaced: a pending announcement of changed weather still runs.
  RunLoop::main().cancelPerforms(this, kFindCitySelector);
  std::weak_ptr<CalWeather> weak = weakSelf();
  RunLoop::main().performAfter(kLookupDelay, this, kFindCitySelector, Value(chosen), [weak, chosen] {
    if (auto self = weak.lock()) self->performFromDBFindCity(chosen);
  });
}

void CalWeather::performFromDBFindCity(const std::string& name) {
  const std::string lowered = lowercaseString(name);
  std::optional<Dictionary> row = WeatherCityListDB::defaultDB().queryCityInfo(lowered);
  // No row becomes an empty Value, which comes back as kChangeFailed, so nothing is posted for an
  // unknown place.
  int result = changeCurrentCityToItem(row ? Value(*row) : Value());
  // A city already stored counts as found here, whereas replaceWeatherCity reports it as false.
  if (result == kChangeDone || result == kChangeAlreadyStored) {
    NotificationCenter::defaultCenter().post(kCityGPSFindNotification, Value(lowered));
  }
  // Off whatever the result, so the finder's next question in locationFinderCanReverseGeocoder is
  // answered with no until something switches the lookup on again.
  setIsOpenGPS(false);
}

// ---- Announcing changes ----

void CalWeather::performUpdateDelay() {
  RunLoop& loop = RunLoop::main();
  loop.cancelPerforms(this, kPostUpdateSelector);
  std::weak_ptr<CalWeather> weak = weakSelf();
  loop.performAfter(kUpdateDelay, this, kPostUpdateSelector, [weak] {
    if (auto self = weak.lock()) self->postUpdateMessage();
  });
}

void CalWeather::postUpdateMessage() {
  NotificationCenter::defaultCenter().post(kUpdateWeatherDataNotification);
}

// Moves to the main thread before touching the main run loop's delayed calls. The error is not
// looked at, so a failed request is announced as well.
void CalWeather::CityInfoUpdateSKFinish(UCityInfo& /*city*/, const std::optional<Error>& /*error*/) {
  std::weak_ptr<CalWeather> weak = weakSelf();
  dispatchMain([weak] {
    if (auto self = weak.lock()) self->performUpdateDelay();
  });
}

void CalWeather::CityInfoUpdateYuBaoFinish(UCityInfo& /*city*/,
                                           const std::optional<Error>& /*error*/) {
  std::weak_ptr<CalWeather> weak = weakSelf();
  dispatchMain([weak] {
    if (auto self = weak.lock()) self->performUpdateDelay();
  });
}

// ---- Notification handlers ----

void CalWeather::WeatherSetAttributeChangeFinish(const Notification& notification) {
  // Values 0 and 1 set automatic updating, 2 and 3 the location lookup. Other numbers and
  // non-numeric objects change no setting but still lead to an announcement.
  if (notification.object.isNumber()) {
    switch (notification.object.intValue()) {
      case 0:
        WDSetting::setAutoUpdateFlag(false);
        break;
      case 1:
        WDSetting::setAutoUpdateFlag(true);
        break;
      case 2:
        setIsOpenGPS(false);
        cancelGetGPS();
        break;
      case 3:
        // The flag must be set before the search, since reflashGPS returns at once while it is
        // off.
        setIsOpenGPS(true);
        performGPSFind();
        break;
      default:
        break;
    }
  }
  performUpdateDelay();
}

void CalWeather::DownloadWeatherDataFinish(const Notification* notification) {
  if (!notification) return;
  // An object that is not a date clears the stored date text and posts an empty Value, so
  // observers of the date must accept one.
  const Date* date = notification->object.date();
  std::optional<std::string> text = date ? std::optional<std::string>(settingDateString(*date))
                                         : std::nullopt;
  WDSetting::setLastDownloadDataDateString(text);
  NotificationCenter::defaultCenter().post(kUpdateLastDateNotification,
                                           text ? Value(*text) : Value());
  performUpdateDelay();
}

}  // namespace qimu
