#pragma once
// The site's host names the kit's screens use. They are configuration, the same variables
// the site adaptation reads (src/site/hosts/site_hosts.h lists them all), read on every call; the
// kit sits below the site and cannot include it. An empty variable counts as unset.
//
//   secondBoard  QIMU_HOST_SECOND_BOARD  bbs2.example.com  second board host (POST referer)
#include <string>

namespace qimu::kit_hosts {

std::string secondBoardHost();

}  // namespace qimu::kit_hosts
