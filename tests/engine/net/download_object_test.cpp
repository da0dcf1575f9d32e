/*
 * Drives DownloadObject, which owns one page request at a time, through a fake transport: how it
 * builds headers, chooses cookies, fetches a page again, cancels and uses the response cache.
 * Probe answers the hooks with values the test has set and records the completion calls in events
 * and bodies. The fixture's load starts a request and turns the main run loop until a finish or a
 * failure is recorded. Cookie store, response cache, settings and restart counter are shared
 * between probes, so tests that depend on them set, empty or check them.
 */
#include "engine/net/download_object.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <functional>

#include "engine/app/settings.h"
#include "engine/net/kw_mutable_url_request.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "support/fake_transport.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/net/response_cache.h"

namespace qimu {
namespace {

constexpr char kPage[] = "http://bbs.example.com/thread/1.html";

// A page with this script makes the owner fetch the address once more before it delivers anything.
std::string scriptPage() {
  return "<html><script>window.setInterval('window.status=location.href',1000);</script></html>";
}
// The owner fetches again only when the page holds all four markers. With allFour false the last
// one is missing and the page counts as an ordinary one.
std::string cacheServerPage(bool allFour = true) {
  std::string page =
      "<html><title>Error 503 Service Unavailable</title><h1>503 Service Unavailable</h1>"
      "<p>Kestry cache server</p>";
  if (allFour) page += "<p>Kestry Cache Meditation: 12345</p>";
  return page + "</html>";
}

// The value derives from the name, so sid carries v-sid and a Cookie header shows which cookies
// went into it. No expiry is set, which makes these session cookies.
HttpCookie cookie(const std::string& name, const std::string& domain) {
  return *HttpCookie::fromProperties(
      Dictionary{{kHTTPCookieName, name}, {kHTTPCookieValue, "v-" + name},
                 {kHTTPCookieDomain, domain}, {kHTTPCookiePath, "/"}});
}

// A DownloadObject whose hooks the test sets, recording every completion point.
class Probe : public DownloadObject {
 public:
  // May change the request and its header table before the request is sent; left empty, it changes
  // nothing.
  std::function<void(HttpRequest&, Dictionary&)> headHook;
  // Has three states: no list leaves the choice to the shared store, an empty list sends no
  // cookie, and a filled list is narrowed to the cookies that fit the address.
  std::optional<std::vector<HttpCookie>> customCookies;
  bool sdch = false;
  bool autoContentType = true;
  bool pcAgent = true;
  std::optional<std::string> customAgent;
  bool localFileCache = false;

  std::vector<std::string> events;
  std::vector<std::string> bodies;
  std::vector<std::vector<HttpCookie>> responseCookies;
  // The cookies handed to each request it started.
  std::vector<std::vector<HttpCookie>> handedCookies;
  // Below the range of a fraction, so -1 shows that no progress was reported.
  float lastProgress = -1;

  void customConfig(HttpRequest& r, Dictionary& head) override {
    if (headHook) headHook(r, head);
  }
  std::optional<std::vector<HttpCookie>> requestUseCustomCookies() override { return customCookies; }
  bool isSetRequestAcceptEncodingSDCH() override { return sdch; }
  bool isAutoAddHeaderContentType() override { return autoContentType; }
  bool userPCUserAgent() override { return pcAgent; }
  std::optional<std::string> customRequestUserAgent() override { return customAgent; }
  bool reqeustToLocalFileCache() override { return localFileCache; }
  void responseRequestCookies(const std::vector<HttpCookie>& c) override {
    responseCookies.push_back(c);
  }
  void requestStarted(HttpRequest& r) override {
    events.push_back("started");
    // Read at the start, so it shows what the owner chose for this request before any answer has
    // come in.
    handedCookies.push_back(r.requestCookies());
  }
  void requestFinished(HttpRequest&) override {
    events.push_back("finished");
    // "(none)" keeps a missing body apart from an empty one.
    bodies.push_back(needResponseString().value_or("(none)"));
  }
  void requestFailed(HttpRequest&) override { events.push_back("failed"); }
  void requestCancel(HttpRequest& r) override {
    events.push_back("cancel");
    // Passes the call on, because the base has its own handling of a cancel. The other completion
    // hooks here only record.
    DownloadObject::requestCancel(r);
  }
  void setProgress(float fraction) override { lastProgress = fraction; }

  size_t count(const std::string& event) const {
    return static_cast<size_t>(std::count(events.begin(), events.end(), event));
  }
};

class DownloadObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = std::make_shared<FakeTransport>();
    HttpTransport::setCurrent(fake);
  }
  void TearDown() override { RunLoop::main().runPending(); }

