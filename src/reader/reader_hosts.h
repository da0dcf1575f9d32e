#pragma once
// The outside hosts and addresses the reader's screens use. They are configuration, read
// from the environment on every call like the site's hosts (src/site/hosts/site_hosts.h lists them
// all); the reader sits below the site and cannot include it. An empty variable counts as
// unset.
//
//   searchMobile      QIMU_HOST_SEARCH_MOBILE  m.search.example.com  the web search engine's
//                                                                    mobile pages
//   searchMobilePath  QIMU_SEARCH_MOBILE_PATH  /ssid=0/from=0000/bd_pade_type/s
//                                              the path of its search (the word follows as
//                                              the query item "word")
#include <string>

namespace qimu::reader_hosts {

std::string searchMobileHost();
std::string searchMobilePath();

}  // namespace qimu::reader_hosts
