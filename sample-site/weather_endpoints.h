#pragma once
// The weather site's answers for every city of the city database, dated today in China, so
// that a client shows a current forecast whatever the day:
//
//   GET weather /html/weather/<id>.shtml   the forecast as a JSON object: "today", the release
//                                          time (08:00 China time), six days from today
//                                          ("Table_0" ... "Table_5") and two life indexes
//   GET data    /sk_2d/<id>.html           the current conditions, a line "var dataSK = {...}"
//
// The numbers and words follow from the city id (the same every day), so two cities differ.
// This holds for every city, also those with a page of their own under pages/ (101010100,
// 101020100: a forecast of 2014 as the weather site once wrote it, which the site without
// these endpoints serves); another path is served as a static page.
//
// Installed with installWeatherEndpoints (the qimu-sample-site program and the qimu command's
// bundled site do it; tests that want them call it).
#include <cstdint>
#include <string>

namespace qimu::sample {

class SampleSite;

void installWeatherEndpoints(SampleSite& site);

// The sample site's own city (its forecast page is one of pages/): where `qimu` places the
// device when it runs the bundled site and no location is configured, as QIMU_LOCATION and
// QIMU_LOCATION_PLACE would place it.
struct SampleCity {
  const char* name;  // as the city database and the weather screen name it
  double latitude;
  double longitude;
  // The reverse geocoder's place names there: city, province, district.
  const char* locality;
  const char* administrativeArea;
  const char* subLocality;
};
inline constexpr SampleCity kSampleCity = {"北京", 39.90, 116.40, "北京市", "北京市", "东城区"};

// The bodies for a city id on the China date (tests compare).
std::string weatherForecastJSON(const std::string& cityID, int year, int month, int day);
std::string weatherCurrentConditions(const std::string& cityID);
// The current-conditions temperature of a city ("18").
std::string weatherCurrentTemperature(const std::string& cityID);

}  // namespace qimu::sample
