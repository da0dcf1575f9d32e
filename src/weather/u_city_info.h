#pragma once
// UCityInfo: one city of the user's weather list: the city database's record, its place in
// the list, its weather record, and the state of its two weather requests (current conditions
// and forecast; chart data is never asked for). It builds the weather site's addresses for
// its requests and offers the display texts of its weather (u_city_info_texts.cpp).
//
// Request states: 0 idle (never asked, or cancelled), 1 running, 2 done (result stored),
// 3 failed (nothing stored). Everything here runs on the main thread. A city that requests its
// weather is held by a shared_ptr: its queued options keep it alive until their results.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "weather/city_info.h"
#include "weather/cw_current_data.h"
#include "weather/zasi_queue_protocal.h"

namespace qimu {

class UCityInfo;

// Told when a city's request starts and when its result (or failure) has been applied.
class UCityInfoUpdateDelegate {
 public:
  virtual ~UCityInfoUpdateDelegate() = default;
  virtual void CityInfoUpdateSKStart(UCityInfo& city, const std::optional<Error>& error) = 0;
  virtual void CityInfoUpdateYuBaoStart(UCityInfo& city, const std::optional<Error>& error) = 0;
  virtual void CityInfoUpdateSKFinish(UCityInfo& city, const std::optional<Error>& error) = 0;
  virtual void CityInfoUpdateYuBaoFinish(UCityInfo& city, const std::optional<Error>& error) = 0;
};

// Request kinds.
inline constexpr int kWeatherRequestSK = 0;     // current conditions
inline constexpr int kWeatherRequestYuBao = 1;  // the forecast page
inline constexpr int kWeatherRequestChart = 2;  // chart data

inline constexpr char kUCityInfoErrorDomain[] = "UCityInfo";
inline constexpr long kUCityInfoSKParseError = -101;     // "Parser SKData failed!"
inline constexpr long kUCityInfoYuBaoParseError = -102;  // "Parser YuBaoData failed!"

class UCityInfo : public CityInfo, public ZASIOptionURLProtocal {
 public:
  UCityInfo() = default;
  explicit UCityInfo(int32_t key) : CityInfo(key) {}
  // A user city made from a city of the city database: its key, names, id and area code.
  static std::shared_ptr<UCityInfo> initWithCityInfo(const CityInfo& city);

  std::string className() const override { return "UCityInfo"; }
  // The base description, "SortID:%lld" and, with a record, "Weather Info:%@".
  std::string description() const override;

  void setMKey(int32_t key) {
    if (key != mKey_) mKey_ = key;
  }
  int64_t mSortID() const { return sortID_.load(); }
  void setMSortID(int64_t sortID) { sortID_.store(sortID); }

  // Whether both cities have the same city id (false when the other or its id is missing).
  bool isEqualUCityInfo(const UCityInfo* other) const;

  // Requests the kinds that are not running: each gets its start call, state 1 and an option
  // on the weather queue, which is started when `run` is true or missing and left as it is
  // otherwise.
  void StartGetWeatherData(std::optional<bool> run);
  // A running kind becomes idle.
  void CancelUpdate();
  // Both kinds have ended (done or failed).
  bool isUpdateFinish() const;
  // An empty record when the city has none.
  void CreateCWData();

  // Apply a parsed current-conditions / forecast dictionary: the state becomes 2 when the
  // record takes it, else 3; the finish call then gets the given error or, on failure without
  // one, the "UCityInfo" -101 / -102 error. Answer whether the state is 2.
  bool updateSKData(const std::optional<Dictionary>& dictionary, const std::optional<Error>& error);
  bool updateCMData(const std::optional<Dictionary>& dictionary, const std::optional<Error>& error);
  // Keeps chart bytes; state 2.
  void updateSKChartData(const std::optional<Data>& data, const std::optional<Error>& error);

  // Addresses of the request kinds (0 current conditions, 1 forecast, 2 chart; else nothing)
  // and the referer (kind 0 only).
  std::optional<URL> optionURLFrom(int type) const override;
  OptString optionRefererURLFrom(int type) const override;
  std::optional<URL> optionSKURL() const;
  std::optional<URL> optionURL() const;
  std::optional<URL> optionCHARTURL() const;
  OptString optionSKURLRef() const;

  // The place-name row of the city database for the city's name.
  std::optional<Dictionary> GPSInfo() const;

  // A copy of the record's forecast dictionary as applied; nothing without one.
  std::optional<Dictionary> mCityZSInfo() const;

  std::shared_ptr<UCityInfoUpdateDelegate> mUpdateDelegate() const { return updateDelegate_.lock(); }
  void setMUpdateDelegate(std::weak_ptr<UCityInfoUpdateDelegate> delegate) {
    updateDelegate_ = std::move(delegate);
  }

  // ---- Display texts (u_city_info_texts.cpp). `i` indexes the day list; a day is missing
  // without a record or when i is not below the day count. ----

