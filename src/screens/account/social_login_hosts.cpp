/*
 * Each host getter reads its environment variable on every call and falls back to a compiled-in
 * name, and origin() joins such a host to the scheme that scheme() picks for it.
 */
#include "screens/account/social_login_hosts.h"

#include "platform/foundation/environment.h"
#include "platform/net/curl_transport.h"

namespace qimu::social_login {

namespace {
constexpr int kPlainHttpPort = 80;
}  // namespace

std::string scheme(const std::string& host) {
  // A configured scheme wins for every host, so the redirect check below is then skipped.
  std::string configured = environmentValue("QIMU_SOCIAL_SCHEME");
  if (!configured.empty()) return configured;
  return connectToRedirects(host, kPlainHttpPort) ? "http" : "https";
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
  return scheme(host) + "://" + host;
}

}  // namespace qimu::social_login
