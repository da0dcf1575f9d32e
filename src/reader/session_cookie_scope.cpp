/*
 * Decides by host name alone whether a link gets the session's cookies: the page's own host first,
 * then the cookie domain.
 */
#include "reader/session_cookie_scope.h"

#include <string>

#include "platform/foundation/ascii_text.h"

namespace qimu {

bool SessionCookieScope::domainMatches(std::string_view host, std::string_view domain) {
  // One leading dot goes before the empty test, so a domain of "." matches nothing.
  if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  if (host.empty() || domain.empty()) return false;
  const std::string h = asciiLowercase(host);
  const std::string d = asciiLowercase(domain);
  if (h == d) return true;
  // The size test comes first and keeps both offsets in range.
  return h.size() > d.size() + 1 && h.compare(h.size() - d.size(), d.size(), d) == 0 &&
         h[h.size() - d.size() - 1] == '.';
}

bool SessionCookieScope::covers(std::string_view host, std::string_view pageHost,
                                std::string_view cookieDomain) {
  if (host.empty()) return false;
  if (!pageHost.empty() && asciiLowercase(host) == asciiLowercase(pageHost)) return true;
  return domainMatches(host, cookieDomain);
}

}  // namespace qimu
