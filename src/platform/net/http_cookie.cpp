/*
 * Turns Set-Cookie text into cookies, decides which cookies fit a URL, and writes them back as a
 * Cookie header. A response's header lines are picked out by name, each is parsed into a property
 * dictionary, and HttpCookie::fromProperties builds the cookie from it, so parsed and hand-made
 * cookies pass the same checks. The form of the domain carries meaning throughout: with a leading
 * dot it covers subdomains, without one it is a single host. HTTP dates are read leniently and
 * written in one fixed form.
 */
#include "platform/net/http_cookie.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/civil_days.h"
#include "platform/net/cookie_domain.h"

namespace qimu {

namespace {

// Flags may arrive as text or as other values: the "TRUE" that parseSetCookie and properties()
// store reads back as true here, and an absent entry is false.
bool isTrue(const Value& v) {
  if (v.isAbsent()) return false;
  if (v.isString()) {
    std::string s = asciiLowercase(*v.string());
    return s == "true" || s == "yes" || s == "1";
  }
  return v.boolValue();
}

// Rejects an empty name and whatever would break the "name=value; name=value" form: separators,
// spaces and control characters. Bytes above 0x7f pass.
bool validName(const std::string& n) {
  if (n.empty()) return false;
  for (char c : n) {
    auto u = static_cast<unsigned char>(c);
    if (c == ';' || c == '=' || c == ',' || u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

// Whole seconds since 1970 for a UTC calendar time.
int64_t secondsFromCivil(int y, int m, int d, int hh, int mm, int ss) {
  return daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) * 86400 + hh * 3600 + mm * 60 + ss;
}

// The default path of RFC 6265 5.1.4: the request path up to, not including, its last '/'.
std::string defaultPath(const URL& url) {
  // "/docs/a.html" gives "/docs", while "/index" has its only slash at the front and gives "/".
  const std::string& p = url.path();
  if (p.empty() || p[0] != '/') return "/";
  size_t last = p.rfind('/');
  if (last == 0) return "/";
  return p.substr(0, last);
}

// Parses one Set-Cookie line as received from `url`. Nothing is returned when the first part has
// no '=', when the Domain attribute is refused, or when fromProperties rejects the result.
std::optional<HttpCookie> parseSetCookie(std::string_view line, const URL& url) {
  Dictionary props;
  size_t semi = line.find(';');
  std::string pair = std::string(line.substr(0, semi));
  size_t eq = pair.find('=');
  if (eq == std::string::npos) return std::nullopt;
  std::string name(trimAscii(pair.substr(0, eq)));
  std::string value(trimAscii(pair.substr(eq + 1)));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  props.set(kHTTPCookieName, name);
  props.set(kHTTPCookieValue, value);
  std::string domain = url.host();
  bool domainAttribute = false;
  std::string path;
  bool hasMaxAge = false;
  // `semi` is the position in `line` of the ';' before the next attribute. Each round cuts `line`
  // past it and looks for the following one; with none left, substr takes the rest and the loop
  // ends after that attribute.
  while (semi != std::string_view::npos) {
    line = line.substr(semi + 1);
    semi = line.find(';');
    std::string attr = std::string(line.substr(0, semi));
    size_t aeq = attr.find('=');
    std::string key = asciiLowercase(trimAscii(attr.substr(0, aeq)));
    std::string val =
        aeq == std::string::npos ? std::string() : std::string(trimAscii(attr.substr(aeq + 1)));
    if (key == "expires") {
      // Max-Age outranks Expires in either order: an Expires seen later is skipped here, and one
      // seen earlier is overwritten by the Max-Age branch.
      if (!hasMaxAge) {
        if (auto d = parseHTTPDate(val)) props.set(kHTTPCookieExpires, *d);
      }
    } else if (key == "max-age") {
      bool digits = !val.empty();
      for (size_t i = 0; i < val.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(val[i])) && !(i == 0 && val[i] == '-'))
          digits = false;
      }
      if (digits) {
        hasMaxAge = true;
        long long secs = std::strtoll(val.c_str(), nullptr, 10);
        // A zero or negative age expires the cookie at once.
        Date expiry = secs <= 0 ? Date::fromTimeIntervalSince1970(0)
                                : Date::now().byAddingTimeInterval(double(secs));
        props.set(kHTTPCookieExpires, expiry);
      }
    } else if (key == "domain") {
      std::string d = asciiLowercase(val);
      if (!d.empty() && d[0] == '.') d = d.substr(1);
      if (!d.empty()) {
        // A public suffix ("com", "com.cn") would send the cookie to every site under it, and
        // an address is no name to take suffixes of.
        const std::string host = asciiLowercase(url.host());
        // A refused domain drops the whole cookie rather than narrowing it to the host.
        if (!cookieDomainAllowedFor(host, d)) return std::nullopt;
        // A host that is itself a public suffix or an address gets a cookie of its own only.
        if (d == host && (isPublicSuffix(d) || isIPAddressHost(d))) continue;
        // The added dot is what makes matches() accept subdomains. Without a Domain attribute the
        // bare host stays, and the cookie goes back to that host alone.
        domain = "." + d;
        domainAttribute = true;
      }
    } else if (key == "path") {
      // A path that doesn't start with '/' is ignored, so an earlier Path or the default path
      // stands.
      if (!val.empty() && val[0] == '/') path = val;
    } else if (key == "secure") {
      props.set(kHTTPCookieSecure, "TRUE");
    } else if (key == "httponly") {
      props.set(kHTTPCookieHttpOnly, "TRUE");
    } else if (key == "comment") {
      props.set(kHTTPCookieComment, val);
    } else if (key == "version") {
      props.set(kHTTPCookieVersion, val);
    }
  }
  (void)domainAttribute;
  props.set(kHTTPCookieDomain, domain);
  props.set(kHTTPCookiePath, path.empty() ? defaultPath(url) : path);
  return HttpCookie::fromProperties(props);
}

}  // namespace

// Needs a string name and value, and a domain given either directly or through the origin URL's
// host; otherwise there is no cookie. The domain's leading dot, if present, is kept.
std::optional<HttpCookie> HttpCookie::fromProperties(const Dictionary& p) {
  const Value& name = p.get(kHTTPCookieName);
  const Value& value = p.get(kHTTPCookieValue);
  if (!name.isString() || !value.isString()) return std::nullopt;
  HttpCookie c;
  c.name_ = *name.string();
  c.value_ = *value.string();
  if (!validName(c.name_)) return std::nullopt;
  const Value& domain = p.get(kHTTPCookieDomain);
  if (domain.isString() && !domain.string()->empty()) {
    c.domain_ = asciiLowercase(*domain.string());
  } else if (p.get(kHTTPCookieOriginURL).isString()) {
    auto origin = URL::parse(*p.get(kHTTPCookieOriginURL).string());
    if (!origin || origin->host().empty()) return std::nullopt;
    c.domain_ = origin->host();
  } else {
    return std::nullopt;
  }
  const Value& path = p.get(kHTTPCookiePath);
  if (path.isString() && !path.string()->empty()) c.path_ = *path.string();
  const Value& maxAge = p.get(kHTTPCookieMaximumAge);
  const Value& expires = p.get(kHTTPCookieExpires);
  // A maximum age counts from now and takes precedence over an expiry date. It becomes an absolute
  // date at once, so properties() writes that date and a later reload doesn't extend the cookie's
  // life.
  if (maxAge.isNumber() || (maxAge.isString() && !maxAge.string()->empty())) {
    c.expires_ = Date::now().byAddingTimeInterval(maxAge.doubleValue());
  } else if (expires.isDate()) {
    c.expires_ = *expires.date();
  } else if (expires.isString()) {
    c.expires_ = parseHTTPDate(*expires.string());
  }
  // An expiry string that can't be parsed leaves no date, which makes this a session cookie.
  c.sessionOnly_ = !c.expires_.has_value() || isTrue(p.get(kHTTPCookieDiscard));
  c.secure_ = isTrue(p.get(kHTTPCookieSecure));
  c.httpOnly_ = isTrue(p.get(kHTTPCookieHttpOnly));
  if (p.get(kHTTPCookieComment).isString()) c.comment_ = *p.get(kHTTPCookieComment).string();
  if (p.get(kHTTPCookieCommentURL).isString())
    c.commentURL_ = *p.get(kHTTPCookieCommentURL).string();
  const Value& version = p.get(kHTTPCookieVersion);
  // Negative versions are raised to 0 before the conversion to unsigned, which would otherwise
  // turn them into huge numbers.
  if (!version.isAbsent())
    c.version_ = static_cast<unsigned long>(std::max<int64_t>(0, version.longLongValue()));
  return c;
}

// The inverse of fromProperties: flags that are off and empty comments are left out, since absence
// reads back as false or empty.
Dictionary HttpCookie::properties() const {
  Dictionary d;
  d.set(kHTTPCookieName, name_);
  d.set(kHTTPCookieValue, value_);
  d.set(kHTTPCookieDomain, domain_);
  d.set(kHTTPCookiePath, path_);
  if (expires_) d.set(kHTTPCookieExpires, *expires_);
  if (sessionOnly_) d.set(kHTTPCookieDiscard, "TRUE");
  if (secure_) d.set(kHTTPCookieSecure, "TRUE");
  if (httpOnly_) d.set(kHTTPCookieHttpOnly, "TRUE");
  if (!comment_.empty()) d.set(kHTTPCookieComment, comment_);
  if (!commentURL_.empty()) d.set(kHTTPCookieCommentURL, commentURL_);
  d.set(kHTTPCookieVersion, std::to_string(version_));
  return d;
}

std::vector<HttpCookie> HttpCookie::fromSetCookieHeaders(const std::vector<std::string>& values,
                                                         const URL& url) {
  std::vector<HttpCookie> out;
  if (url.host().empty()) return out;
  for (const std::string& v : values) {
    if (auto c = parseSetCookie(v, url)) out.push_back(std::move(*c));
  }
  return out;
}

std::vector<HttpCookie> HttpCookie::fromResponseHeaders(const HeaderList& headers, const URL& url) {
  std::vector<std::string> values;
  for (const auto& [k, v] : headers) {
    // Header names are compared case-blind, and each Set-Cookie line stays separate because an
    // Expires date contains a comma itself.
    if (asciiLowercase(k) == "set-cookie") values.push_back(v);
  }
  return fromSetCookieHeaders(values, url);
}

// Joins the cookies in the order given, as in "a=1; b=2". It doesn't filter, so matches() and
// isExpired() are the caller's to apply.
std::string HttpCookie::requestHeaderValue(const std::vector<HttpCookie>& cookies) {
  std::string s;
  for (const HttpCookie& c : cookies) {
    if (!s.empty()) s += "; ";
    s += c.name_ + "=" + c.value_;
  }
  return s;
}

bool HttpCookie::isExpired(Date now) const {
  // A cookie without a date never expires here, and one whose date equals `now` is still live.
  return expires_ && now > *expires_;
}

bool HttpCookie::matches(const URL& url) const {
  const std::string& host = url.host();
  if (host.empty()) return false;
  if (!domain_.empty() && domain_[0] == '.') {
    if (!cookieDomainMatches(asciiLowercase(host), asciiLowercase(domain_.substr(1)))) return false;
  } else if (host != domain_) {
    return false;
  }
  std::string reqPath = url.path().empty() ? "/" : url.path();
  if (reqPath != path_) {
    // The path must match on a segment boundary: "/docs" covers "/docs/a" but not "/docsx".
    // Indexing at path_.size() stays in range, because a request path that differs from path_ yet
    // begins with it is longer.
    if (reqPath.compare(0, path_.size(), path_) != 0) return false;
    if (path_.back() != '/' && reqPath[path_.size()] != '/') return false;
  }
  if (secure_ && url.scheme() != "https") return false;
  return true;
}

// The expiry takes part, so the same Max-Age line parsed at two moments can give unequal cookies.
bool HttpCookie::operator==(const HttpCookie& o) const {
  return name_ == o.name_ && value_ == o.value_ && domain_ == o.domain_ && path_ == o.path_ &&
         expires_ == o.expires_ && sessionOnly_ == o.sessionOnly_ && secure_ == o.secure_ &&
         httpOnly_ == o.httpOnly_ && comment_ == o.comment_ && commentURL_ == o.commentURL_ &&
         version_ == o.version_;
}

std::optional<Date> parseHTTPDate(std::string_view text) {
  // RFC 6265 5.1.1: split into tokens and pick time, day, month and year in any order.
  static const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
  int hh = -1, mi = -1, ss = -1, day = -1, month = -1, year = -1;
  // ':' (0x3a) is left out of the delimiters so that a time stays one token, while '-' is one, so
  // "21-Oct-15" splits into three.
  auto isDelim = [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u == 0x09 || (u >= 0x20 && u <= 0x2f) || (u >= 0x3b && u <= 0x40) ||
           (u >= 0x5b && u <= 0x60) || (u >= 0x7b && u <= 0x7e);
  };
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isDelim(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !isDelim(text[i])) ++i;
    std::string tok(text.substr(start, i - start));
    if (tok.empty()) continue;
    int a, b, c;
    char rest = 0;
    // `rest` catches a character after the seconds, so "07:28:00x" is not taken as a time.
    if (hh < 0 && std::sscanf(tok.c_str(), "%2d:%2d:%2d%c", &a, &b, &c, &rest) >= 3 && !rest) {
      hh = a, mi = b, ss = c;
      continue;
    }
    bool digits = std::isdigit(static_cast<unsigned char>(tok[0])) != 0;
    // The day is tried before the year, so of two two-digit numbers the first is the day: in
    // "21-Oct-15", 21 is the day and 15 the year.
    if (day < 0 && digits && tok.size() <= 2) {
      day = std::atoi(tok.c_str());
      continue;
    }
    if (month < 0 && tok.size() >= 3) {
      // Three letters decide, so "October" counts as "oct"; a weekday such as "Wed" matches no
      // month and falls through unused.
      std::string m = asciiLowercase(tok.substr(0, 3));
      bool found = false;
      for (int k = 0; k < 12; ++k) {
        if (m == kMonths[k]) {
          month = k + 1;
          found = true;
        }
      }
      if (found) continue;
    }
    if (year < 0 && digits && (tok.size() == 2 || tok.size() == 4)) {
      year = std::atoi(tok.c_str());
      continue;
    }
  }
  // Two-digit years pivot at 70: 94 becomes 1994 and 15 becomes 2015.
  if (year >= 70 && year <= 99) year += 1900;
  if (year >= 0 && year <= 69) year += 2000;
  // The fields start at -1, so a missing part fails here. Minutes and seconds need no such test,
  // being set together with the hour.
  if (hh < 0 || day < 1 || day > 31 || month < 0 || year < 1601 || hh > 23 || mi > 59 || ss > 59)
    return std::nullopt;
  return Date::fromTimeIntervalSince1970(double(secondsFromCivil(year, month, day, hh, mi, ss)));
}

std::string formatHTTPDate(Date date) {
  std::time_t t = static_cast<std::time_t>(date.timeIntervalSince1970());
  std::tm tm{};
  // gmtime_r fills the local `tm` instead of a shared static one, so concurrent calls don't
  // overwrite each other. Fractions of a second were already dropped by the cast.
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return buf;
}

}  // namespace qimu
