/*
 * Supplies the weather site's hosts and the application's store identifier, each from an
 * environment variable with a fallback and none of them cached.
 */
#include "weather/weather_hosts.h"

#include "common/app/utility.h"
#include "platform/foundation/environment.h"

namespace qimu::weather_hosts {

std::string mainHost() {
  return environmentValue("QIMU_HOST_WEATHER", "weather.example.com");
}
std::string dataHost() {
  return environmentValue("QIMU_HOST_WEATHER_DATA", "data.weather.example.com");
}
std::string chartHost() {
  return environmentValue("QIMU_HOST_WEATHER_CHART", "chart.weather.example.com");
}
std::string mobileHost() {
  return environmentValue("QIMU_HOST_WEATHER_MOBILE", "m.weather.example.com");
}

std::string weatherAppStoreIdentifier() {
  // A tablet reads only the _PAD variable: setting QIMU_WEATHER_APP_STORE_ID alone leaves it at
  // 1000000004.
  if (Utility::isiPad()) return environmentValue("QIMU_WEATHER_APP_STORE_ID_PAD", "1000000004");
  return environmentValue("QIMU_WEATHER_APP_STORE_ID", "1000000003");
}

}  // namespace qimu::weather_hosts
