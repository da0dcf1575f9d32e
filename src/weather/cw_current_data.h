#pragma once
// CWCurrentData: the weather of one city: current conditions, the forecast days with the
// forecast's dates, and the life indexes. Filled from the current-conditions dictionary
// (updateSK) and the forecast dictionary (updateYubao); archived whole under "jdmxkyo".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/record_coding.h"
#include "platform/foundation/data.h"
#include "platform/foundation/date.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "weather/cw_data.h"
#include "weather/cw_life.h"
#include "weather/cw_sk_data.h"

namespace qimu {

inline constexpr char kCWCurrentDataArchiveKey[] = "jdmxkyo";

class CWCurrentData : public Object, public Coding {
 public:
  std::shared_ptr<CWSKData> mSKData;  // nothing until updateSK succeeds
  bool bNightData = false;
  OptString strCityID;
  OptString strNongLiDate;  // lunar date text of the forecast day, when the source gives one
  OptString strYangLiDate;  // "yyyy年MM月dd日" of the first forecast day
  OptString strIssueTime;   // issue hour, one or two digits
  OptString strWeek;        // "星期二"
  OptString strLocalDate;   // when the forecast was stored: China time, "%d年%d月%d日 %d:00"
  std::vector<std::shared_ptr<CWData>> mCWDataArray;
  std::vector<std::shared_ptr<CWLife>> mLifeIndexs;
  std::optional<Dictionary> mOrgWeatherInfo;  // the forecast dictionary as it was applied

  // Replaces the current conditions with those of the dictionary; false (nothing changed)
  // without a dictionary or when it yields none.
  bool updateSK(const std::optional<Dictionary>& dictionary);
  // Applies a forecast dictionary (or its "weatherinfo" member): header, days, life indexes.
  // False without "cityid" (nothing changed) or without a usable day (the header stays).
  bool updateYubao(const std::optional<Dictionary>& dictionary);

  // The keyed archive of the record under "jdmxkyo", and the record read back from one.
  std::optional<Data> objectArchiverData() const;
  static std::shared_ptr<CWCurrentData> wcurrentDataForUnarchiver(const std::optional<Data>& data);
  // Writes objectArchiverData atomically.
  bool writeToFile(const std::string& path) const;
  // A record on which both updates were tried; nullptr when neither succeeded.
  static std::shared_ptr<CWCurrentData> wcurrentDataForInfo(const std::optional<Dictionary>& info,
                                                            const std::optional<Dictionary>& sk);

  // The forecast's date (at the issue hour when there is one); nothing without a date that
  // reads.
  std::optional<Date> YuBaoIssueDate() const;
  // The forecast's first date plus i days.
  std::optional<Date> dateTimeOfIndex(int i) const;
  // The "周" weekday name of 1 Monday ... 7 Sunday; "" for other numbers.
  std::string stringWeekZW(int day) const;
  // "%d月%d日(%@)" of the forecast date plus i days.
  OptString offSetDateTime(int i) const;
  // The "星期" weekday name of the forecast date plus i days.
  OptString offSetWeek(int i) const;

  // ---- The older JSON forecast form ("city", "date_y", "temp1".."temp6", "weather1"..,
  // "img_title1".., "wind1"..,"fl1"..; life indexes "index", "index_d", ...) ----

  // Header: needs "cityid" and "city"; reads "date_y", "date", "week" and "fchh".
  bool handleWeatherHeaderInfo(const Dictionary& info);
  // Days, with the night flag worked out from the temperatures; at night the halves are moved
  // half a day later. False without a day.
  bool handleWeatherYuBao(const Dictionary& info);
  // Days 1 ... 6 from the numbered keys; false without a day.
  bool handleDayTimeWeatherYuBao(const Dictionary& info);
  // 1 night, 0 day, -1 undecided (more than one temperature pair unreadable): night when at
  // least three of "temp1".."temp5" read low first.
  int isNightFromTemperatureData(const Dictionary& info) const;
  // Moves every half one half-day later (the forecast then starts at tonight).
  void resortWeatherYuBaoData();
  // The life indexes of the pairs "index"/"index_d", "index_uv"/"index_uv_d", ...
  void hanleLifeIndex(const Dictionary& info);
  static std::shared_ptr<CWLife> prometLife(const OptString& value, const std::string& key,
                                            const OptString& notes);
  void setCurrentDateFromServer() { kw_setCurrentDateFromServer(); }
  // Always false: the older form has no night flag of its own.
  static bool isNightData() { return false; }
  static bool kw_isNightData() { return false; }

  std::shared_ptr<CWCurrentData> copy() const;

  std::string className() const override { return "CWCurrentData"; }
  bool isEqual(const Object& other) const override;
  std::string description() const override;
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;

 private:
  bool kw_handleWeatherHeaderInfo(const Dictionary& info);
  bool kw_handleWeatherYuBao(const Dictionary& info);
  bool kw_handleDayTimeWeatherYuBao(const Dictionary& info);
  void kw_hanleLifeIndex(const Dictionary& info);
  void kw_setCurrentDateFromServer();
};

}  // namespace qimu
