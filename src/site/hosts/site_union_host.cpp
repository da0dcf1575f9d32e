/*
 * Answers the union host from its environment variable or the default.
 */
#include "site/hosts/site_union_host.h"

#include "platform/foundation/environment.h"

namespace qimu::site {

std::string unionHost() {
  return environmentValue("QIMU_HOST_UNION", "union.example.com");
}

}  // namespace qimu::site
