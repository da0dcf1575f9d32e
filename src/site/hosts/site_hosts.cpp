/*
 * Answers the site's host names, each from its own environment variable with a compiled-in default
 * behind it; the functions keep no state and do not depend on one another.
 */
#include "site/hosts/site_hosts.h"

#include "platform/foundation/environment.h"

namespace qimu::site {

// A bare host name without a scheme; the account code makes an origin of it with accountOrigin.
std::string boardHost() {
  return environmentValue("QIMU_HOST_BOARD", "bbs.example.com");
}
std::string secondBoardHost() {
  return environmentValue("QIMU_HOST_SECOND_BOARD", "bbs2.example.com");
}
std::string passportHost() {
  return environmentValue("QIMU_HOST_PASSPORT", "passport.example.com");
}
std::string memberHost() {
  return environmentValue("QIMU_HOST_MEMBER", "my.example.com");
}
std::string searchHost() {
  return environmentValue("QIMU_HOST_SEARCH", "search.example.com");
}
std::string weatherHost() {
  return environmentValue("QIMU_HOST_WEATHER", "weather.example.com");
}
std::string configHost() {
  return environmentValue("QIMU_HOST_CONFIG", "conf.example.com");
}
std::string helpHost() {
  return environmentValue("QIMU_HOST_HELP", "help.example.com");
}
std::string smileyHost() {
  return environmentValue("QIMU_HOST_SMILEY", "img.example.com");
}
// Looked up on its own: overriding the domain does not move the other hosts.
std::string siteDomain() {
  return environmentValue("QIMU_HOST_DOMAIN", "example.com");
}

}  // namespace qimu::site
