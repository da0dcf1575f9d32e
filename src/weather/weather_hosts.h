#pragma once
// The weather site's host names. They are configuration: each has a compiled-in default under
// example.com and can be overridden by an environment variable (read on every call), so the
// same binary reaches the real weather site or the sample site. An empty variable counts as
// unset.
//
//   main     QIMU_HOST_WEATHER         weather.example.com         forecast pages, referer
//   data     QIMU_HOST_WEATHER_DATA    data.weather.example.com    current conditions
//   chart    QIMU_HOST_WEATHER_CHART   chart.weather.example.com   chart data
//   mobile   QIMU_HOST_WEATHER_MOBILE  m.weather.example.com       mobile data pages
//
// The store identifiers of the weather application the weather panel links to, also
// configuration: QIMU_WEATHER_APP_STORE_ID (phones, 1000000003) and
// QIMU_WEATHER_APP_STORE_ID_PAD (tablets, 1000000004).
#include <string>

namespace qimu::weather_hosts {

std::string mainHost();
std::string dataHost();
std::string chartHost();
std::string mobileHost();
// The weather application's store identifier for the device's idiom.
std::string weatherAppStoreIdentifier();

}  // namespace qimu::weather_hosts
