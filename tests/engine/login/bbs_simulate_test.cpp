// The hidden web-view replay: the request it builds, the cookies it hands back, its filter, and
// what a cancel or a second replay does to a running one; the account's use of it.
#include "engine/login/bbs_simulate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "engine/net/kw_mutable_url_request.h"
#include "login_test_support.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "support/fake_transport.h"
#include "platform/net/http_cookie_storage.h"

namespace qimu::testing {
namespace {

// Drives a BBSSimulate through scripted pages. A test puts answers into a FakeTransport, starts a
// replay with simulateRequst, runs the main loop until the completion has been counted, then
// checks the request sent, the cookies handed back and the cookie store. settle() or runUntil has
// to come between a start and its checks, except where a load is refused at once. The transport,
// the cookie store and the shared replay are reached through global accessors, so TearDown cancels
// what may still run. The last two tests go through an account, whose replay runs in the shared
// instance.
constexpr char kPage[] = "http://my.example.com/session.html";

// Header names are matched without regard to case, as HTTP defines them. When a name occurs twice
// the first value is returned; nullopt means the header was not sent, which the tests keep apart
// from an empty value.
std::optional<std::string> headerOf(const TransportRequest& r, std::string_view name) {
  for (const auto& [n, v] : r.headers) {
    // The sizes are compared first because std::equal is given one end only and would read past a
    // shorter name.
    if (n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
          // std::tolower is undefined for negative values, and a plain char may be negative, hence
          // the casts.
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return v;
    }
  }
  return std::nullopt;
}

// Turns cookies into "name=value" texts, such as "_mh=h1", so that a whole answer can be compared
// at once. The set drops order and duplicates: two equal cookies of different domains count as one
// here.
std::set<std::string> namesOf(const std::vector<HttpCookie>& cookies) {
  std::set<std::string> names;
  for (const auto& c : cookies) names.insert(c.name() + "=" + c.value());
  return names;
}

// An HTML answer with status 200. Each cookie is its own Set-Cookie header, since cookies cannot
// be folded into one header line; the delay lets a resource end later than the page that asked for
// it.
FakeResponse page(std::string body, HeaderList cookies = {}, double delay = 0) {
  FakeResponse r = FakeResponse::text(std::move(body), 200, "text/html; charset=UTF-8");
  for (auto& c : cookies) r.headers.push_back(std::move(c));
  r.delay = delay;
  return r;
}

// What a replay handed back: how often, and the last answer.
struct Outcome {
  // Needed beside the cookies: they are nullopt both before an answer and after a failed page, and
  // only the count tells the two apart.
  int calls = 0;
  std::optional<std::vector<HttpCookie>> cookies;
  // The block keeps a pointer to this Outcome, so the object must stay where it is until its
  // replay has ended or been cancelled.
  BBSSimulate::SimulateBlock block() {
    return [this](const std::optional<std::vector<HttpCookie>>& c) {
      ++calls;
      cookies = c;
    };
  }
};

class BBSSimulateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpTransport::setCurrent(transport);
    // initSimulate() is a step of its own, taken once a shared_ptr owns the object; no replay may
    // start before it.
    simulate = std::make_shared<BBSSimulate>();
    simulate->initSimulate();
  }
  // Both replays are cancelled because the account tests use the shared one. The loop is emptied
  // afterwards, so that no queued block runs inside the next test.
  void TearDown() override {
    simulate->cancel();
    BBSSimulate::shareSimuate()->cancel();
    RunLoop::main().runPending();
  }
  // Waits until the completion has come the given number of times, and returns false when that
  // takes too long. The second run of the loop gives a surplus completion the chance to arrive,
  // without which a check for exactly one call would prove little.
  bool settle(const Outcome& outcome, int calls = 1) {
    bool done = RunLoop::main().runUntil([&] { return outcome.calls >= calls; }, 10);
    RunLoop::main().runPending();
    return done;
  }
  static void store(const std::string& name, const std::string& value, const std::string& domain) {
    HttpCookieStorage::sharedStorage().setCookie(makeCookie(name, value, domain));
  }

