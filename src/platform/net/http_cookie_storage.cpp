/*
 * Keeps cookies in one vector guarded by one mutex, in the order they were stored. A response's
 * cookies are first tested against the answering host and then stored one by one, while a request
 * gets copies of the matching ones, so no caller holds a reference into the vector. Expired
 * cookies can stay until they are removed, so lookups test the expiry themselves.
 */
#include "platform/net/http_cookie_storage.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/foundation/app_context.h"
#include "platform/foundation/ascii_text.h"
#include "platform/net/cookie_domain.h"

namespace qimu {
namespace {

}  // namespace

HttpCookieStorage& HttpCookieStorage::sharedStorage() {
  return AppContext::current().state<HttpCookieStorage>();
}

void HttpCookieStorage::setCookie(const HttpCookie& cookie) {
  std::lock_guard lock(mutex_);
  // A replaced cookie is erased and appended, so it moves to the end of the stored order.
  auto it = std::find_if(cookies_.begin(), cookies_.end(),
                         [&](const HttpCookie& c) { return c.sameIdentity(cookie); });
  if (it != cookies_.end()) cookies_.erase(it);
  if (!cookie.isExpired(Date::now())) cookies_.push_back(cookie);
}

// The lock is taken per cookie inside setCookie, so it must not be held here.
void HttpCookieStorage::setCookies(const std::vector<HttpCookie>& cookies, const URL& url) {
  for (const HttpCookie& c : cookies) {
    const std::string d = asciiLowercase(c.domain());
    const bool domainCookie = !d.empty() && d[0] == '.';
    const std::string bare = domainCookie ? d.substr(1) : d;
    const std::string host = asciiLowercase(url.host());
    // For host "bbs.example.com", ".example.com" is tested as "example.com"; a domain without the
    // dot must equal the host.
    bool ok = domainCookie ? cookieDomainAllowedFor(host, bare) : host == bare;
    // A Secure cookie comes only from an https answer.
    if (c.isSecure() && url.scheme() != "https") ok = false;
    if (ok) setCookie(c);
  }
}

std::vector<HttpCookie> HttpCookieStorage::cookiesForURL(const URL& url) const {
  std::vector<HttpCookie> out;
  Date now = Date::now();
  {
    std::lock_guard lock(mutex_);
    for (const HttpCookie& c : cookies_) {
      if (!c.isExpired(now) && c.matches(url)) out.push_back(c);
    }
  }
  // The sort must be stable to keep the stored order among equally long paths.
  std::stable_sort(out.begin(), out.end(), [](const HttpCookie& a, const HttpCookie& b) {
    return a.path().size() > b.path().size();
  });
  return out;
}

void HttpCookieStorage::deleteCookie(const HttpCookie& cookie) {
  std::lock_guard lock(mutex_);
  std::erase_if(cookies_, [&](const HttpCookie& c) { return c.sameIdentity(cookie); });
}

std::vector<HttpCookie> HttpCookieStorage::cookies() const {
  std::lock_guard lock(mutex_);
  return cookies_;
}

void HttpCookieStorage::removeAllCookies() {
  std::lock_guard lock(mutex_);
  cookies_.clear();
}

void HttpCookieStorage::removeExpiredCookies() {
  Date now = Date::now();
  std::lock_guard lock(mutex_);
  std::erase_if(cookies_, [&](const HttpCookie& c) { return c.isExpired(now); });
}

}  // namespace qimu
