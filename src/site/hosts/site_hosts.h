#pragma once
// The host names of the forum site. They are configuration: each has a compiled-in default
// under example.com and can be overridden by an environment variable, so the same binary
// reaches the real site or the sample site. The environment is read on every call.
//
//   board        QIMU_HOST_BOARD         bbs.example.com      main board host
//   secondBoard  QIMU_HOST_SECOND_BOARD  bbs2.example.com     second board host
//   passport     QIMU_HOST_PASSPORT      passport.example.com login and member services
//   member       QIMU_HOST_MEMBER        my.example.com       member home (user centre)
//   search       QIMU_HOST_SEARCH        search.example.com   web search results
//   weather      QIMU_HOST_WEATHER       weather.example.com  weather pages
//   config       QIMU_HOST_CONFIG        conf.example.com     configuration server
//   help         QIMU_HOST_HELP          help.example.com     help pages (user agreement,
//                                                             feedback)
//   smiley       QIMU_HOST_SMILEY        img.example.com      smiley pictures of posts
//   siteDomain   QIMU_HOST_DOMAIN        example.com          the domain every host above is under
//
// Read elsewhere, because their libraries sit below the site: the web search engine's mobile
// host QIMU_HOST_SEARCH_MOBILE (m.search.example.com) and its search path
// QIMU_SEARCH_MOBILE_PATH (src/reader/reader_hosts.h), the second board host for the kit
// (src/kit/kit_hosts.h), the weather hosts (src/weather/weather_hosts.h), the social
// platforms' authorisation hosts of the connect login and their scheme
// (src/screens/account/social_login_hosts.h). The account's scheme, captcha host and partner
// cookie domain are in src/site/login/site_member_hosts.h.
//
// An empty variable counts as unset.
#include <string>

namespace qimu::site {

std::string boardHost();
std::string secondBoardHost();
std::string passportHost();
std::string memberHost();
std::string searchHost();
std::string weatherHost();
std::string configHost();
std::string helpHost();
std::string smileyHost();
std::string siteDomain();

}  // namespace qimu::site
