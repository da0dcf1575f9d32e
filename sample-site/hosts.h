#pragma once
// Host names of the sample site, all under the reserved example.com domain. The site answers
// for every one of them on a single loopback port and tells them apart by the Host header;
// static pages live under pages/<host>/. Tests and the demo take the names from here.
#include <array>
#include <string_view>

namespace qimu::sample::hosts {

inline constexpr std::string_view kBoard = "bbs.example.com";          // main board host
inline constexpr std::string_view kSecondBoard = "bbs2.example.com";   // second board host
inline constexpr std::string_view kPassport = "passport.example.com";  // login and member JSONP
inline constexpr std::string_view kMember = "my.example.com";          // member home
inline constexpr std::string_view kSearch = "search.example.com";      // web search results
inline constexpr std::string_view kSearchMobile = "m.search.example.com";  // mobile web search
inline constexpr std::string_view kWeather = "weather.example.com";    // weather pages
inline constexpr std::string_view kConfig = "conf.example.com";        // configuration server
// The weather site's other hosts: current conditions, chart data, mobile data.
inline constexpr std::string_view kWeatherData = "data.weather.example.com";
inline constexpr std::string_view kWeatherChart = "chart.weather.example.com";
inline constexpr std::string_view kWeatherMobile = "m.weather.example.com";

inline constexpr std::array<std::string_view, 11> kAll = {
    kBoard,   kSecondBoard, kPassport,     kMember,       kSearch,       kSearchMobile,
    kWeather, kConfig,      kWeatherData,  kWeatherChart, kWeatherMobile};

}  // namespace qimu::sample::hosts
