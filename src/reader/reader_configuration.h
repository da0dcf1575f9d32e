#pragma once
// The reader's configuration, read from the environment on every call (an empty variable
// counts as unset):
//
//   siteDomain            QIMU_HOST_DOMAIN          example.com  the domain the site's hosts and
//                                                                its login cookies are under
//                                                                (the variable the site reads)
//   moreAppsStoreID       QIMU_MORE_APPS_STORE_ID   1000000001   the store identifier of the
//                                                                maker's other application
//                                                                (phones)
//   moreAppsStoreIDPad    QIMU_MORE_APPS_STORE_ID_PAD 1000000002 the same on tablets
//
// The reader sits below the site and cannot include its host list (src/site/hosts/site_hosts.h).
#include <string>

namespace qimu::reader_config {

std::string siteDomain();
// The identifier for the device's idiom.
std::string moreAppsStoreIdentifier();

}  // namespace qimu::reader_config
