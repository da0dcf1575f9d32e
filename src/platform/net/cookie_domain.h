#pragma once
// The domain rules of cookies (RFC 6265 section 5.1.3 and 5.3): which hosts a cookie domain
// covers, and which Domain attributes a host may set.
#include <string_view>

namespace qimu {

// Whether the host is an IP address (IPv4 in any numeric form, or IPv6) rather than a name.
bool isIPAddressHost(std::string_view host);

// Whether `domain` is a public suffix ("com", "com.cn", "co.uk" ...), under which anyone may
// register a name; read from the public suffix list (libpsl).
bool isPublicSuffix(std::string_view domain);

// Whether a cookie of `domain` (without a leading dot, lower case) goes to `host`: the host
// itself, or a host name ending in "." + domain. An IP address matches only itself.
bool cookieDomainMatches(std::string_view host, std::string_view domain);

// Whether a response from `host` may set a cookie for `domain` (without a leading dot, lower
// case): the domain must cover the host, and must not be a public suffix unless it is the
// host itself.
bool cookieDomainAllowedFor(std::string_view host, std::string_view domain);

}  // namespace qimu
