/*
 * Answers weather requests with figures computed from the city id and the date, so nothing is
 * stored and a repeated request on the same day gets the same body. Each route handler cuts the id
 * out of the path, builds the body from it and hands paths without a valid id to the static pages.
 * weatherPick supplies the variety: each kind of value passes its own salt, so one city's values
 * do not all move together.
 */
#include "sample-site/weather_endpoints.h"

#include <chrono>
#include <ctime>
#include <string_view>

#include "sample-site/hosts.h"
#include "sample-site/sample_site.h"

namespace qimu::sample {

namespace {

// Both week lists are indexed by tm_wday, where 0 is Sunday.
constexpr const char* kWeekNames[7] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
constexpr const char* kLongWeekNames[7] = {"星期日", "星期一", "星期二", "星期三",
                                           "星期四", "星期五", "星期六"};
// The lengths of these word lists are repeated as the last argument of the weatherPick calls (8,
// or 4 for the wind forces). Shortening a list without changing its calls would read past its end.
constexpr const char* kDayWords[] = {"晴", "多云", "阴", "小雨", "阵雨", "晴间多云", "雷阵雨", "小雪"};
constexpr const char* kNightWords[] = {"晴", "多云", "阴", "中雨", "多云", "晴", "小雨", "阴"};
constexpr const char* kWindDirections[] = {"北风", "东北风", "东风", "东南风", "南风", "西南风",
                                           "西风", "西北风"};
constexpr const char* kWindForces[] = {"微风", "3-4级", "4-5级", "3级"};

// A number 0 ... n-1 that follows from the id and a salt.
unsigned weatherPick(const std::string& cityID, unsigned salt, unsigned n) {
  // An FNV-1a hash whose start value is varied by the salt. The unsigned product wraps at 32 bits,
  // which is well defined, and n must not be 0.
  uint32_t hash = 2166136261u ^ salt;
  for (char c : cityID) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash % n;
}

// As only ASCII digits pass, the handlers can put the id into JSON and script text without
// escaping.
bool isCityID(std::string_view id) {
  if (id.size() != 9) return false;
  for (char c : id) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The id between the path's last '/' and the suffix; "" when the path does not end so.
std::string cityIDOfPath(std::string_view path, std::string_view suffix) {
  // The length is compared first, so the subtraction cannot wrap below zero.
  if (path.size() <= suffix.size() || path.substr(path.size() - suffix.size()) != suffix) return "";
  std::string_view head = path.substr(0, path.size() - suffix.size());
  // Without a '/', rfind gives npos and npos + 1 wraps to 0, so the whole head is taken as the id.
  std::string_view id = head.substr(head.rfind('/') + 1);
  return isCityID(id) ? std::string(id) : std::string();
}

std::tm chinaToday() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  // China keeps UTC+8 all year, so a fixed shift read back as UTC gives its date whatever the
  // server's time zone: 20:00 UTC becomes 04:00 of the next day.
  const std::time_t china = now + 8 * 3600;
  std::tm fields{};
  gmtime_r(&china, &fields);
  return fields;
}

// Adds the quotes but escapes nothing; meant for words like those in the lists above.
std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string weatherCurrentTemperature(const std::string& cityID) {
  // The pick is 0 to 19, so the temperature lies between 8 and 27. The conditions body uses this
  // same method, so the two agree.
  return std::to_string(8 + static_cast<int>(weatherPick(cityID, 1, 20)));
}

std::string weatherCurrentConditions(const std::string& cityID) {
  const std::string temp = weatherCurrentTemperature(cityID);
  return "// 实况\nvar dataSK = {\"city\":\"" + cityID + "\",\"cityid\":\"" + cityID + "\",\"temp\":\"" + temp +
         "\",\"WD\":" + quoted(kWindDirections[weatherPick(cityID, 2, 8)]) +
         ",\"WS\":\"2级\",\"SD\":\"" + std::to_string(30 + weatherPick(cityID, 3, 50)) +
         "%\",\"qy\":\"1010\",\"time\":\"08:00\",\"wse\":\"&lt;12km/h\"}\nvar dataSKEnd = 1\n";
}

std::string weatherForecastJSON(const std::string& cityID, int year, int month, int day) {
  std::tm date{};
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day;
  // timegm and gmtime_r both work in UTC, so the weekday does not depend on the local time zone.
  date.tm_hour = 12;
  const std::time_t noon = timegm(&date);
  std::tm fields{};
  gmtime_r(&noon, &fields);
  const int weekday = fields.tm_wday;

  std::string json = "{\"weatherinfo\":{\"cityid\":\"" + cityID + "\",\"today\":\"今天是" +
                     std::to_string(year) + "年" + std::to_string(month) + "月" +
                     std::to_string(day) + "日 " + kLongWeekNames[weekday] + "\"";
  char release[32];
  std::snprintf(release, sizeof release, "%04d-%02d-%02d 08:00", year, month, day);
  json += ",\"DataReleaseTime\":\"" + std::string(release) + "\"";
  const int base = 10 + static_cast<int>(weatherPick(cityID, 4, 15));
  for (int n = 0; n < 6; ++n) {
    // Salts for the different values are 20 apart and the days use 10 to 15, so no two picks share
    // one: highs use 10 to 15, lows 30 to 35, up to 130 to 135 for the night wind.
    const unsigned salt = 10 + static_cast<unsigned>(n);
    const int high = base + static_cast<int>(weatherPick(cityID, salt, 6));
    // The low is 6 to 9 degrees under the high, so a night is never warmer than its day: base 12
    // with picks 3 and 2 gives 15 and 7.
    const int low = high - 6 - static_cast<int>(weatherPick(cityID, salt + 20, 4));
    json += ",\"Table_" + std::to_string(n) + "\":[" + quoted(kWeekNames[(weekday + n) % 7]) +
            ",\"白天\"," + quoted(kDayWords[weatherPick(cityID, salt + 40, 8)]) +
            ",{\"高温\":\"" + std::to_string(high) + "\"}," +
            quoted(kWindDirections[weatherPick(cityID, salt + 60, 8)]) + "," +
            quoted(kWindForces[weatherPick(cityID, salt + 80, 4)]) + ",\"夜间\"," +
            quoted(kNightWords[weatherPick(cityID, salt + 100, 8)]) + ",{\"低温\":\"" +
            std::to_string(low) + "\"}," + quoted(kWindDirections[weatherPick(cityID, salt + 120, 8)]) +
            ",\"微风\"]";
  }
  json += ",\"dayLiveing\":[{\"ItemName\":\"紫外线指数\",\"ItemImage\":\"index_uv\","
          "\"itemTitle\":\"弱\",\"itemDetail\":\"辐射较弱。\"},{\"ItemName\":\"穿衣指数\","
          "\"ItemImage\":\"index_cy\",\"itemTitle\":\"舒适\",\"itemDetail\":\"建议穿薄外套。\"}]}}";
  return json;
}

void installWeatherEndpoints(SampleSite& site) {
  // The handlers keep this plain pointer, so the site has to outlive its routes.
  SampleSite* served = &site;
  site.route("GET", std::string(hosts::kWeather), "/html/weather/*",
             [served](const RecordedRequest& request) {
               // Every city answers for today, also those with a (dated) page of their own.
               const std::string id = cityIDOfPath(request.path, ".shtml");
               if (id.empty()) return served->staticPage(hosts::kWeather, request.path, request.query);
               // Worked out per request, so a site left running past midnight in China moves on to
               // the new day.
               const std::tm today = chinaToday();
               return Response::json(weatherForecastJSON(id, today.tm_year + 1900,
                                                         today.tm_mon + 1, today.tm_mday));
             });
  site.route("GET", std::string(hosts::kWeatherData), "/sk_2d/*",
             [served](const RecordedRequest& request) {
               const std::string id = cityIDOfPath(request.path, ".html");
               if (id.empty()) {
                 return served->staticPage(hosts::kWeatherData, request.path, request.query);
               }
               Response answer;
               answer.contentType = "text/html; charset=UTF-8";
               answer.body = weatherCurrentConditions(id);
               return answer;
             });
}

}  // namespace qimu::sample
