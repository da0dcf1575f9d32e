#pragma once
// Which addresses the login session's cookies may be sent to when the reader opens a link in
// its in-app browser: the host of the thread's page on the site, and the hosts under the
// site's cookie domain. A host is under the domain when it is the domain or ends with "." and
// the domain (so "bbs.example.com" is under "example.com", "example.com.evil.net" and
// "badexample.com" are not); hosts compare without regard to case.
#include <string_view>

namespace qimu {

class SessionCookieScope {
 public:
  SessionCookieScope() = delete;

  // Whether a link to `host` gets the session's cookies; `pageHost` is the host of the
  // thread's page, `cookieDomain` the site's domain (a leading "." is ignored). An empty host
  // never does; an empty page host or domain covers nothing.
  static bool covers(std::string_view host, std::string_view pageHost,
                     std::string_view cookieDomain);
  // `host` is `domain` or one of its sub-domains.
  static bool domainMatches(std::string_view host, std::string_view domain);
};

}  // namespace qimu
