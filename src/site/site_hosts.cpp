/*
 * Answers each host name from an environment variable, with a built-in name as fallback. The
 * variable is read again on every call and nothing is cached. No scheme or path is added here;
 * callers put those around the name.
 */
#include "site/site_hosts.h"

#include <cstdlib>

namespace qimu::site {
namespace {

std::string hostFrom(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // A variable set to an empty string counts as unset, so the answer is never empty.
  if (value && *value) return value;
  return fallback;
}

}  // namespace

std::string boardHost() {
  return hostFrom("QIMU_HOST_BOARD", "bbs.example.com");
}
std::string secondBoardHost() {
  return hostFrom("QIMU_HOST_SECOND_BOARD", "bbs2.example.com");
}
std::string passportHost() {
  return hostFrom("QIMU_HOST_PASSPORT", "passport.example.com");
}
std::string memberHost() {
  return hostFrom("QIMU_HOST_MEMBER", "my.example.com");
}
std::string searchHost() {
  return hostFrom("QIMU_HOST_SEARCH", "search.example.com");
}
std::string weatherHost() {
  return hostFrom("QIMU_HOST_WEATHER", "weather.example.com");
}
std::string configHost() {
  return hostFrom("QIMU_HOST_CONFIG", "conf.example.com");
}
std::string helpHost() {
  return hostFrom("QIMU_HOST_HELP", "help.example.com");
}

}  // namespace qimu::site
