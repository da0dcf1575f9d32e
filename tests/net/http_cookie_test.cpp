/*
 * Follows cookies from their making to their use: they are built from property tables or
 * Set-Cookie headers, matched against URLs, and kept in the shared store. The domain decides the
 * scope throughout: with a leading dot it covers subdomains, without one only the exact host. The
 * parser and the store each refuse domains that reach beyond the site that set the cookie, so both
 * are tested with public suffixes and numeric addresses. The store is shared by the whole process,
 * so its fixture empties it before and after each test.
 */
#include "platform/net/http_cookie.h"

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/net/http_cookie_storage.h"

namespace qimu {
namespace {

// Builds a session cookie, as no expiry is given. The domain is kept as passed, so the caller
// chooses between ".example.com" and a single host. The result is dereferenced unchecked, so the
// arguments must make a valid cookie.
HttpCookie cookie(const char* name, const char* value, const char* domain, const char* path = "/") {
  Dictionary p{{kHTTPCookieName, name},
               {kHTTPCookieValue, value},
               {kHTTPCookieDomain, domain},
               {kHTTPCookiePath, path}};
  return *HttpCookie::fromProperties(p);
}

// The text must parse: the optional is dereferenced without a check.
URL url(const char* text) {
  return *URL::parse(text);
}

TEST(HttpCookieTest, PropertiesRoundTripUnderPlatformKeys) {
  Date expiry = Date::fromTimeIntervalSince1970(1900000000);
  Dictionary p{{"Name", "sid"},      {"Value", "a%20b"},  {"Domain", ".Example.com"},
               {"Path", "/bbs"},     {"Expires", expiry}, {"Secure", "TRUE"},
               {"HttpOnly", "TRUE"}, {"Version", "1"}};
  auto c = HttpCookie::fromProperties(p);
  ASSERT_TRUE(c);
  // The domain is lower-cased and keeps its leading dot.
  EXPECT_EQ(c->domain(), ".example.com");
  EXPECT_EQ(c->expiresDate(), expiry);
  EXPECT_FALSE(c->isSessionOnly());
  EXPECT_TRUE(c->isSecure());
  EXPECT_TRUE(c->isHTTPOnly());
  EXPECT_EQ(c->version(), 1u);
  Dictionary back = c->properties();
  EXPECT_EQ(back["Name"].stringValue(), "sid");
  EXPECT_EQ(back["Value"].stringValue(), "a%20b");
  EXPECT_EQ(back["Path"].stringValue(), "/bbs");
  EXPECT_EQ(*back["Expires"].date(), expiry);
  // Discard marks session cookies, so a cookie with an expiry date must not carry it.
  EXPECT_FALSE(back.contains("Discard"));
  // The table that properties() writes must rebuild an equal cookie, so nothing is lost on the way
  // out and back.
  EXPECT_EQ(HttpCookie::fromProperties(back), c);

  // With no Domain the host of OriginURL is used, without a leading dot, so only that host
  // matches. An empty value is allowed here, while an empty name is refused in the next test.
  auto session = HttpCookie::fromProperties(
      {{"Name", "a"}, {"Value", ""}, {"OriginURL", "http://bbs.example.com/x"}});
  ASSERT_TRUE(session);
  EXPECT_EQ(session->domain(), "bbs.example.com");
  EXPECT_EQ(session->path(), "/");
  EXPECT_TRUE(session->isSessionOnly());
  EXPECT_EQ(session->properties()["Discard"].stringValue(), "TRUE");
}

TEST(HttpCookieTest, InvalidPropertyTablesMakeNoCookie) {
  // Each row breaks one rule: no name, no value, neither a domain nor an origin, an empty name, a
  // space in the name, and a name that is a number.
  Dictionary cases[] = {
      {{"Value", "1"}, {"Domain", "a.com"}},
      {{"Name", "a"}, {"Domain", "a.com"}},
      {{"Name", "a"}, {"Value", "1"}},
      {{"Name", ""}, {"Value", "1"}, {"Domain", "a.com"}},
      {{"Name", "a b"}, {"Value", "1"}, {"Domain", "a.com"}},
      {{"Name", 5}, {"Value", "1"}, {"Domain", "a.com"}},
  };
  for (const Dictionary& d : cases)
    EXPECT_FALSE(HttpCookie::fromProperties(d)) << Value(d).description();
}

TEST(HttpCookieTest, ParsesSetCookieHeaders) {
  // A fixed clock makes Max-Age exact: 1767225600 plus 60 seconds gives the 1767225660 expected
  // below.
  ScopedManualClock clock(1767225600.0);
  URL from = url("http://bbs.example.com/forum/list.html");
  // Of the seven Set-Cookie headers four make cookies. Domain=other.com is foreign to the host,
  // .com is a public suffix, and "novalue" has no equals sign. X-Other is not a cookie header at
  // all.
  auto cookies = HttpCookie::fromResponseHeaders(
      {{"Set-Cookie", "sid=abc; Path=/; Domain=.example.com; HttpOnly"},
       {"set-cookie", "theme=\"dark\"; Max-Age=60; Secure"},
       {"Set-Cookie", "old=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT"},
       {"Set-Cookie", "evil=1; Domain=other.com"},
       {"Set-Cookie", "wide=1; Domain=.com"},
       {"Set-Cookie", "novalue"},
       {"Set-Cookie", "gone=x; Max-Age=0"},
       {"X-Other", "a=b"}},
      from);
  // The checks below index the list, so a wrong count has to end the test here.
  ASSERT_EQ(cookies.size(), 4u);
  EXPECT_EQ(cookies[0].name(), "sid");
  EXPECT_EQ(cookies[0].domain(), ".example.com");
  EXPECT_TRUE(cookies[0].isHTTPOnly());
  EXPECT_TRUE(cookies[0].isSessionOnly());
  // The quotes around the value are not part of it.
  EXPECT_EQ(cookies[1].value(), "dark");
  EXPECT_EQ(cookies[1].domain(), "bbs.example.com");
  // With no Path attribute the path is the folder of the requested address: /forum/list.html gives
  // /forum.
  EXPECT_EQ(cookies[1].path(), "/forum");
  EXPECT_EQ(cookies[1].expiresDate(), Date::fromTimeIntervalSince1970(1767225660.0));
  EXPECT_TRUE(cookies[1].isSecure());
  EXPECT_EQ(cookies[2].expiresDate(), Date::fromTimeIntervalSince1970(1623233894.0));
  // Expired cookies are returned rather than dropped, because handing one to the store is how a
  // server deletes a cookie. Max-Age=0, checked next, counts as expired at once.
  EXPECT_TRUE(cookies[2].isExpired(Date::now()));
  EXPECT_TRUE(cookies[3].isExpired(Date::now()));
}

TEST(HttpCookieTest, MatchesDomainPathAndScheme) {
  struct Case {
    HttpCookie c;
    const char* url;
    bool matches;
  } cases[] = {
      {cookie("a", "1", ".example.com"), "http://example.com/", true},
      {cookie("a", "1", ".example.com"), "http://bbs.example.com/x", true},
      {cookie("a", "1", ".example.com"), "http://badexample.com/", false},
      {cookie("a", "1", "bbs.example.com"), "http://bbs.example.com/", true},
      {cookie("a", "1", "bbs.example.com"), "http://x.bbs.example.com/", false},
      {cookie("a", "1", "example.com"), "http://bbs.example.com/", false},
      {cookie("a", "1", ".example.com", "/bbs"), "http://example.com/bbs", true},
      {cookie("a", "1", ".example.com", "/bbs"), "http://example.com/bbs/1.html", true},
      {cookie("a", "1", ".example.com", "/bbs"), "http://example.com/bbsx", false},
      {cookie("a", "1", ".example.com", "/bbs/"), "http://example.com/bbs/1", true},
      {cookie("a", "1", ".example.com", "/bbs"), "http://example.com/", false},
      {*HttpCookie::fromProperties(
           {{"Name", "s"}, {"Value", "1"}, {"Domain", "a.com"}, {"Secure", "TRUE"}}),
       "http://a.com/", false},
      {*HttpCookie::fromProperties(
           {{"Name", "s"}, {"Value", "1"}, {"Domain", "a.com"}, {"Secure", "TRUE"}}),
       "https://a.com/", true},
  };
  // A dotted domain matches the bare domain and its subdomains, but only at a label border, so
  // badexample.com fails. A path likewise matches only up to a slash: /bbs takes /bbs and
  // /bbs/1.html but not /bbsx. A Secure cookie needs https.
  for (const Case& c : cases) {
    EXPECT_EQ(c.c.matches(url(c.url)), c.matches) << c.c.domain() << c.c.path() << " " << c.url;
  }
  // The pairs are joined in list order, and no URL is given, so choosing the cookies that match is
  // left to the caller.
  EXPECT_EQ(HttpCookie::requestHeaderValue({cookie("a", "1", "x.com"), cookie("b", "2", "x.com")}),
            "a=1; b=2");
}

// Domain attributes that would hand a cookie to sites other than the one that set it.
TEST(HttpCookieTest, DomainAttributesStayWithinTheSite) {
  struct Case {
    const char* from;
    const char* setCookie;
    const char* storedDomain;  // nullptr: refused
  } const cases[] = {
      {"http://bbs.example.com.cn/", "a=1; Domain=com.cn", nullptr},
      {"http://bbs.example.com.cn/", "a=1; Domain=.com.cn", nullptr},
      {"http://www.example.co.uk/", "a=1; Domain=co.uk", nullptr},
      {"http://www.example.co.uk/", "a=1; Domain=uk", nullptr},
      {"http://a.example.github.io/", "a=1; Domain=github.io", nullptr},
      {"http://www.example.co.uk/", "a=1; Domain=example.co.uk", ".example.co.uk"},
      {"http://bbs.example.com.cn/", "a=1; Domain=example.com.cn", ".example.com.cn"},
      {"http://bbs.example.com/", "a=1; Domain=EXAMPLE.com", ".example.com"},
      // A host that is a public suffix keeps the cookie to itself.
      {"http://com.cn/", "a=1; Domain=com.cn", "com.cn"},
      // Addresses: no suffixes, only the address itself.
      {"http://192.168.1.10/", "a=1; Domain=168.1.10", nullptr},
      {"http://192.168.1.10/", "a=1; Domain=.1.10", nullptr},
      {"http://192.168.1.10/", "a=1; Domain=10", nullptr},
      {"http://192.168.1.10/", "a=1; Domain=192.168.1.10", "192.168.1.10"},
      {"http://192.168.1.10/", "a=1", "192.168.1.10"},
  };
  // A Domain attribute is stored lower-cased and with a dot in front: EXAMPLE.com sent by
  // bbs.example.com becomes .example.com. The dot is left off when the host is itself a public
  // suffix or an address, which limits the cookie to that host.
  for (const Case& c : cases) {
    auto cookies = HttpCookie::fromResponseHeaders({{"Set-Cookie", c.setCookie}}, url(c.from));
    if (!c.storedDomain) {
      EXPECT_TRUE(cookies.empty()) << c.from << " " << c.setCookie;
      continue;
    }
    // Stops before cookies[0] is read from an empty list.
    ASSERT_EQ(cookies.size(), 1u) << c.from << " " << c.setCookie;
    EXPECT_EQ(cookies[0].domain(), c.storedDomain) << c.from << " " << c.setCookie;
  }
}

TEST(HttpCookieTest, AddressesMatchOnlyThemselves) {
  struct Case {
    const char* domain;
    const char* url;
    bool matches;
  } const cases[] = {
      {".168.1.10", "http://192.168.1.10/", false},
      {".1.10", "http://192.168.1.10/", false},
      {".192.168.1.10", "http://10.192.168.1.10/", false},
      {"192.168.1.10", "http://10.192.168.1.10/", false},
      {".192.168.1.10", "http://192.168.1.10/", true},
      {"192.168.1.10", "http://192.168.1.10/", true},
      {".0.1", "http://127.0.0.1/", false},
      {".example.com", "http://bbs.example.com/", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cookie("a", "1", c.domain).matches(url(c.url)), c.matches)
        << c.domain << " " << c.url;
  }
}

TEST(HttpCookieTest, ParsesHttpDates) {
  // The first three rows write one instant in the three date forms of HTTP, the second with a
  // two-digit year where 94 means 1994. The last row mixes dashes with a four-digit year.
  struct Case {
    const char* text;
    double seconds;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},
      {"Thu, 01-Jan-2037 00:00:00 GMT", 2114380800},
  };
  for (const Case& c : cases) {
    auto d = parseHTTPDate(c.text);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->timeIntervalSince1970(), c.seconds) << c.text;
  }
  EXPECT_FALSE(parseHTTPDate("yesterday"));
  // A date without a time of day is refused rather than read as midnight.
  EXPECT_FALSE(parseHTTPDate("Sun, 06 Nov 1994"));
  EXPECT_EQ(formatHTTPDate(Date::fromTimeIntervalSince1970(784111777)),
            "Sun, 06 Nov 1994 08:49:37 GMT");
}

