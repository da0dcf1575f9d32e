#pragma once
// The application context's cookie store: requests that use it send the cookies matching their URL and
// store the cookies of their responses. Thread-safe (login threads and the main thread).
#include <mutex>
#include <vector>

#include "platform/net/http_cookie.h"

namespace qimu {

class HttpCookieStorage {
 public:
  static HttpCookieStorage& sharedStorage();

  // Stores a cookie, replacing the one of the same name, domain and path; an expired cookie
  // removes that one instead.
  void setCookie(const HttpCookie& cookie);
  // Stores the cookies a response from `url` set; cookies whose domain `url`'s host does not
  // match are refused.
  void setCookies(const std::vector<HttpCookie>& cookies, const URL& url);
  // Unexpired cookies matching `url`, longer paths first, then in the order they were stored.
  std::vector<HttpCookie> cookiesForURL(const URL& url) const;
  // Removes the stored cookie of the same name, domain and path.
  void deleteCookie(const HttpCookie& cookie);
  std::vector<HttpCookie> cookies() const;
  void removeAllCookies();
  void removeExpiredCookies();

 private:
  mutable std::mutex mutex_;
  std::vector<HttpCookie> cookies_;
};

}  // namespace qimu