  // Held by the fixture as well as by HttpTransport, so a test can add answers and look at the
  // sent requests while replays use it.
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  std::shared_ptr<BBSSimulate> simulate;
};

// Two cases send no Cookie header, by different routes: an empty list asks for none, while a
// missing list falls back to the store, which holds nothing for the page by then. A missing agent
// falls back in the same way, to the one registered for web views.
TEST_F(BBSSimulateTest, TheRequestCarriesTheGivenCookiesInOrderAndTheAgent) {
  transport->respond("GET", kPage, page("<html><body>ok</body></html>"));
  struct Case {
    const char* what;
    std::optional<std::vector<HttpCookie>> cookies;
    OptString agent;
    std::optional<std::string> cookieHeader;
  } cases[] = {
      {"two cookies", std::vector<HttpCookie>{makeCookie("a", "1"), makeCookie("b", "2")},
       std::string("desk/1.0"), std::string("a=1; b=2")},
      {"an empty list: no header, nothing of the store", std::vector<HttpCookie>{}, std::nullopt,
       std::nullopt},
      {"no list: the store, which the replay has just emptied for the page", std::nullopt,
       std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A cookie of the page in the store is deleted before the load; one of another host stays.
    store("_old", "x", ".example.com");
    // Shows that the clearing is limited to the page's own cookies. Every round stores it again
    // under the same name and domain, which replaces it, so the count for that host is still 1 at
    // the end of each round.
    store("f", "1", "other.example.org");
    Outcome outcome;
    simulate->simulateRequst(std::string(kPage), c.cookies, c.agent, nullptr, outcome.block());
    ASSERT_TRUE(settle(outcome));
    auto sent = transport->lastRequestTo(kPage);
    ASSERT_TRUE(sent);
    EXPECT_EQ(headerOf(*sent, "Cookie"), c.cookieHeader);
    EXPECT_EQ(headerOf(*sent, "User-Agent"), c.agent ? *c.agent : UIWebView::registeredUserAgent());
    EXPECT_TRUE(simulate->ready());
    // A page that sets no cookies gives an empty list, not a missing one; nullopt is kept for
    // pages that did not load.
    ASSERT_TRUE(outcome.cookies);
    EXPECT_TRUE(outcome.cookies->empty());
    EXPECT_EQ(namesOf(HttpCookieStorage::sharedStorage().cookiesForURL(*URL::parse(kPage))),
              std::set<std::string>{});
    EXPECT_EQ(HttpCookieStorage::sharedStorage().cookiesForURL(*URL::parse("http://other.example.org/")).size(),
              1u);
  }
}

// The expected set holds cookies from two answers, and the completion must come once. Firing at
// the end of the page would miss the frame's cookie; firing at the end of both page and frame
// would give two calls.
TEST_F(BBSSimulateTest, TheCompletionGetsOnlyThePagesCookiesOnceNothingLoads) {
  // The page sets a domain cookie and a host-only one; its frame, which ends after the page,
  // sets another; the store also holds cookies of other hosts.
  transport->respond("GET", kPage,
                     page("<html><body><iframe src='/frame.html'></iframe></body></html>",
                          {{"Set-Cookie", "_mh=h1; Domain=.example.com; Path=/"},
                           {"Set-Cookie", "own=1; Path=/"}}));
  // The delay makes the frame end last, so "_ps=p1" can be in the answer only if the completion
  // waited for it.
  transport->respond("GET", "http://my.example.com/frame.html",
                     page("<html></html>", {{"Set-Cookie", "_ps=p1; Domain=.example.com; Path=/"}},
                          0.2));
  store("f", "1", "other.example.org");
  // A sibling host under the same parent domain. Its cookie does not match my.example.com and must
  // stay out of the answer, while "_mh" with Domain=.example.com matches and belongs in it.
  store("host", "1", "bbs.example.com");
  Outcome outcome;
  simulate->simulateRequst(std::string(kPage), std::vector<HttpCookie>{makeCookie("_xs", "s")},
                           std::nullopt, nullptr, outcome.block());
  ASSERT_TRUE(settle(outcome));
  EXPECT_EQ(outcome.calls, 1);
  ASSERT_TRUE(outcome.cookies);
  EXPECT_EQ(namesOf(*outcome.cookies), (std::set<std::string>{"_mh=h1", "own=1", "_ps=p1"}));
  // The frame went out with the store's cookies (the page's own, not the replayed ones).
  auto frame = transport->lastRequestTo("http://my.example.com/frame.html");
  ASSERT_TRUE(frame);
  // A missing header becomes an empty text, so the searches below fail with a readable message and
  // nothing empty is dereferenced.
  std::string sentCookies = headerOf(*frame, "Cookie").value_or("");
  EXPECT_NE(sentCookies.find("_mh=h1"), std::string::npos) << sentCookies;
  EXPECT_NE(sentCookies.find("own=1"), std::string::npos) << sentCookies;
  EXPECT_EQ(sentCookies.find("_xs"), std::string::npos) << sentCookies;
}

// The filter is asked for the page first and then for each resource in document order, and a
// refused address is never sent.
TEST_F(BBSSimulateTest, TheFilterDecidesEveryLoadOfThePage) {
  transport->respond("GET", kPage,
                     page("<html><body><img src='/a.png'><img src='/b.JPG'>"
                          "<script src='/s.js'></script></body></html>"));
  transport->respond("GET", "http://my.example.com/s.js", FakeResponse::text("var x;", 200, "application/javascript"));
  std::vector<std::string> asked;
  Outcome outcome;
  simulate->simulateRequst(std::string(kPage), std::nullopt, std::nullopt,
                           [&](const std::string& url) {
                             // The filter stays installed after the page has ended, so the vector
                             // it refers to has to live until the next replay below replaces the
                             // filter.
                             asked.push_back(url);
                             // The account's own filter decides, so its rules are tested inside a
                             // real load: "/b.JPG" is refused just like "/a.png".
                             return BBSUser::simulateWebURLRequest(url);
                           },
                           outcome.block());
  ASSERT_TRUE(settle(outcome));
  EXPECT_EQ(asked, (std::vector<std::string>{kPage, "http://my.example.com/a.png",
                                             "http://my.example.com/b.JPG",
                                             "http://my.example.com/s.js"}));
  EXPECT_FALSE(transport->lastRequestTo("http://my.example.com/a.png"));
  EXPECT_FALSE(transport->lastRequestTo("http://my.example.com/b.JPG"));
  EXPECT_TRUE(transport->lastRequestTo("http://my.example.com/s.js"));
  // Refused pictures do not count as a failed page: the completion still gets a list.
  EXPECT_TRUE(outcome.cookies);
  // The filter stays after a finished page (until the next replay or a cancel).
  EXPECT_TRUE(simulate->filterRequestBlock());

  // A page the filter refuses never loads: nothing comes back, at once.
  Outcome refused;
  simulate->simulateRequst(std::string("http://my.example.com/banner.gif"), std::nullopt,
                           std::nullopt, BBSUser::simulateWebURLRequest, refused.block());
  // Checked without running the loop, since the completion is called before simulateRequst
  // returns.
  EXPECT_EQ(refused.calls, 1);
  EXPECT_FALSE(refused.cookies);
}

// Three kinds of bad input end differently. A failed load answers nullopt once the loop runs, an
// address that does not parse answers nullopt at once, and a missing address never calls the
// completion, so a caller must not wait for one in that case.
TEST_F(BBSSimulateTest, FailuresAndBadAddressesGiveNothing) {
  transport->respond("GET", kPage,
                     FakeResponse::failure(Error::withDescription(kHTTPRequestErrorDomain,
                                                                  kHttpConnectionFailureError, "down")));
  Outcome failed;
  simulate->simulateRequst(std::string(kPage), std::nullopt, std::nullopt, nullptr, failed.block());
  ASSERT_TRUE(settle(failed));
  EXPECT_FALSE(failed.cookies);
  // ready() holds after a failed page just as after a finished one.
  EXPECT_TRUE(simulate->ready());
  EXPECT_FALSE(simulate->filterRequestBlock());

  Outcome bad;
  simulate->simulateRequst(std::string("not an address"), std::nullopt, std::nullopt, nullptr,
                           bad.block());
  EXPECT_EQ(bad.calls, 1);  // at once
  EXPECT_FALSE(bad.cookies);

  // No address: nothing at all.
  Outcome none;
  simulate->simulateRequst(std::nullopt, std::nullopt, std::nullopt, nullptr, none.block());
  RunLoop::main().runPending();
  // The loop has run before this check, so a late completion would have been counted.
  EXPECT_EQ(none.calls, 0);
}

TEST_F(BBSSimulateTest, ANewReplayOrACancelEndsTheRunningOneWithoutItsCompletion) {
  // This answer never ends, so its request stays pending until something cancels it; that keeps a
  // replay running for as long as the test needs.
  transport->respond("GET", "http://my.example.com/hang.html", FakeResponse::hang());
  transport->respond("GET", kPage, page("<html></html>", {{"Set-Cookie", "_mh=h2; Path=/"}}));
  // A cancel with nothing running changes nothing.
  simulate->cancel();
  EXPECT_FALSE(simulate->web()->isLoading());

  Outcome first, second;
  simulate->simulateRequst(std::string("http://my.example.com/hang.html"), std::nullopt,
                           std::nullopt, nullptr, first.block());
  // The request must be under way before the next replay starts; otherwise the test would cover
  // only a replay that had not begun.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return transport->pendingCount() == 1; }, 5));
  simulate->simulateRequst(std::string(kPage), std::nullopt, std::nullopt, nullptr, second.block());
  ASSERT_TRUE(settle(second));
  RunLoop::main().runPending();
  EXPECT_EQ(first.calls, 0);  // not even with the cancelled page's failure
  // One call also shows that the end of the cancelled page was not taken for the end of the second
  // one.
  EXPECT_EQ(second.calls, 1);
  // The first request was cancelled in the transport too, not just ignored when it ended.
  EXPECT_EQ(transport->pendingCount(), 0u);

  Outcome third;
  simulate->simulateRequst(std::string("http://my.example.com/hang.html"), std::nullopt,
                           std::nullopt, nullptr, third.block());
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return transport->pendingCount() == 1; }, 5));
  simulate->cancel();
  EXPECT_FALSE(simulate->web()->isLoading());
  // cancel() drops the completion before it returns, so the queued end of the page finds nothing
  // to call.
  EXPECT_FALSE(simulate->simblock());
  // The cancelled page's end is queued on the main loop: once what is queued has run, a
  // completion still to come would have come.
  RunLoop::main().runPending();
  EXPECT_EQ(third.calls, 0);
}

