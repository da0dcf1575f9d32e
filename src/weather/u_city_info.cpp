/*
 * Carries a city through its weather update. StartGetWeatherData marks each kind that is not
 * running and queues an option holding the city, and the option methods supply the address for a
 * kind. Results enter through updateSKData and updateCMData, which store them in the shared record
 * mCWData, set the kind's state and then tell the delegate. The state fields tie these steps
 * together, since they decide what may start and when the update counts as finished.
 */
#include "weather/u_city_info.h"

#include "weather/wd_utility.h"
#include "weather/weather_city_list_db.h"
#include "weather/zw_queue_option.h"

namespace qimu {

namespace {

Error parseError(long code, const char* description) {
  Dictionary info;
  info.set("des", std::string(description));
  return Error(kUCityInfoErrorDomain, code, std::move(info));
}

}  // namespace

// Only the identity is copied; the sort ID, weather record and request states keep their defaults.
std::shared_ptr<UCityInfo> UCityInfo::initWithCityInfo(const CityInfo& city) {
  auto info = std::make_shared<UCityInfo>(city.mKey());
  info->mCityName = city.mCityName;
  info->mCityPinYin = city.mCityPinYin;
  info->mCityID = city.mCityID;
  info->mZipID = city.mZipID;
  return info;
}

std::string UCityInfo::description() const {
  std::string text = CityInfo::description() + "SortID:" + std::to_string(mSortID());
  if (mCWData) text += "Weather Info:" + mCWData->description();
  return text;
}

bool UCityInfo::isEqualUCityInfo(const UCityInfo* other) const {
  // Two cities that both lack an id are therefore not equal.
  if (!other || !other->mCityID) return false;
  return sameText(mCityID, other->mCityID);
}

void UCityInfo::StartGetWeatherData(std::optional<bool> run) {
  if (bUpdataSK == 1 && bUpdataCM == 1 && bUpdataCQT == 1) return;
  bool runNow = run.value_or(true);
  auto self = std::static_pointer_cast<UCityInfo>(shared_from_this());
  auto queue = [&](int type) {
    auto option = ZWQueueOption::Option(self, type);
    if (runNow) {
      option->addToQueue();
    } else {
      option->addToQueueNORun();
    }
  };
  if (bUpdataSK != 1) {
    // The delegate is called while the state still has its old value, so isUpdateFinish can still
    // answer true for the previous update inside this call.
    if (auto delegate = mUpdateDelegate()) delegate->CityInfoUpdateSKStart(*this, std::nullopt);
    // Set before queueing, so that a result applied during the queue call would not be overwritten
    // with 1 afterwards.
    bUpdataSK = 1;
    queue(kWeatherRequestSK);
  }
  // The kinds are independent: with current conditions running and the forecast failed, only the
  // forecast is requested again.
  if (bUpdataCM != 1) {
    if (auto delegate = mUpdateDelegate()) delegate->CityInfoUpdateYuBaoStart(*this, std::nullopt);
    bUpdataCM = 1;
    queue(kWeatherRequestYuBao);
  }
}

void UCityInfo::CancelUpdate() {
  // States 2 and 3 stay, so a kind that has ended keeps its outcome. Only the state fields change
  // here, not the queue.
  if (bUpdataSK == 1) bUpdataSK = 0;
  if (bUpdataCM == 1) bUpdataCM = 0;
}

bool UCityInfo::isUpdateFinish() const {
  // Idle does not count as ended, so after a running kind is cancelled the update is not finished.
  auto ended = [](int state) { return state == 2 || state == 3; };
  return ended(bUpdataSK) && ended(bUpdataCM);
}

void UCityInfo::CreateCWData() {
  if (!mCWData) mCWData = std::make_shared<CWCurrentData>();
}

bool UCityInfo::updateSKData(const std::optional<Dictionary>& dictionary,
                             const std::optional<Error>& error) {
  // The record must exist before it can take the data. An existing one is kept, so a forecast
  // stored earlier is not lost.
  CreateCWData();
  // The record alone decides the state; the error passed in is only handed on. The state is set
  // before the delegate call, so the delegate sees the outcome.
  bUpdataSK = mCWData->updateSK(dictionary) ? 2 : 3;
  if (auto delegate = mUpdateDelegate()) {
    std::optional<Error> reported = error;
    // The caller's error takes precedence, and the parse error fills in only when a failure came
    // without one.
    if (bUpdataSK == 3 && !reported) {
      reported = parseError(kUCityInfoSKParseError, "Parser SKData failed!");
    }
    delegate->CityInfoUpdateSKFinish(*this, reported);
  }
  return bUpdataSK == 2;
}

bool UCityInfo::updateCMData(const std::optional<Dictionary>& dictionary,
                             const std::optional<Error>& error) {
  CreateCWData();
  // Failure also ends the kind: with current conditions at 2 and this at 3, isUpdateFinish answers
  // true.
  bUpdataCM = mCWData->updateYubao(dictionary) ? 2 : 3;
  if (auto delegate = mUpdateDelegate()) {
    std::optional<Error> reported = error;
    if (bUpdataCM == 3 && !reported) {
      reported = parseError(kUCityInfoYuBaoParseError, "Parser YuBaoData failed!");
    }
    delegate->CityInfoUpdateYuBaoFinish(*this, reported);
  }
  return bUpdataCM == 2;
}

void UCityInfo::updateSKChartData(const std::optional<Data>& data, const std::optional<Error>&) {
  // Missing data clears the bytes kept before, and no delegate call follows.
  mSKQTData = data;
  bUpdataCQT = 2;
}

std::optional<URL> UCityInfo::optionURLFrom(int type) const {
  switch (type) {
    case kWeatherRequestSK:
      return optionSKURL();
    case kWeatherRequestYuBao:
      return optionURL();
    case kWeatherRequestChart:
      return optionCHARTURL();
    default:
      return std::nullopt;
  }
}

OptString UCityInfo::optionRefererURLFrom(int type) const {
  if (type == kWeatherRequestSK) return optionSKURLRef();
  return std::nullopt;
}

std::optional<URL> UCityInfo::optionSKURL() const {
  return WDUtility::WeatherChinaSKLink(mCityID);
}

std::optional<URL> UCityInfo::optionURL() const {
  return WDUtility::WeatherChinaCommonLink(mCityID);
}

std::optional<URL> UCityInfo::optionCHARTURL() const {
  return WDUtility::WeatherChinaChartLink(mCityID);
}

OptString UCityInfo::optionSKURLRef() const {
  return WDUtility::WeatherChinaSKReferer(mCityID);
}

std::optional<Dictionary> UCityInfo::GPSInfo() const {
  // The place-name lookup goes by name, not by city id, so a city without a name has no row.
  if (!mCityName) return std::nullopt;
  return WeatherCityListDB::defaultDB().queryCityGPS(*mCityName);
}

std::optional<Dictionary> UCityInfo::mCityZSInfo() const {
  if (!mCWData) return std::nullopt;
  return mCWData->mOrgWeatherInfo;
}

}  // namespace qimu