  // Starts a load of `url` and runs the main loop until it ends (finished or failed).
  bool load(const std::shared_ptr<Probe>& probe, const std::string& url = kPage) {
    // A probe may have ended earlier loads, so the wait is for one ending more than there was
    // before the start. A cancel does not count as an ending.
    size_t before = probe->count("finished") + probe->count("failed");
    bool started = probe->startURLRequest(URL::parse(url));
    // False means that nothing was started and there is nothing to wait for, which is why callers
    // assert the result.
    if (!started) return false;
    // The limit of 5 turns a load that does not end into a failed check instead of a test that
    // hangs. load still returns true then, as its result only says that a request was started.
    EXPECT_TRUE(RunLoop::main().runUntil(
        [&] { return probe->count("finished") + probe->count("failed") > before; }, 5));
    return true;
  }
  static std::optional<std::string> header(const TransportRequest& r, std::string_view name) {
    return headerValue(r.headers, name);
  }

  ScopedTestHome home;
  std::shared_ptr<FakeTransport> fake;
};

// Each case changes one or two hooks and looks at the request the transport received. A content
// type from the header hook wins over the automatic one. For the agent the order is reversed: the
// desktop agent replaces the hook's, which stays only when pcAgent is off. A custom agent takes
// the place of the desktop one. Asking for sdch sets Accept-Encoding and turns the ordinary
// compression off.
TEST_F(DownloadObjectTest, BuildsTheHeadersOfEachKindOfRequest) {
  const std::string desktop = KWMutableURLRequest::PCUserAgent();
  const std::string form = "application/x-www-form-urlencoded";
  struct Case {
    const char* name;
    std::function<void(Probe&)> configure;
    std::optional<std::string> contentType, acceptEncoding, userAgent;
    bool compressed;
  };
  const Case cases[] = {
      {"plain GET", [](Probe&) {}, form, std::nullopt, desktop, true},
      {"sdch on", [](Probe& p) { p.sdch = true; }, form, "sdch", desktop, false},
      {"no automatic content type", [](Probe& p) { p.autoContentType = false; }, std::nullopt,
       std::nullopt, desktop, true},
      {"custom agent", [](Probe& p) { p.customAgent = "Agent/1"; }, form, std::nullopt,
       "Agent/1", true},
      {"agent from the header hook replaced by the desktop one",
       [](Probe& p) {
         p.headHook = [](HttpRequest&, Dictionary& head) {
           // The lower-case key has to be recognised as the same header. A replacement that minded
           // case would leave two agents, and the count at the end of the test would show it.
           head.set("user-agent", Value("Hook/2"));
           head.set("Content-Type", Value("text/plain"));
         };
       },
       "text/plain", std::nullopt, desktop, true},
      {"no desktop agent, the hook's stays",
       [](Probe& p) {
         p.pcAgent = false;
         p.headHook = [](HttpRequest&, Dictionary& head) {
           head.set("User-Agent", Value("Hook/3"));
         };
       },
       form, std::nullopt, "Hook/3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake->respond("GET", kPage, FakeResponse::text("ok"));
    auto probe = std::make_shared<Probe>();
    c.configure(*probe);
    ASSERT_TRUE(load(probe));
    auto sent = fake->lastRequestTo(kPage);
    ASSERT_TRUE(sent);
    EXPECT_EQ(header(*sent, "Content-Type"), c.contentType);
    EXPECT_EQ(header(*sent, "Accept-Encoding"), c.acceptEncoding);
    EXPECT_EQ(header(*sent, "User-Agent"), c.userAgent);
    EXPECT_EQ(sent->acceptCompressed, c.compressed);
    EXPECT_DOUBLE_EQ(sent->timeoutSeconds, 60.0);
    EXPECT_EQ(probe->mURLRequest()->userInfo(), (Dictionary{{"name", kPage}}));
    int userAgentHeaders = 0;
    for (const auto& [name, value] : sent->headers) {
      // The length test makes strncasecmp compare the whole name, so any spelling of User-Agent
      // counts and longer names do not.
      if (name.size() == 10 && strncasecmp(name.c_str(), "User-Agent", 10) == 0) ++userAgentHeaders;
    }
    EXPECT_EQ(userAgentHeaders, c.userAgent ? 1 : 0);
  }
}

TEST_F(DownloadObjectTest, AnAcceptEncodingSetByTheSubclassStaysAndCompressionStaysOn) {
  fake->respond("GET", kPage, FakeResponse::text("ok"));
  // The subclass puts its own value in before the base's rule runs: through requestFrom.
  struct Preset : Probe {
    std::shared_ptr<HttpRequest> requestFrom(const URL& url) override {
      // The base builds the request first and the header is added to the result, so every request
      // this subclass makes starts out with its own value.
      auto r = DownloadObject::requestFrom(url);
      r->addRequestHeader("Accept-Encoding", "identity");
      return r;
    }
  };
  auto preset = std::make_shared<Preset>();
  // By itself this would set Accept-Encoding to sdch and turn compression off. The value that is
  // already there prevents both.
  preset->sdch = true;
  ASSERT_TRUE(load(preset));
  auto sent = fake->lastRequestTo(kPage);
  EXPECT_EQ(header(*sent, "Accept-Encoding"), "identity");
  EXPECT_TRUE(sent->acceptCompressed);
}

TEST_F(DownloadObjectTest, SessionCookiesGoOnlyToTheirOwnHosts) {
  // The store holds cookies for both sites, so falling back to it where a session list is given
  // would show up as v-shared in the header.
  HttpCookieStorage::sharedStorage().setCookie(cookie("shared", ".example.com"));
  HttpCookieStorage::sharedStorage().setCookie(cookie("shared", ".other.org"));
  // The leading dot makes sid fit example.com and the hosts below it. The other two name one host
  // each and must not reach its neighbours.
  const std::vector<HttpCookie> session = {cookie("sid", ".example.com"),
                                           cookie("host", "bbs.example.com"),
                                           cookie("passport", "passport.example.com")};
  struct Case {
    const char* url;
    std::optional<std::vector<HttpCookie>> custom;
    std::optional<std::string> cookieHeader;
  };
  // The header lists the fitting cookies in list order: bbs.example.com gets sid and host but not
  // passport. badexample.com ends in the same letters without a dot before them, so a plain
  // comparison of endings would send it sid.
  const Case cases[] = {
      {"http://bbs.example.com/a", session, "sid=v-sid; host=v-host"},
      {"http://example.com/a", session, "sid=v-sid"},
      {"http://passport.example.com/a", session, "sid=v-sid; passport=v-passport"},
      // A foreign host gets no session cookie, and the shared store is not consulted.
      {"http://www.other.org/a", session, std::nullopt},
      {"http://badexample.com/a", session, std::nullopt},
      // An empty list sends nothing, though the shared store holds a matching cookie.
      {"http://bbs.example.com/b", std::vector<HttpCookie>{}, std::nullopt},
      // No list: the shared store supplies its cookies.
      {"http://bbs.example.com/c", std::nullopt, "shared=v-shared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    fake->respond("GET", c.url, FakeResponse::text("ok"));
    auto probe = std::make_shared<Probe>();
    probe->customCookies = c.custom;
    ASSERT_TRUE(load(probe, c.url));
    auto sent = fake->lastRequestTo(c.url);
    ASSERT_TRUE(sent);
    EXPECT_EQ(header(*sent, "Cookie"), c.cookieHeader);
  }
}

// Secure cookies stay on https: the session's go only with https requests, and one that an
// http answer sets is neither kept by the session nor by the shared store.
TEST_F(DownloadObjectTest, SecureCookiesStayOnHttps) {
  HttpCookie secure = *HttpCookie::fromProperties(
      Dictionary{{kHTTPCookieName, "ssid"}, {kHTTPCookieValue, "v-ssid"},
                 {kHTTPCookieDomain, ".example.com"}, {kHTTPCookiePath, "/"},
                 {kHTTPCookieSecure, "TRUE"}});
  // Both cookies fit the host, so the scheme alone decides which of them is sent.
  const std::vector<HttpCookie> session = {cookie("sid", ".example.com"), secure};
  const auto names = [](const std::vector<HttpCookie>& cookies) {
    std::vector<std::string> out;
    for (const HttpCookie& c : cookies) out.push_back(c.name());
    return out;
  };
  for (const char* url : {"http://bbs.example.com/a", "https://bbs.example.com/a"}) {
    SCOPED_TRACE(url);
    fake->respond("GET", url, FakeResponse::text("ok"));
    auto probe = std::make_shared<Probe>();
    probe->customCookies = session;
    ASSERT_TRUE(load(probe, url));
    ASSERT_EQ(probe->handedCookies.size(), 1u);
    EXPECT_EQ(names(probe->handedCookies[0]),
              std::string_view(url).starts_with("https") ? (std::vector<std::string>{"sid", "ssid"})
                                                         : (std::vector<std::string>{"sid"}));
  }

  for (const char* url : {"http://bbs.example.com/set", "https://bbs.example.com/set"}) {
    SCOPED_TRACE(url);
    const bool https = std::string_view(url).starts_with("https");
    // Emptied for each scheme, so that cookies kept from the http answer cannot stand in for those
    // expected of the https one.
    HttpCookieStorage::sharedStorage().removeAllCookies();
    FakeResponse answer = FakeResponse::text("ok");
    answer.headers.emplace_back("Set-Cookie", "plain=1; Path=/");
    answer.headers.emplace_back("Set-Cookie", "ssid=forged; Path=/; Secure");
    // The first pass gives an empty session list, the second leaves the cookies to the shared
    // store. The owner is told of the same cookies both times, and the store is checked after both
    // passes.
    for (bool custom : {true, false}) {
      // The differing query gives each pass its own address, while host and path, which matter for
      // cookies, stay the same.
      const std::string address = std::string(url) + (custom ? "?session" : "?shared");
      fake->respond("GET", address, answer);
      auto probe = std::make_shared<Probe>();
      if (custom) probe->customCookies = std::vector<HttpCookie>{};
      ASSERT_TRUE(load(probe, address));
      ASSERT_EQ(probe->responseCookies.size(), 1u);
      EXPECT_EQ(names(probe->responseCookies[0]),
                https ? (std::vector<std::string>{"plain", "ssid"})
                      : (std::vector<std::string>{"plain"}));
    }
    EXPECT_EQ(names(HttpCookieStorage::sharedStorage().cookies()),
              https ? (std::vector<std::string>{"plain", "ssid"})
                    : (std::vector<std::string>{"plain"}));
  }
  // The store refuses a Secure cookie handed over with an http address as well.
  HttpCookieStorage::sharedStorage().removeAllCookies();
  HttpCookieStorage::sharedStorage().setCookies({secure}, *URL::parse("http://bbs.example.com/"));
  EXPECT_TRUE(HttpCookieStorage::sharedStorage().cookies().empty());
  // The same cookie is kept when it comes with an https address, which shows that the refusal
  // above was due to the scheme.
  HttpCookieStorage::sharedStorage().setCookies({secure}, *URL::parse("https://bbs.example.com/"));
  EXPECT_EQ(HttpCookieStorage::sharedStorage().cookies().size(), 1u);
}

TEST_F(DownloadObjectTest, CustomCookiesKeepTheResponseCookiesOutOfTheSharedStore) {
  FakeResponse answer = FakeResponse::text("ok");
  answer.headers.emplace_back("Set-Cookie", "fresh=1; Path=/");
  fake->respond("GET", kPage, answer);
  auto probe = std::make_shared<Probe>();
  // Even an empty list means that the owner looks after its own cookies: those of the answer go to
  // responseRequestCookies and not into the shared store.
  probe->customCookies = std::vector<HttpCookie>{};
  ASSERT_TRUE(load(probe));
  EXPECT_TRUE(HttpCookieStorage::sharedStorage().cookies().empty());
  ASSERT_EQ(probe->responseCookies.size(), 1u);
  EXPECT_EQ(probe->responseCookies[0].at(0).name(), "fresh");
}

TEST_F(DownloadObjectTest, TheScriptPageIsFetchedAgainOnceInARow) {
  // The first script page causes one restart, and the second is delivered as it is. That makes two
  // fetches and one finish, and the third answer is not asked for.
  fake->respondInTurn("GET", kPage,
                      {FakeResponse::text(scriptPage()), FakeResponse::text(scriptPage()),
                       FakeResponse::text("real page")});
  auto probe = std::make_shared<Probe>();
  ASSERT_TRUE(load(probe));
  EXPECT_EQ(fake->requestCount(), 2u);
  ASSERT_EQ(probe->bodies.size(), 1u);
  EXPECT_EQ(probe->bodies[0], scriptPage());
  // The counter belongs to the class and not to one object, so a value left over from this load
  // would cost later loads their restart, even those of other owners.
  EXPECT_EQ(DownloadObject::classState().restartCount, 0);
  // The counter went back to 0: the next load may restart once again.
  fake->respondInTurn("GET", kPage, {FakeResponse::text(scriptPage()), FakeResponse::text("b")});
  ASSERT_TRUE(load(probe));
  // Two fetches from the first load and two from this one, whose script page was again followed by
  // a restart.
  EXPECT_EQ(fake->requestCount(), 4u);
  EXPECT_EQ(probe->bodies.back(), "b");
}

TEST_F(DownloadObjectTest, TheCacheServerErrorPageIsFetchedAgainAtMostThreeTimes) {
  struct Case {
    std::vector<std::string> answers;
    size_t fetches;
    std::string delivered;
  };
  // The first fetch and three restarts make four. The first case gives a single answer, which the
  // transport repeats for each fetch.
  const Case cases[] = {
      // Always the error page: three restarts, then its body is delivered.
      {{cacheServerPage()}, 4, cacheServerPage()},
      // It recovers on the third fetch.
      {{cacheServerPage(), cacheServerPage(), "page"}, 3, "page"},
      // Three of the four markers is an ordinary page.
      {{cacheServerPage(false)}, 1, cacheServerPage(false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fetches);
    // A new transport for each case starts the count at zero, so requestCount gives the fetches of
    // this case alone.
    auto transport = std::make_shared<FakeTransport>();
    HttpTransport::setCurrent(transport);
    std::vector<FakeResponse> answers;
    for (const auto& a : c.answers) answers.push_back(FakeResponse::text(a));
    transport->respondInTurn("GET", kPage, answers);
    auto probe = std::make_shared<Probe>();
    ASSERT_TRUE(load(probe));
    EXPECT_EQ(transport->requestCount(), c.fetches);
    EXPECT_EQ(probe->bodies, std::vector<std::string>{c.delivered});
    // Restarts stay hidden from the subclass: however many fetches it took, one finish is
    // reported.
    EXPECT_EQ(probe->count("finished"), 1u);
    EXPECT_EQ(DownloadObject::classState().restartCount, 0);
  }
}

TEST_F(DownloadObjectTest, TheMarkersAreFoundOnlyWhereTheGBKTextHasThem) {
  // "<p>Kestry Cache Meditation:" after a GBK character ("啊"); and the same bytes after a
  // lead byte that makes "K" the second byte of a character, so the page does not hold it.
  const std::string whole = cacheServerPage(false) + "\xB0\xA1Kestry Cache Meditation: 1";
  const std::string hidden = cacheServerPage(false) + "\xB0Kestry Cache Meditation: 1";
  struct Case {
    std::string body;
    size_t fetches;
  };
  // Both bodies contain the same marker bytes, so a search through raw bytes would fetch both four
  // times. Read as GBK text, the second has three of the four markers and is fetched once.
  const Case cases[] = {{whole, 4}, {hidden, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fetches);
    auto transport = std::make_shared<FakeTransport>();
    HttpTransport::setCurrent(transport);
    // The charset is named in the content type, so the body is read as GBK.
    transport->respond("GET", kPage, FakeResponse::text(c.body, 200, "text/html; charset=gbk"));
    auto probe = std::make_shared<Probe>();
    ASSERT_TRUE(load(probe));
    EXPECT_EQ(transport->requestCount(), c.fetches);
    EXPECT_EQ(probe->count("finished"), 1u);
  }
}

TEST_F(DownloadObjectTest, ASecondLoadCancelsTheFirstWhichReportsOnlyCancel) {
  fake->respond("GET", "http://bbs.example.com/slow", FakeResponse::hang());
  fake->respond("GET", kPage, FakeResponse::text("ok"));
  auto probe = std::make_shared<Probe>();
  probe->startUserReflushEvent();
  ASSERT_TRUE(probe->startURLRequest(URL::parse("http://bbs.example.com/slow")));
  // Lets the first load get under way, so that the second finds a running request to cancel.
  RunLoop::main().runPending();
  EXPECT_TRUE(probe->isDownloading());
  ASSERT_TRUE(load(probe));
  // Turns the loop again so that late calls from the cancelled load, if there were any, would show
  // up in the counts below.
  RunLoop::main().runPending();
  EXPECT_EQ(probe->count("cancel"), 1u);
  EXPECT_EQ(probe->count("failed"), 0u);
  EXPECT_EQ(probe->count("finished"), 1u);
  EXPECT_EQ(fake->cancelCount(), 1u);
  // The refresh was begun for the first load, and it too is over once the second has ended.
  EXPECT_FALSE(probe->userReflushEvent());
  EXPECT_FALSE(probe->isDownloading());
}

TEST_F(DownloadObjectTest, AFailureReachesRequestFailedAndEndsTheRefresh) {
  fake->respond("GET", kPage,
                FakeResponse::failure(httpError(kHttpConnectionFailureError, "down")));
  auto probe = std::make_shared<Probe>();
  probe->startUserReflushEvent();
  ASSERT_TRUE(load(probe));
  // The whole list is compared, so a finish or a cancel reported next to the failure would be
  // noticed.
  EXPECT_EQ(probe->events, (std::vector<std::string>{"started", "failed"}));
  EXPECT_FALSE(probe->userReflushEvent());
}

TEST_F(DownloadObjectTest, NoURLOrNoRequestStartsNothing) {
  // A subclass may refuse an address by returning null from requestFrom. The start then answers
  // false, as it does for a missing URL.
  struct NoRequest : Probe {
    std::shared_ptr<HttpRequest> requestFrom(const URL&) override { return nullptr; }
  };
  auto probe = std::make_shared<Probe>();
  EXPECT_FALSE(probe->startURLRequest(std::nullopt));
  // Text that is no address gives no URL, so the start refuses it in the same way.
  EXPECT_FALSE(probe->startURLRequest(probe->requestURLFormat("not a url")));
  auto none = std::make_shared<NoRequest>();
  EXPECT_FALSE(none->startURLRequest(URL::parse(kPage)));
  RunLoop::main().runPending();
  EXPECT_EQ(fake->requestCount(), 0u);
  // A refused start reports nothing, not even "started", so a caller has to go by the returned
  // value.
  EXPECT_TRUE(probe->events.empty());
}

TEST_F(DownloadObjectTest, TheRefreshDropsTheStoredCopyRuleUntilTheLoadEnds) {
  fake->respond("GET", kPage, FakeResponse::text("ok"));
  auto probe = std::make_shared<Probe>();
  probe->startUserReflushEvent();
  ASSERT_TRUE(probe->startURLRequest(URL::parse(kPage)));
  // The policy is 68 during the refresh and 84 after it. 84 is 68 with the bit of value 16 added,
  // so a refresh leaves out just that bit.
  EXPECT_EQ(static_cast<int>(probe->mURLRequest()->cachePolicy()), 68);
  // The flag is cleared when the load ends, so the second start has to wait for the finish to get
  // the other policy.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return probe->count("finished") == 1; }, 5));
  EXPECT_FALSE(probe->userReflushEvent());
  ASSERT_TRUE(probe->startURLRequest(URL::parse(kPage)));
  EXPECT_EQ(static_cast<int>(probe->mURLRequest()->cachePolicy()), 84);
}

TEST_F(DownloadObjectTest, PagesComeFromTheNetworkAndTheSharedCacheIsEmptiedOncePerRun) {
  auto shared = ResponseCache::sharedCache();
  const URL page = *URL::parse(kPage);
  const URL other = *URL::parse("http://bbs.example.com/other.html");
  HeaderList fresh = {{"Cache-Control", "max-age=3600"}};
  // The copy is stored permanently and is fresh for an hour, so a load that read this cache could
  // be answered with "old".
  ASSERT_TRUE(shared->storeResponse(page, 200, fresh, Data{'o', 'l', 'd'},
                                    CacheStoragePolicy::Permanently));
  fake->respond("GET", kPage, FakeResponse::text("new"));
  auto probe = std::make_shared<Probe>();
  ASSERT_TRUE(load(probe));
  EXPECT_EQ(probe->bodies.back(), "new");
  EXPECT_EQ(fake->requestCount(), 1u);
  // The first load of the run has emptied the cache, which removed even a permanent entry.
  EXPECT_FALSE(shared->cachedResponseForURL(page));
  // Later loads of the run leave the shared cache alone.
  ASSERT_TRUE(shared->storeResponse(other, 200, fresh, Data{'x'},
                                    CacheStoragePolicy::SessionDuration));
  ASSERT_TRUE(load(probe));
  EXPECT_TRUE(shared->cachedResponseForURL(other));
  EXPECT_EQ(fake->requestCount(), 2u);
  // Takes out what the test has put into the shared cache itself.
  shared->removeCachedDataForURL(other);
}

// The cache the base empties is the one requests read once it is their default.
TEST_F(DownloadObjectTest, EmptyingTheSharedCacheEmptiesWhatRequestsRead) {
  // Requests made from here on use the shared cache unless they are given another, so emptying it
  // must change what they read.
  HttpRequest::setDefaultCacheEnabled(true);
  const URL other = *URL::parse("http://bbs.example.com/other.html");
  ASSERT_TRUE(ResponseCache::sharedCache()->storeResponse(
      other, 200, {{"Cache-Control", "max-age=3600"}}, Data{'o', 'l', 'd'},
      CacheStoragePolicy::Permanently));
  // Shows first that policy 84 does answer from the stored copy. Without this, the miss at the end
  // could have another cause than the emptied cache.
  auto stored = HttpRequest::requestWithURL(other);
  stored->setCachePolicy(static_cast<CachePolicy>(84));
  stored->startSynchronous();
  ASSERT_TRUE(stored->didUseCachedResponse());

  fake->respond("GET", kPage, FakeResponse::text("new"));
  ASSERT_TRUE(load(std::make_shared<Probe>()));  // the first load of the run empties the cache

  // The answer is prepared only now. The synchronous request above had none, so its body could
  // come only from the cache.
  fake->respond("GET", other.absoluteString(), FakeResponse::text("fresh"));
  auto fetched = HttpRequest::requestWithURL(other);
  fetched->setCachePolicy(static_cast<CachePolicy>(84));
  fetched->startSynchronous();
  EXPECT_FALSE(fetched->didUseCachedResponse());
  EXPECT_EQ(fetched->responseString(), "fresh");
}

// With localFileCache on, cacheModal picks the storage: 1 keeps a page for the session and 2 keeps
// it permanently. Without a refresh the second load uses even a stale copy unasked, so there is
// one fetch. With a refresh the server is asked, which makes two, and if that fetch fails the
// stored page is delivered and no failure is reported.
TEST_F(DownloadObjectTest, TheLocalFileCacheFollowsCacheModal) {
  HttpRequest::setDefaultCacheEnabled(true);
  auto cache = ResponseCache::sharedCache();
  const URL page = *URL::parse(kPage);
  // No freshness headers: the stored copy is stale at once.
  const FakeResponse first = FakeResponse::text("stored page");
  struct Case {
    int32_t cacheModal;
    bool refresh;
    bool networkUp;
    size_t fetches;  // over two loads
    std::string secondBody;
    bool storedPermanently;
  };
  const Case cases[] = {
      // Stored for the session; the second load uses the stored copy without asking.
      {1, false, true, 1, "stored page", false},
      {2, false, true, 1, "stored page", true},
      // A user's refresh asks the server about the stale copy.
      {2, true, true, 2, "second page", true},
      // The network fails on the second load: the stored copy answers.
      {1, true, false, 2, "stored page", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cacheModal " << c.cacheModal << " refresh " << c.refresh
                                    << " network " << c.networkUp);
    // The shared cache lives on from case to case. Both storages are emptied, or a page from the
    // case before would answer the first load.
    cache->clearCachedResponsesForStoragePolicy(CacheStoragePolicy::SessionDuration);
    cache->clearCachedResponsesForStoragePolicy(CacheStoragePolicy::Permanently);
    auto transport = std::make_shared<FakeTransport>();
    HttpTransport::setCurrent(transport);
    Settings::defaultSetting()->setCacheModal(c.cacheModal);
    transport->respond("GET", kPage, first);
    auto probe = std::make_shared<Probe>();
    probe->localFileCache = true;
    ASSERT_TRUE(load(probe));
    // The request downloads straight to the path the cache has chosen for it, so the delivered
    // body is read from that file.
    EXPECT_EQ(probe->mURLRequest()->downloadDestinationPath(),
              cache->pathToStoreCachedResponseDataForRequest(*probe->mURLRequest()));
    EXPECT_EQ(probe->bodies.back(), "stored page");
    EXPECT_TRUE(FileManager::defaultManager().fileExistsAtPath(cache->pathToCachedResponseDataForURL(
        page, c.storedPermanently ? CacheStoragePolicy::Permanently
                                  : CacheStoragePolicy::SessionDuration)));
    // Changes the answer between the two loads, so the second body tells whether it came from the
    // network or from the stored copy.
    transport->respond("GET", kPage,
                       c.networkUp ? FakeResponse::text("second page")
                                   : FakeResponse::failure(
                                         httpError(kHttpConnectionFailureError, "down")));
    // Set only now, because the first load has to fill the cache without a refresh. The flag ends
    // with the load it was set for.
    if (c.refresh) probe->startUserReflushEvent();
    ASSERT_TRUE(load(probe));
    EXPECT_EQ(transport->requestCount(), c.fetches);
    EXPECT_EQ(probe->count("failed"), 0u);
    EXPECT_EQ(probe->bodies.back(), c.secondBody);
  }
}

TEST_F(DownloadObjectTest, CacheModalZeroStoresNothing) {
  auto cache = std::make_shared<ResponseCache>(home.path() + "/TestCache");
  Settings::defaultSetting()->setCacheModal(0);
  FakeResponse fresh = FakeResponse::text("page");
  // A copy of this page would stay fresh for an hour and could answer the second load. The two
  // fetches show that none was used.
  fresh.headers.emplace_back("Cache-Control", "max-age=3600");
  fake->respond("GET", kPage, fresh);
  auto probe = std::make_shared<Probe>();
  probe->localFileCache = true;
  ASSERT_TRUE(load(probe));
  ASSERT_TRUE(load(probe));
  EXPECT_EQ(fake->requestCount(), 2u);
  // With cacheModal 0 the request gets neither a file to write to nor a cache, although
  // localFileCache is on.
  EXPECT_TRUE(probe->mURLRequest()->downloadDestinationPath().empty());
  EXPECT_FALSE(probe->mURLRequest()->downloadCache());
}

TEST_F(DownloadObjectTest, ProgressAndReleaseOfAnIdleOwner) {
  fake->respond("GET", kPage, FakeResponse::text(std::string(2000, 'a')));
  auto probe = std::make_shared<Probe>();
  ASSERT_TRUE(load(probe));
  EXPECT_FLOAT_EQ(probe->lastProgress, 1.0f);
  // The load has ended, so releasing the request is not a cancel and reports none. Afterwards
  // there is no request and therefore no data.
  probe->releaseRequest();
  EXPECT_FALSE(probe->mURLRequest());
  EXPECT_EQ(probe->count("cancel"), 0u);
  EXPECT_FALSE(probe->needResponseData());
}

TEST_F(DownloadObjectTest, DestroyingTheOwnerCancelsItsLoad) {
  fake->respond("GET", kPage, FakeResponse::hang());
  auto probe = std::make_shared<Probe>();
  ASSERT_TRUE(probe->startURLRequest(URL::parse(kPage)));
  RunLoop::main().runPending();
  // This drops the test's only reference. A running request must not keep its owner alive, or
  // nothing would be cancelled. The events went with the probe, so the count is taken from the
  // transport.
  probe.reset();
  RunLoop::main().runPending();
  EXPECT_EQ(fake->cancelCount(), 1u);
}

TEST_F(DownloadObjectTest, AnOwnerDroppedInsideRequestFinishedIsNotUsedAfterwards) {
  struct SelfDropping : Probe {
    // Points to the test's own shared_ptr, so that the callback can let go of its owner while the
    // load is still being finished.
    std::shared_ptr<SelfDropping>* holder = nullptr;
    void requestFinished(HttpRequest& r) override {
      Probe::requestFinished(r);
      // The object may be destroyed here, holder included, so this has to be the last statement
      // that uses a member. The code that called requestFinished must not rely on the owner
      // afterwards either.
      holder->reset();
    }
  };
  fake->respond("GET", kPage, FakeResponse::text("ok"));
  auto owner = std::make_shared<SelfDropping>();
  owner->holder = &owner;
  // The refresh gives the end of the load a flag to clear, which is done on the owner and so has
  // to respect its lifetime.
  owner->startUserReflushEvent();
  ASSERT_TRUE(owner->startURLRequest(URL::parse(kPage)));
  // The loop turns until the callback has cleared owner; the load helper cannot be used, since it
  // reads the probe's counts afterwards.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return owner == nullptr; }, 5));
}

TEST_F(DownloadObjectTest, ResponseDataFallsBackToTheDownloadFile) {
  auto request = HttpRequest::requestWithURL(*URL::parse(kPage));
  // This request has not run and has no file, so both calls give nothing, not an empty result.
  EXPECT_FALSE(PageRequestBase::NeedResponseData(*request));
  EXPECT_FALSE(PageRequestBase::NeedResponseString(*request));
  const std::string path = home.path() + "/body.html";
  ASSERT_TRUE(FileManager::defaultManager().writeFileAtomically(path, Data{'h', 'i'}));
  // Setting the path is enough. The request still has not run, and both calls now read the two
  // bytes from the file.
  request->setDownloadDestinationPath(path);
  ASSERT_TRUE(PageRequestBase::NeedResponseData(*request));
  EXPECT_EQ(*PageRequestBase::NeedResponseData(*request), (Data{'h', 'i'}));
  EXPECT_EQ(PageRequestBase::NeedResponseString(*request), "hi");
}

TEST_F(DownloadObjectTest, TheOwnerReadsTheRequestsOwnBytes) {
  fake->respond("GET", kPage, FakeResponse::text(std::string(4096, 'p')));
  auto probe = std::make_shared<Probe>();
  ASSERT_TRUE(load(probe));
  // One buffer from the transport to the owner: a copy on the way would show another address.
  const HttpRequest& request = *probe->mURLRequest();
  SharedData body = probe->needResponseData();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->size(), 4096u);
  // Addresses are compared because equal contents would not reveal a copy. The shared pointer
  // keeps the buffer alive, and responseData gives a reference to that same buffer.
  EXPECT_EQ(body.get(), request.responseBody().get());
  EXPECT_EQ(&request.responseData(), body.get());
}

}  // namespace
}  // namespace qimu