TEST_F(BBSSimulateTest, TheSingletonHasOneHiddenWebView) {
  std::shared_ptr<BBSSimulate> shared = BBSSimulate::shareSimuate();
  EXPECT_EQ(shared, BBSSimulate::shareSimuate());
  ASSERT_TRUE(shared->web());
  // An empty frame and no superview are what keep the view hidden; as its own delegate the object
  // hears when loads start and end.
  EXPECT_EQ(shared->web()->frame(), CGRectZero);
  EXPECT_EQ(shared->web()->delegate(), shared);
  EXPECT_EQ(shared->web()->superview(), nullptr);
  // Asked from another thread: the caller waits for the main thread's answer.
  std::shared_ptr<BBSSimulate> fromThread;
  std::thread other([&] { fromThread = BBSSimulate::shareSimuate(); });
  // After join() the thread's write to fromThread is complete and can be read without a lock. The
  // instance itself was already made above, on the main thread.
  other.join();
  EXPECT_EQ(fromThread, shared);
}

// ---- The account's replay ----

class AccountReplayTest : public BBSSimulateTest {
 protected:
  // As a fixture member it exists before SetUp and still does while TearDown cancels the shared
  // replay.
  ScopedTestHome home;
};

// The login leaves "_xs=token" in the account's jar, requestCookies() hands it to the shared
// replay, and the "_mh" cookie set by the page is merged back into the same jar.
TEST_F(AccountReplayTest, ThePagesCookiesJoinTheSessionJarWithTheDesktopAgent) {
  transport->respond("GET", kPage,
                     page("<html><body><img src='/face.png'></body></html>",
                          {{"Set-Cookie", "_mh=h3; Domain=.example.com; Path=/"}}));
  auto user = scriptedUser();
  ASSERT_TRUE(user->startLoginUser("alice", "secret", nullptr, nullptr, true));
  RunLoop::main().runPending();
  ASSERT_TRUE(user->logined());
  EXPECT_EQ(user->simulateWebView(), BBSSimulate::shareSimuate()->web());

  user->simulateWebURL(std::string(kPage), user->requestCookies());
  // simulateWebURL takes no completion, so the jar itself is watched until the page's cookie turns
  // up.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return user->cookies()->isContainCookieName("_mh"); }, 10));
  // The answer is added to the jar and does not replace it; losing "_xs" here would lose the
  // session.
  EXPECT_EQ(user->cookies()->cookieForName(std::string("_xs"))->value(), "token");
  auto sent = transport->lastRequestTo(kPage);
  ASSERT_TRUE(sent);
  EXPECT_EQ(headerOf(*sent, "Cookie"), "_xs=token");
  EXPECT_EQ(headerOf(*sent, "User-Agent"), KWMutableURLRequest::PCUserAgent());
  EXPECT_TRUE(KWMutableURLRequest::isUserAgentOverwrite());
  EXPECT_FALSE(transport->lastRequestTo("http://my.example.com/face.png"));  // pictures refused

  // A failed page changes nothing in the jar.
  size_t before = user->cookies()->count();
  // Calls the result handler directly with nullopt, which is what a replay hands over for a page
  // that did not load.
  user->handleSimulateWebURLResult(std::nullopt);
  EXPECT_EQ(user->cookies()->count(), before);
}

