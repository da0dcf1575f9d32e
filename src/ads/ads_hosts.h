#pragma once
// The outside hosts the ads library reaches. They are configuration, read from the
// environment on every call (an empty variable counts as unset):
//
//   storeLookup  QIMU_HOST_STORE_LOOKUP  store.example.com  the application store's version
//                                                           look-up ("/lookup?id=...")
// The configuration server (the promotion list) is RVReviewSwitch::configHost(), the
// store's web host AppUtils::storeHost().
#include <string>

namespace qimu::ads_hosts {

std::string storeLookupHost();

}  // namespace qimu::ads_hosts
