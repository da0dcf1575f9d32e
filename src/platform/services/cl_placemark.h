#pragma once
// A reverse geocoder's answer for a position: the place names that hold there, each absent
// when the geocoder does not know it.
#include <optional>
#include <string>

namespace qimu {

struct CLPlacemark {
  std::optional<std::string> locality;            // the city ("深圳市")
  std::optional<std::string> administrativeArea;  // the province or state ("广东省")
  std::optional<std::string> subLocality;         // the district ("南山区")
  bool operator==(const CLPlacemark&) const = default;
};

}  // namespace qimu