TEST_F(AccountReplayTest, ALogoutCancelsTheReplayRunningOrAboutToStart) {
  transport->respond("GET", "http://my.example.com/hang.html", FakeResponse::hang());
  auto user = scriptedUser();
  ASSERT_TRUE(user->startLoginUser("alice", "secret", nullptr, nullptr, true));
  RunLoop::main().runPending();

  user->simulateWebURL(std::string("http://my.example.com/hang.html"), user->requestCookies());
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return transport->pendingCount() == 1; }, 5));
  user->logout();
  // Checked straight after logout() without running the loop: the cancel is done by the time it
  // returns.
  EXPECT_FALSE(BBSSimulate::shareSimuate()->web()->isLoading());
  EXPECT_FALSE(BBSSimulate::shareSimuate()->simblock());
  EXPECT_EQ(transport->pendingCount(), 0u);

  // Asked for, then logged out before the main thread got to it: it never starts.
  ASSERT_TRUE(user->startLoginUser("alice", "secret", nullptr, nullptr, true));
  RunLoop::main().runPending();
  // Counted after the login has finished, so that only a request of the replay could change the
  // number.
  size_t sent = transport->requestCount();
  user->simulateWebURL(std::string(kPage), user->requestCookies());
  user->logout();
  RunLoop::main().runPending();
  EXPECT_EQ(transport->requestCount(), sent);
}

}  // namespace
}  // namespace qimu::testing
