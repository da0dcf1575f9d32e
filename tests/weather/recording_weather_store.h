#pragma once
// A stand-in for the user city store in the request tests: the weather queue's result
// delegate, which applies each result to its city as the store does, and every city's update
// delegate, which records what it hears.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "weather/u_city_info.h"
#include "weather/weather_response.h"
#include "weather/zw_queue_manager.h"
#include "weather/zw_queue_option.h"

namespace qimu::test {

class RecordingWeatherStore : public ZWQManagerResultDelegate, public UCityInfoUpdateDelegate {
 public:
  struct Finish {
    std::string kind;  // "SK" or "YuBao"
    std::optional<Error> error;
  };

  void WOptionResult(const std::shared_ptr<ZASIQueueOption>& option,
                     const SharedData& body,
                     const std::optional<Error>& error) override {
    ++results;
    const std::optional<Data> result = body ? std::optional<Data>(*body) : std::nullopt;
    auto weather = std::dynamic_pointer_cast<ZWQueueOption>(option);
    if (!weather) return;
    auto city = std::dynamic_pointer_cast<UCityInfo>(weather->mSrcHost);
    if (!city || !city->bDBFlag) return;
    if (weather->mType == kWeatherRequestSK) {
      city->updateSKData(weather_response::currentConditions(result), error);
    } else if (weather->mType == kWeatherRequestYuBao) {
      city->updateCMData(weather_response::forecast(city->mCityID, result), error);
    } else {
      city->updateSKChartData(result, error);
    }
  }
  void AllWOptionFinish() override { ++queueEnds; }

  void CityInfoUpdateSKStart(UCityInfo&, const std::optional<Error>&) override {
    starts.push_back("SK");
  }
  void CityInfoUpdateYuBaoStart(UCityInfo&, const std::optional<Error>&) override {
    starts.push_back("YuBao");
  }
  void CityInfoUpdateSKFinish(UCityInfo&, const std::optional<Error>& error) override {
    finishes.push_back({"SK", error});
  }
  void CityInfoUpdateYuBaoFinish(UCityInfo&, const std::optional<Error>& error) override {
    finishes.push_back({"YuBao", error});
  }

  // The error of the last finish of that kind.
  std::optional<Error> lastError(const std::string& kind) const {
    for (auto it = finishes.rbegin(); it != finishes.rend(); ++it) {
      if (it->kind == kind) return it->error;
    }
    return std::nullopt;
  }

  int results = 0;
  int queueEnds = 0;
  std::vector<std::string> starts;
  std::vector<Finish> finishes;
};

// A user city of the database with that id, wired to the store.
inline std::shared_ptr<UCityInfo> storedCity(OptString id, const std::string& name,
                                             const std::shared_ptr<RecordingWeatherStore>& store) {
  auto city = std::make_shared<UCityInfo>(1);
  city->mCityID = std::move(id);
  city->mCityName = name;
  city->bDBFlag = true;
  city->setMUpdateDelegate(store);
  return city;
}

}  // namespace qimu::test