class CookieStorageTest : public ::testing::Test {
 protected:
  void SetUp() override { HttpCookieStorage::sharedStorage().removeAllCookies(); }
  void TearDown() override { HttpCookieStorage::sharedStorage().removeAllCookies(); }
  // A reference to the one shared store, not a copy, so whatever else uses sharedStorage() sees
  // what a test puts here.
  HttpCookieStorage& store = HttpCookieStorage::sharedStorage();
};

TEST_F(CookieStorageTest, ReplacesByIdentityAndDeletesWithExpired) {
  // Name, domain and path together identify a cookie. The second call replaces the first, while
  // the third has another path and stands beside it, which leaves two.
  store.setCookie(cookie("a", "1", ".example.com"));
  store.setCookie(cookie("a", "2", ".example.com"));
  store.setCookie(cookie("a", "3", ".example.com", "/bbs"));
  ASSERT_EQ(store.cookies().size(), 2u);
  EXPECT_EQ(store.cookies()[0].value(), "2");
  // Starting from the properties of a cookie with the same identity keeps name, domain and path
  // equal. The table still holds the session mark, so the added expiry date has to win for the
  // store to see the cookie as expired and drop the stored one.
  Dictionary expired = cookie("a", "x", ".example.com").properties();
  expired.set("Expires", Date::fromTimeIntervalSince1970(1000));
  store.setCookie(*HttpCookie::fromProperties(expired));
  ASSERT_EQ(store.cookies().size(), 1u);
  EXPECT_EQ(store.cookies()[0].path(), "/bbs");
  // Deleting goes by identity alone: the value here is empty while the stored one is "3".
  store.deleteCookie(cookie("a", "", ".example.com", "/bbs"));
  EXPECT_TRUE(store.cookies().empty());
}

