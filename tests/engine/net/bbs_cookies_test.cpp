/*
 * Exercises BBSCookies, a list of cookies that can be merged, expired, archived and exchanged with
 * the process-wide cookie store. Tests build cookies through make, whose expiry counts from kNow,
 * and mostly put them in with addObject, which applies no merge rule. They then compare contents,
 * a list in jar order, so position is checked as well as membership. The fixture holds a manual
 * clock, so a cookie expires only when a test advances it. The shared store outlives a single
 * test, which is why TearDown empties it.
 */
#include "engine/net/bbs_cookies.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/foundation/clock.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/net/http_cookie_storage.h"

namespace qimu {
namespace {

constexpr double kNow = 1767225600.0;  // the manual clock's start

// A cookie of bbs.example.com; `expires` in seconds from now, nothing for a session cookie.
HttpCookie make(const std::string& name, const std::string& value,
                std::optional<double> expires = std::nullopt,
                const std::string& domain = ".example.com", const std::string& path = "/") {
  Dictionary table{{kHTTPCookieName, name},
                   {kHTTPCookieValue, value},
                   {kHTTPCookieDomain, domain},
                   {kHTTPCookiePath, path}};
  // A negative offset gives a cookie that has expired when the test starts: -10 becomes kNow - 10.
  // Without an offset the key is left out, and the cookie lasts for the session.
  if (expires) table.set(kHTTPCookieExpires, Value(Date::fromTimeIntervalSince1970(kNow + *expires)));
  auto cookie = HttpCookie::fromProperties(table);
  EXPECT_TRUE(cookie) << name;
  return *cookie;
}

// "name=value" of every stored cookie, in order.
std::vector<std::string> contents(const BBSCookies& jar) {
  std::vector<std::string> out;
  // A jar without cookies gives no list at all, so an empty one stands in. value_or returns a
  // vector by value, and the loop keeps that vector alive until it ends.
  for (const HttpCookie& c : jar.sessionCookies().value_or(std::vector<HttpCookie>{})) {
    out.push_back(c.name() + "=" + c.value());
  }
  return out;
}

class BBSCookiesTest : public ::testing::Test {
 protected:
  void TearDown() override { HttpCookieStorage::sharedStorage().removeAllCookies(); }
  ScopedManualClock clock{kNow};
};

// Name, domain and path decide whether two cookies are the same one; the value does not, since
// sid=1 and sid=2 match. The code then compares the dates: 0 for equal, 1 when the second lasts
// longer, 2 when the first does, and -1 for different cookies. With the first at kNow + 100, a
// second at kNow + 50 gives 2 and one at kNow + 200 gives 1.
TEST_F(BBSCookiesTest, ComparisonCodes) {
  HttpCookie a = make("sid", "1", 100);
  struct Case {
    const char* name;
    std::optional<HttpCookie> other;
    bool same;
    int code;
  };
  const Case cases[] = {
      {"equal dates", make("sid", "2", 100), true, 0},
      {"a later", make("sid", "2", 50), true, 2},
      {"a earlier", make("sid", "2", 200), true, 1},
      {"b without date", make("sid", "2"), true, 1},
      {"other name", make("uid", "1", 100), false, -1},
      {"other path", make("sid", "1", 100, ".example.com", "/bbs"), false, -1},
      {"other domain", make("sid", "1", 100, "bbs.example.com"), false, -1},
      {"nil", std::nullopt, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 99 is none of the codes, so a call that leaves the output untouched fails the check.
    int code = 99;
    EXPECT_EQ(BBSCookies::isEqual(&a, c.other ? &*c.other : nullptr, &code), c.same);
    EXPECT_EQ(code, c.code);
  }
  int code = 99;
  EXPECT_TRUE(BBSCookies::isEqual(&a, &a, &code));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(BBSCookies::isEqual(nullptr, nullptr, &code));
  EXPECT_EQ(code, 0);
  // A first cookie without a date gives 1 too, just as a second one without a date does above.
  HttpCookie noDate = make("sid", "x");
  EXPECT_TRUE(BBSCookies::isEqual(&noDate, &a, &code));
  EXPECT_EQ(code, 1);
}

// A replacement removes the old entry and appends the new one, so sid=old, uid=u merged with
// sid=new reads uid=u, sid=new. The changed flag follows replacement and removal, not growth: sid
// under /bbs is appended beside the root one and the flag stays false.
TEST_F(BBSCookiesTest, MergeRules) {
  struct Case {
    const char* name;
    std::vector<HttpCookie> stored;
    std::vector<HttpCookie> merged;
    std::vector<std::string> expected;
    bool changed;
  };
  const Case cases[] = {
      {"deleted removes every cookie of its identity and is not stored",
       {make("sid", "a", 100), make("uid", "u"), make("sid", "b", 200)},
       {make("sid", "deleted", -10)},
       {"uid=u"},
       true},
      {"a session cookie replaces the stored one and moves to the end",
       {make("sid", "old", 100), make("uid", "u")},
       {make("sid", "new")},
       {"uid=u", "sid=new"},
       true},
      {"an earlier expiry keeps the stored cookie",
       {make("sid", "old", 200)},
       {make("sid", "new", 100)},
       {"sid=old"},
       false},
      {"the same expiry and another value keeps the stored cookie",
       {make("sid", "old", 100)},
       {make("sid", "new", 100)},
       {"sid=old"},
       false},
      {"a later expiry replaces",
       {make("sid", "old", 100), make("uid", "u")},
       {make("sid", "new", 200)},
       {"uid=u", "sid=new"},
       true},
      {"an expired cookie is ignored",
       {make("sid", "old", 100)},
       {make("sid", "new", -1)},
       {"sid=old"},
       false},
      {"a stored session cookie is replaced by a dated one",
       {make("sid", "old")},
       {make("sid", "new", 100)},
       {"sid=new"},
       true},
      {"one identity twice in the list: the second wins",
       {},
       {make("sid", "first"), make("sid", "second")},
       {"sid=second"},
       true},
      {"another path is another cookie",
       {make("sid", "root")},
       {make("sid", "bbs", std::nullopt, ".example.com", "/bbs")},
       {"sid=root", "sid=bbs"},
       false},
      {"an empty list changes nothing", {make("sid", "a")}, {}, {"sid=a"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BBSCookies jar;
    // addObject keeps duplicates, which the first case needs: it starts with two sid cookies of
    // one identity, and a merge would have reduced them to one.
    for (const HttpCookie& s : c.stored) jar.addObject(s);
    // Clears whatever the addObject calls left in the flag, so that the check below speaks of the
    // merge alone.
    jar.setCookiesChanged(false);
    jar.addSessionCookies(c.merged);
    EXPECT_EQ(contents(jar), c.expected);
    EXPECT_EQ(jar.cookiesChanged(), c.changed);
  }
}

TEST_F(BBSCookiesTest, EmptyJarRemovalAndLookup) {
  BBSCookies jar;
  EXPECT_FALSE(jar.sessionCookies());
  EXPECT_EQ(jar.count(), 0u);
  // Removing a cookie that is not in the jar is no change, so the flag stays false.
  jar.removeSessionCookie(make("sid", "a"));
  EXPECT_FALSE(jar.cookiesChanged());

  jar.addObject(make("sid", "a"));
  jar.addObject(make("sid", "b"));  // appended without any test
  jar.addObject(make("uid", "u"));
  // With two cookies of one name the lookup gives the first in jar order.
  EXPECT_EQ(jar.cookieForName("sid")->value(), "a");
  EXPECT_TRUE(jar.isContainCookieName("uid"));
  EXPECT_FALSE(jar.isContainCookieName("none"));
  EXPECT_FALSE(jar.isContainCookieName(std::nullopt));
  // Removal goes by identity, so the differing values do not matter, and it takes one stored
  // cookie for each one handed in: sid=a goes and sid=b remains. A merge with "deleted" differs,
  // as it removes every cookie of the identity.
  jar.removeSessionCookies({make("sid", "whatever"), make("uid", "x")});
  EXPECT_EQ(contents(jar), (std::vector<std::string>{"sid=b"}));
  jar.clear();
  EXPECT_EQ(jar.count(), 0u);
}

TEST_F(BBSCookiesTest, ExpiryClearingAndModification) {
  BBSCookies jar;
  jar.addObject(make("old", "1", 10));
  jar.addObject(make("sid", "2", 100));
  jar.addObject(make("keep", "3"));
  // At kNow + 20 the cookie dated kNow + 10 is past, while the one dated kNow + 100 still holds.
  clock.advance(20);
  EXPECT_TRUE(BBSCookies::cookieExpiresDate(jar.cookieForName("old")));
  // Neither a cookie without a date nor a missing cookie counts as expired, so clearing keeps
  // session cookies.
  EXPECT_FALSE(BBSCookies::cookieExpiresDate(jar.cookieForName("keep")));
  EXPECT_FALSE(BBSCookies::cookieExpiresDate(std::nullopt));
  jar.clearExpiresCookie();
  EXPECT_EQ(contents(jar), (std::vector<std::string>{"sid=2", "keep=3"}));

  // A later date replaces the cookie (moved to the end); one second in the past removes it.
  jar.modifyCookie("sid", Date::fromTimeIntervalSince1970(clock.now() + 3600));
  EXPECT_EQ(contents(jar), (std::vector<std::string>{"keep=3", "sid=2"}));
  EXPECT_EQ(jar.cookieForName("sid")->expiresDate(),
            Date::fromTimeIntervalSince1970(clock.now() + 3600));
  jar.modifyCookie("sid", Date::fromTimeIntervalSince1970(clock.now() - 1));
  EXPECT_EQ(contents(jar), (std::vector<std::string>{"keep=3"}));
  // Without a name or without a date nothing is modified.
  jar.modifyCookie(std::nullopt, Date::now());
  jar.modifyCookie("keep", std::nullopt);
  EXPECT_EQ(contents(jar), (std::vector<std::string>{"keep=3"}));

  // Here a missing date has a meaning: the clone becomes a session cookie with the same value,
  // whereas modifyCookie ignores a missing date.
  HttpCookie session = BBSCookies::cloneCookieFrom(make("a", "1", 50), std::nullopt);
  EXPECT_FALSE(session.expiresDate());
  EXPECT_TRUE(session.isSessionOnly());
  EXPECT_EQ(session.value(), "1");
}

TEST_F(BBSCookiesTest, ModifyDomainCopiesWithoutTouchingTheJar) {
  BBSCookies jar;
  jar.addObject(make("sid", "1", 100, ".example.com"));
  auto copies = BBSCookies::modifyCookieDomain(jar.sessionCookies(), ".example.net");
  ASSERT_TRUE(copies);
  ASSERT_EQ(copies->size(), 1u);
  EXPECT_EQ((*copies)[0].domain(), ".example.net");
  EXPECT_EQ((*copies)[0].value(), "1");
  EXPECT_EQ((*copies)[0].expiresDate(), jar.cookieForName("sid")->expiresDate());
  EXPECT_EQ(jar.cookieForName("sid")->domain(), ".example.com");
  // A missing list or a missing domain gives nothing, not an unchanged copy.
  EXPECT_FALSE(BBSCookies::modifyCookieDomain(std::nullopt, ".x.com"));
  EXPECT_FALSE(BBSCookies::modifyCookieDomain(jar.sessionCookies(), std::nullopt));
}

TEST_F(BBSCookiesTest, ArchiveRoundTripDropsExpiredCookies) {
  auto jar = BBSCookies::create();
  jar->addObject(make("soon", "1", 10));
  jar->addObject(make("sid", "2", 1000));
  jar->addObject(make("sess", "3"));
  auto bytes = archivedDataWithRootObject(Value(jar));
  ASSERT_TRUE(bytes);
  // All three cookies were valid when archived. By kNow + 60 the one dated kNow + 10 has expired,
  // so it must not come back, while the session cookie survives the round trip.
  clock.advance(60);
  auto decoded = unarchiveObjectWithData(*bytes);
  ASSERT_TRUE(decoded);
  auto back = decoded->objectAs<BBSCookies>();
  ASSERT_TRUE(back);
  EXPECT_EQ(contents(*back), (std::vector<std::string>{"sid=2", "sess=3"}));
  EXPECT_EQ(back->cookieForName("sid")->expiresDate(), jar->cookieForName("sid")->expiresDate());
  EXPECT_EQ(back->cookieForName("sid")->domain(), ".example.com");
}

TEST_F(BBSCookiesTest, LoadingBadTablesGivesWhatCanBeMade) {
  BBSCookies jar;
  jar.addObject(make("stale", "x"));
  // A value that is no list still empties the jar: the stale cookie does not survive the failed
  // load.
  jar.loadZPCookies(Value("not a list"));
  EXPECT_EQ(jar.count(), 0u);
  // Bad entries are skipped one by one and do not spoil the load. 42 is no table, the second table
  // has only a name, and the last cookie expired five seconds before the clock's start, so one
  // cookie is left.
  jar.loadZPCookies(Value(Array{Value(make("ok", "1").properties()), Value(42),
                                Value(Dictionary{{kHTTPCookieName, "noValue"}}),
                                Value(make("gone", "2", -5).properties())}));
  EXPECT_EQ(contents(jar), (std::vector<std::string>{"ok=1"}));
  EXPECT_EQ(jar.getZPCookies().size(), 1u);
}

TEST_F(BBSCookiesTest, UpdateFromAnotherJarAndFromItself) {
  BBSCookies a, b;
  a.addObject(make("old", "1"));
  b.addObject(make("sid", "2"));
  b.addObject(make("uid", "3"));
  // An update replaces the whole list and does not merge: old=1 is gone and the order is that of
  // b.
  a.updateCookies(b);
  EXPECT_EQ(contents(a), contents(b));
  // Source and target are the same list here. Emptying the target before reading the source would
  // lose both cookies.
  a.updateCookies(a);
  EXPECT_EQ(contents(a), (std::vector<std::string>{"sid=2", "uid=3"}));
}

TEST_F(BBSCookiesTest, SharedStoreBridges) {
  auto& store = HttpCookieStorage::sharedStorage();
  store.removeAllCookies();
  store.setCookie(make("sid", "1", 100));
  // This domain does not match the address used below, so the cookie stays out of the jar and is
  // the one left in the store after the clearing.
  store.setCookie(make("other", "2", std::nullopt, ".example.org"));
  BBSCookies jar;
  jar.loadPersistenceCookieAtURL("http://bbs.example.com/");
  EXPECT_EQ(contents(jar), (std::vector<std::string>{"sid=1"}));
  EXPECT_FALSE(BBSCookies::persistenceCookieAtURL(std::nullopt));
  BBSCookies::clearPersistenceCookieAtUrl("http://bbs.example.com/");
  // An address without cookies gives an empty list, whereas a missing address gives nothing.
  EXPECT_TRUE(BBSCookies::persistenceCookieAtURL("http://bbs.example.com/")->empty());
  EXPECT_EQ(store.cookies().size(), 1u);
}

TEST_F(BBSCookiesTest, DescriptionLayout) {
  BBSCookies jar;
  // Name and value are stored percent-escaped and shown decoded: %41 reads as A, and the three
  // escapes in the value become the three bytes of one UTF-8 character.
  jar.addObject(make("n%41me", "%E4%B8%AD"));
  EXPECT_EQ(jar.description(),
            "<BBSCookies>[NSHTTPCookie]\n"
            "  name            = nAme\n"
            "  value           = \xE4\xB8\xAD\n"
            "  domain          = .example.com\n"
            "  path            = /\n"
            "  expiresDate     = (null)\n"
            "  sessionOnly     = 1\n"
            "  secure          = 0\n"
            "  comment         = (null)\n"
            "  commentURL      = (null)\n"
            "  version         = 0\n");
}

// Two writers with separate prefixes and one reader share the jar. The interleaving differs from
// run to run, so the final checks hold for any of them: no name occurs twice, and i % 20 gives
// each writer 20 names, so at most 2 * 20 = 40 cookies remain.
TEST_F(BBSCookiesTest, ConcurrentMergesAndReadsKeepTheListWhole) {
  BBSCookies jar;
  auto writer = [&jar](const std::string& prefix) {
    for (int i = 0; i < 200; ++i) {
      jar.addSessionCookies({make(prefix + std::to_string(i % 20), std::to_string(i))});
      // The empty value is enough, since removal goes by identity. It takes away the cookie merged
      // on the line before, at i = 0, 7, 14 and so on.
      if (i % 7 == 0) jar.removeSessionCookie(make(prefix + std::to_string(i % 20), ""));
    }
  };
  std::thread a(writer, "a"), b(writer, "b");
  std::thread reader([&jar] {
    for (int i = 0; i < 200; ++i) {
      (void)jar.sessionCookies();
      (void)jar.cookieForName("a1");
      (void)jar.count();
    }
  });
  a.join();
  b.join();
  reader.join();
  std::set<std::string> names;
  for (const HttpCookie& c : jar.sessionCookies().value_or(std::vector<HttpCookie>{})) {
    EXPECT_TRUE(names.insert(c.name()).second) << "duplicate " << c.name();
  }
  EXPECT_LE(jar.count(), 40u);
}

}  // namespace
}  // namespace qimu
