#pragma once
// Where a post's pictures, videos and other resources may be fetched from. A post's markup is
// written by whoever posted it, and the application's network reaches this machine and the
// networks it is on: a post must not make it fetch from them. The site's hosts are reached
// however the connect-to map sends them (the sample site on loopback).
#include <string_view>

#include "platform/net/url.h"

namespace qimu {

// Whether `url`, written in a post, may be fetched through the application's network: a host
// of the site's (the connect-to map sends it where the site is) or any host but this machine
// and the networks it is on, named by an address (127.0.0.1, 10.1.2.3, [::1], 2130706433 ...)
// or as localhost.
bool isFetchableForAPost(const URL& url);

// Whether a numeric IPv4 or IPv6 address ("93.184.216.34", "::1", as a connection reports
// the address it reached) is public: not of this machine, of a private or shared network,
// link-local, or of no one. Anything else (a name, no address) is not.
bool isPublicAddress(std::string_view numeric);

}  // namespace qimu
