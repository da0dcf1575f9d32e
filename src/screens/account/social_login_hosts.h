#pragma once
// Where the social platforms' authorisation pages are: configuration, each with a compiled-in
// default under example.com that the environment can override (read on every call; an empty
// variable counts as unset).
//
//   scheme            QIMU_SOCIAL_SCHEME           https
//   IM open API       QIMU_HOST_IM_OPENAPI         openapi.im.example.com   older authorisation form
//   IM graph          QIMU_HOST_IM_GRAPH           graph.im.example.com     newer authorisation form
//   2nd microblog     QIMU_HOST_MICROBLOG2_OPEN    open.t.example.com
//   microblog API     QIMU_HOST_MICROBLOG_API      api.microblog.example.com
//
// Every authorisation page is reached over the secure scheme; only a site that stands in for
// the platforms on loopback sets another one.
#include <string>

namespace qimu::social_login {

std::string scheme();
std::string imOpenApiHost();
std::string imGraphHost();
std::string microblog2OpenHost();
std::string microblogApiHost();
// scheme() + "://" + host.
std::string origin(const std::string& host);

}  // namespace qimu::social_login
