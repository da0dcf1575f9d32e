#include "screens/account/social_login_hosts.h"

#include "platform/foundation/environment.h"

namespace qimu::social_login {

std::string scheme() {
  return environmentValue("QIMU_SOCIAL_SCHEME", "https");
}

std::string imOpenApiHost() {
  return environmentValue("QIMU_HOST_IM_OPENAPI", "openapi.im.example.com");
}

std::string imGraphHost() {
  return environmentValue("QIMU_HOST_IM_GRAPH", "graph.im.example.com");
}

std::string microblog2OpenHost() {
  return environmentValue("QIMU_HOST_MICROBLOG2_OPEN", "open.t.example.com");
}

std::string microblogApiHost() {
  return environmentValue("QIMU_HOST_MICROBLOG_API", "api.microblog.example.com");
}

std::string origin(const std::string& host) {
  return scheme() + "://" + host;
}

}  // namespace qimu::social_login
