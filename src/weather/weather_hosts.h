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
#include <string>

namespace qimu::weather_hosts {

std::string mainHost();
std::string dataHost();
std::string chartHost();
std::string mobileHost();

}  // namespace qimu::weather_hosts
