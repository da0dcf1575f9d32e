#pragma once
// The host of the site's unions (member groups): their home page "/union/home", their topic
// lists "/union/union-subject" and the join and leave requests. Configuration like the hosts
// of site_hosts.h: QIMU_HOST_UNION when set and not empty, else union.example.com. The
// environment is read on every call.
#include <string>

namespace qimu::site {

std::string unionHost();

}  // namespace qimu::site
