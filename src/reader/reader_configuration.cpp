/*
 * Each function hands environmentValue a variable name and a fallback; the store identifier first
 * picks its pair by whether the device is an iPad.
 */
#include "reader/reader_configuration.h"

#include "common/app/utility.h"
#include "platform/foundation/environment.h"

namespace qimu::reader_config {

std::string siteDomain() {
  return environmentValue("QIMU_HOST_DOMAIN", "example.com");
}

std::string moreAppsStoreIdentifier() {
  if (Utility::isiPad()) return environmentValue("QIMU_MORE_APPS_STORE_ID_PAD", "1000000002");
  return environmentValue("QIMU_MORE_APPS_STORE_ID", "1000000001");
}

}  // namespace qimu::reader_config
