#pragma once
// Where the social platforms' authorisation pages are: configuration, each host with a
// compiled-in default under example.com that the environment can override (read on every call;
// an empty variable counts as unset). src/site/hosts/site_hosts.h lists every host of the
// application.
//
//   IM open API    QIMU_HOST_IM_OPENAPI       openapi.im.example.com     older authorisation form
//   IM graph       QIMU_HOST_IM_GRAPH         graph.im.example.com       newer authorisation form
//   2nd microblog  QIMU_HOST_MICROBLOG2_OPEN  open.t.example.com
//   microblog API  QIMU_HOST_MICROBLOG_API    api.microblog.example.com
//   scheme         QIMU_SOCIAL_SCHEME         see below
//
// The platforms themselves are reached over https. A host whose plain http connections the
// network layer's connect-to map sends elsewhere is answered by a site standing in for the
// platforms (the bundled sample site, or the site given with `qimu --site`), which speaks
// plain http: its pages are asked over http. QIMU_SOCIAL_SCHEME, when set, is the scheme of
// every host.
#include <string>

namespace qimu::social_login {

// The scheme the pages of `host` are asked over (above).
std::string scheme(const std::string& host);
std::string imOpenApiHost();
std::string imGraphHost();
std::string microblog2OpenHost();
std::string microblogApiHost();
// scheme(host) + "://" + host.
std::string origin(const std::string& host);

}  // namespace qimu::social_login