TEST_F(CookieStorageTest, CookiesForURLMatchLongestPathFirst) {
  store.setCookie(cookie("root", "1", ".example.com"));
  store.setCookie(cookie("deep", "2", ".example.com", "/bbs"));
  store.setCookie(cookie("other", "3", "other.example.org"));
  // "root" was stored first, so finding "deep" at the front shows sorting by path length and not
  // by time of storing.
  auto list = store.cookiesForURL(url("http://bbs.example.com/bbs/t.html"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name(), "deep");
  EXPECT_EQ(list[1].name(), "root");
  EXPECT_TRUE(store.cookiesForURL(url("http://www.example.org/")).empty());
}

TEST_F(CookieStorageTest, RefusesCookiesForForeignDomains) {
  URL from = url("http://bbs.example.com/");
  store.setCookies(
      {cookie("ok", "1", ".example.com"), cookie("host", "1", "bbs.example.com"),
       cookie("foreign", "1", ".other.com"), cookie("sibling", "1", "www.example.com")},
      from);
  std::vector<std::string> names;
  for (const auto& c : store.cookies()) names.push_back(c.name());
  EXPECT_EQ(names, (std::vector<std::string>{"ok", "host"}));
}

TEST_F(CookieStorageTest, RefusesPublicSuffixesAndAddressSuffixes) {
  // These cookies come from property tables and never pass the header parser, so the store has to
  // apply the suffix and address rules itself.
  store.setCookies({cookie("suffix", "1", ".com.cn"), cookie("site", "1", ".example.com.cn")},
                   url("http://bbs.example.com.cn/"));
  store.setCookies({cookie("uk", "1", ".co.uk")}, url("http://www.example.co.uk/"));
  store.setCookies({cookie("part", "1", ".168.1.10"), cookie("self", "1", "192.168.1.10")},
                   url("http://192.168.1.10/"));
  std::vector<std::string> names;
  for (const auto& c : store.cookies()) names.push_back(c.name());
  EXPECT_EQ(names, (std::vector<std::string>{"site", "self"}));
  // A stored .com.cn cookie would reach this unrelated host.
  EXPECT_TRUE(store.cookiesForURL(url("http://other.com.cn/")).empty());
  EXPECT_TRUE(store.cookiesForURL(url("http://10.168.1.10/")).empty());
}

}  // namespace
}  // namespace qimu
