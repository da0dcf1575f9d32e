/*
 * Supplies the host and path of the mobile web search, each from its own variable with a built-in
 * default.
 */
#include "reader/reader_hosts.h"

#include "platform/foundation/environment.h"

namespace qimu::reader_hosts {

std::string searchMobileHost() {
  return environmentValue("QIMU_HOST_SEARCH_MOBILE", "m.search.example.com");
}

std::string searchMobilePath() {
  return environmentValue("QIMU_SEARCH_MOBILE_PATH", "/ssid=0/from=0000/bd_pade_type/s");
}

}  // namespace qimu::reader_hosts
