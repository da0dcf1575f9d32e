#pragma once
// An HTTP cookie of the platform: made from and turned back into a property table under the
// platform's cookie keys, parsed from Set-Cookie response headers, matched against URLs
// (RFC 6265 domain and path matching) and written into a Cookie request header.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/date.h"
#include "platform/foundation/value.h"
#include "platform/net/url.h"

namespace qimu {

// The platform's cookie property keys.
inline constexpr const char* kHTTPCookieName = "Name";
inline constexpr const char* kHTTPCookieValue = "Value";
inline constexpr const char* kHTTPCookieDomain = "Domain";
inline constexpr const char* kHTTPCookiePath = "Path";
inline constexpr const char* kHTTPCookieExpires = "Expires";
inline constexpr const char* kHTTPCookieMaximumAge = "Max-Age";
inline constexpr const char* kHTTPCookieDiscard = "Discard";
inline constexpr const char* kHTTPCookieSecure = "Secure";
inline constexpr const char* kHTTPCookieHttpOnly = "HttpOnly";
inline constexpr const char* kHTTPCookieComment = "Comment";
inline constexpr const char* kHTTPCookieCommentURL = "CommentURL";
inline constexpr const char* kHTTPCookieVersion = "Version";
inline constexpr const char* kHTTPCookieOriginURL = "OriginURL";
inline constexpr const char* kHTTPCookiePort = "Port";

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class HttpCookie {
 public:
  // A cookie from a property table; nothing when Name or Value is missing or not text, the
  // name is empty or holds ';', '=' or a space, or neither Domain nor OriginURL gives a
  // domain. Path defaults to "/". "Expires" may be a date or an HTTP date text; "Max-Age"
  // (seconds, text or number) wins over it. "Discard" = "TRUE" makes a session cookie.
  static std::optional<HttpCookie> fromProperties(const Dictionary& properties);
  // The property table (Name, Value, Domain, Path, then Expires, Discard, Secure, HttpOnly,
  // Comment, CommentURL, Version when they apply).
  Dictionary properties() const;

  // Cookies of every Set-Cookie value for a response from `url`. A value the cookie rules
  // reject (no name, a Domain attribute the host does not match) is skipped.
  static std::vector<HttpCookie> fromSetCookieHeaders(
      const std::vector<std::string>& setCookieValues, const URL& url);
  // The same, reading every "Set-Cookie" of a header list (case-insensitive names).
  static std::vector<HttpCookie> fromResponseHeaders(const HeaderList& headers, const URL& url);
  // "a=1; b=2" for a Cookie request header ("" for no cookies).
  static std::string requestHeaderValue(const std::vector<HttpCookie>& cookies);

  const std::string& name() const { return name_; }
  const std::string& value() const { return value_; }
  // As stored: ".example.com" for a domain cookie, "bbs.example.com" for a host-only one.
  const std::string& domain() const { return domain_; }
  const std::string& path() const { return path_; }
  const std::optional<Date>& expiresDate() const { return expires_; }
  bool isSessionOnly() const { return sessionOnly_; }
  bool isSecure() const { return secure_; }
  bool isHTTPOnly() const { return httpOnly_; }
  const std::string& comment() const { return comment_; }
  const std::string& commentURL() const { return commentURL_; }
  unsigned long version() const { return version_; }

  // Has an expiry date that lies before `now`.
  bool isExpired(Date now) const;
  // RFC 6265: domain match (a leading-dot domain matches the domain and its sub-domains; a
  // domain without the dot matches only that host), path match, and Secure only over https.
  bool matches(const URL& url) const;
  // Same name, domain and path.
  bool sameIdentity(const HttpCookie& other) const {
    return name_ == other.name_ && domain_ == other.domain_ && path_ == other.path_;
  }
  bool operator==(const HttpCookie& other) const;

 private:
  std::string name_;
  std::string value_;
  std::string domain_;
  std::string path_ = "/";
  std::optional<Date> expires_;
  bool sessionOnly_ = true;
  bool secure_ = false;
  bool httpOnly_ = false;
  std::string comment_;
  std::string commentURL_;
  unsigned long version_ = 0;
};

// Parses the date forms found in cookies and HTTP headers (RFC 6265 section 5.1.1: "Sun, 06
// Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994").
std::optional<Date> parseHTTPDate(std::string_view text);
// "Sun, 06 Nov 1994 08:49:37 GMT".
std::string formatHTTPDate(Date date);

}  // namespace qimu