  // The index of today (China time) in the day list; 0 without a dated, non-empty forecast;
  // the day count when no day is today.
  int justtingSetOff() const;
  // "%ld月%ld日(%@)" (weekday "周" name) of the day's date; "" for a missing day.
  std::string weatherDateOfIndex(unsigned i) const { return wDateOfIndex(i); }
  std::string wDateOfIndex(unsigned i) const;
  // The lunar date of the day; "" for a missing day.
  std::string weatherNongliOfIndex(unsigned i) const { return wNONGLIDateOfIndex(i); }
  std::string wNONGLIDateOfIndex(unsigned i) const;
  // The day's weather word of the day / night half; "" for a missing day.
  OptString weatherAMStateOfIndex(unsigned i) const;
  OptString weatherPMStateOfIndex(unsigned i) const;
  OptString weatherSKState(bool isDay, unsigned i) const;
  // "A转B", or the one word there is; "暂无预报" when none. isDay plays no part.
  std::string weatherStateOfIndex(unsigned i, bool isDay) const;
  // As weatherStateOfIndex, but at night (isDay false) the night word alone.
  std::string weatherSKStateOfIndex(unsigned i, bool isDay) const;
  // The day's wind text ("北风3-4级转南风微风"); "暂无预报" for a missing day.
  std::string weatherWindOfIndex(unsigned i) const;
  // One half's direction and force; "暂无预报" for a missing day.
  std::string weatherAMWindOfIndex(unsigned i) const;
  std::string weatherPMWindOfIndex(unsigned i) const;
  // One half's direction ("微风" for "无持续风向") / force ("<3级" for "微风").
  std::string weatherAMFXOfIndex(unsigned i) const;
  std::string weatherPMFXOfIndex(unsigned i) const;
  std::string weatherAMFLOfIndex(unsigned i) const;
  std::string weatherPMFLOfIndex(unsigned i) const;
  // The high / low as "25°" in Celsius (unit true) or Fahrenheit; "N/A" for a value the
  // forecast did not give; "" for a missing day.
  std::string weatherAMTempStringOfIndex(unsigned i, bool unit) const;
  std::string weatherPMTempStringOfIndex(unsigned i, bool unit) const;
  // High first by day, low first at night.
  std::string weatherTempOfIndex(unsigned i, bool isDay, bool unit) const;
  // "14~25℃" / "25~14℃", one value when only one is plausible, "N/A" when none; "暂无" for
  // a missing day.
  std::string weatherTempL2HOfIndex(unsigned i, bool isC) const;
  std::string weatherTempH2LOfIndex(unsigned i, bool isC) const;
  // The larger / smaller of the day's two temperatures in the unit; 180 for a missing day.
  float PrivateWeatherTempOfIndex(unsigned i, bool isMax, bool unit) const;
  // The current temperature with "°"; "    N/A    " when there is none.
  std::string weatherSKTemp(bool isC) const;
  // The current humidity; "N/A" when there is none.
  std::string weatherSKShiDu() const;
  // The current wind.
  std::string weatherSKfeng() const;
  // The ultraviolet indexes of today / the next 48 hours; "暂无预报" without one.
  std::string weatherSKUV() const;
  std::string weather48UV() const;
  std::string weatherUVForIndex(unsigned i) const;
  // "气象台发布时间:2014-5-6 08:30"; "" without a record or a time.
  std::string weatherDataReleaseDate() const;
  // Chart data from today on: "date" (labels "MM.dd"), "height" and "low" (numbers), one
  // entry per day that has both temperatures.
  Dictionary weatherCurrentTempDataSourceAtUnit(bool unit) const;
  // A plain-text report of today and up to min(n, 6) − 1 following days.
  std::string shareWeatherInfo(unsigned n) const;

  // Fields.
  bool bDBFlag = false;  // a row of the user city database
  std::shared_ptr<CWCurrentData> mCWData;
  std::optional<Data> mSKQTData;
  int bUpdataSK = 0;
  int bUpdataCM = 0;
  int bUpdataCQT = 0;

 private:
  // The day at i, or nullptr.
  const CWData* dayAt(unsigned i) const;
  // "%ld月%ld日(%@)" / "%ld月%ld日" of a date.
  std::string dateLabel(Date date) const;
  std::string temperatureRange(unsigned i, bool isC, bool lowFirst) const;
  std::string temperatureString(unsigned i, bool unit, bool high) const;
  std::string halfWind(unsigned i, bool am) const;
  std::string halfDirection(unsigned i, bool am) const;
  std::string halfForce(unsigned i, bool am) const;
  std::string uvIndex(std::string_view key) const;

  std::atomic<int64_t> sortID_{0};
  std::weak_ptr<UCityInfoUpdateDelegate> updateDelegate_;
};

}  // namespace qimu
