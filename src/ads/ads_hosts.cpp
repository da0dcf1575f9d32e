/*
 * Resolves the store look-up host, with a default when none is configured.
 */
#include "ads/ads_hosts.h"

#include "platform/foundation/environment.h"

namespace qimu::ads_hosts {

std::string storeLookupHost() { return environmentValue("QIMU_HOST_STORE_LOOKUP", "store.example.com"); }

}  // namespace qimu::ads_hosts
