/*
 * Drives requests from set-up to final callback against a fake transport that holds prepared
 * answers and records what was sent. A typical test sets an answer, configures a request, runs it,
 * then compares the recorded exchange with the delegate's events and the request's own state.
 * Callbacks are queued on the main run loop, so a test that starts a request by hand must run the
 * loop before it can expect them. The cache tests add a response cache and change the prepared
 * answer between loads, which shows whether a body came from the server or from the stored copy.
 */
#include "platform/net/http_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "net_test_support.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/net/response_cache.h"

namespace qimu {
namespace {

using test::FakeNetTest;
using test::RecordingDelegate;

// Gives these tests a suite name of their own and adds nothing to the base fixture.
class HttpRequestTest : public FakeNetTest {};

std::string header(const TransportRequest& r, const char* name) {
  return headerValue(r.headers, name).value_or("<none>");
}

TEST_F(HttpRequestTest, SendsTheHeaderTableAndNoAcceptEncodingOfItsOwn) {
  fake->respond("GET", "http://bbs.example.com/a", FakeResponse::text("ok"));
  // The answer is set for the address without "#frag", so the fragment must not keep the request
  // from finding it.
  auto r = get("http://bbs.example.com/a#frag");
  r->addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  r->addRequestHeader("User-Agent", "UA/1");
  r->addRequestHeader("Referer", "http://bbs.example.com/");
  r->setAllowCompressedResponse(false);
  r->setTimeOutSeconds(60);
  r->setUserInfo({{"name", "http://bbs.example.com/a"}});
  auto d = std::make_shared<RecordingDelegate>();
  runToEnd(r, d);
  ASSERT_EQ(fake->requestCount(), 1u);
  TransportRequest sent = fake->requests()[0];
  EXPECT_EQ(sent.method, "GET");
  // Comparing the whole list checks the order too, and fails on any header the request adds by
  // itself.
  EXPECT_EQ(sent.headers, (HeaderList{{"Content-Type", "application/x-www-form-urlencoded"},
                                      {"User-Agent", "UA/1"},
                                      {"Referer", "http://bbs.example.com/"}}));
  // The wish for compression travels to the transport as a flag, not as a header in the table.
  EXPECT_FALSE(sent.acceptCompressed);
  EXPECT_EQ(sent.timeoutSeconds, 60);
  EXPECT_EQ(d->events, (std::vector<std::string>{"started", "finished"}));
  EXPECT_EQ(r->responseString(), "ok");
  EXPECT_EQ(r->userInfo()["name"].stringValue(), "http://bbs.example.com/a");
  // A new request allows compressed answers until told otherwise.
  EXPECT_TRUE(get("http://x.example.com/")->allowCompressedResponse());
}

// The caller's time-out bounds the whole transfer (a server trickling a byte now and then
// cannot hold the request longer); a deadline of the caller's own wins, whenever it is set.
TEST_F(HttpRequestTest, TheCallersTimeOutBoundsTheWholeRequest) {
  struct Case {
    const char* name;
    std::optional<double> timeout;
    // Unset and 0 differ: unset leaves the deadline to the time-out or the default, while 0
    // switches it off.
    std::optional<double> deadline;
    // Both orders are tried because the time-out also sets the deadline. With 300 set first, a
    // later time-out of 60 must not lower it.
    bool deadlineFirst;
    double expected;
  } cases[] = {
      {"nothing set", std::nullopt, std::nullopt, false, kDefaultRequestDeadlineSeconds},
      {"a time-out", 60, std::nullopt, false, 60},
      {"a deadline, then a time-out", 60, 300, true, 300},
      {"a time-out, then a deadline", 60, 300, false, 300},
      {"no deadline at all", 60, 0, false, 0},
  };
  fake->respond("GET", "http://bbs.example.com/a", FakeResponse::text("ok"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = get("http://bbs.example.com/a");
    if (c.deadline && c.deadlineFirst) r->setDeadlineSeconds(*c.deadline);
    if (c.timeout) r->setTimeOutSeconds(*c.timeout);
    if (c.deadline && !c.deadlineFirst) r->setDeadlineSeconds(*c.deadline);
    EXPECT_EQ(r->deadlineSeconds(), c.expected);
    runToEnd(r, std::make_shared<RecordingDelegate>());
    // Requests pile up in the fake over the rows, so the last one belongs to this row.
    const TransportRequest sent = fake->requests().back();
    // What is left of the deadline when the exchange starts.
    EXPECT_LE(sent.deadlineSeconds, c.expected);
    // Starting the exchange may use up a little of the deadline, so five seconds of slack are
    // allowed. For the row without a deadline the same two checks hold for a sent value of 0.
    EXPECT_GT(sent.deadlineSeconds, c.expected - 5);
  }
}

TEST_F(HttpRequestTest, CookieModes) {
  struct Case {
    const char* mode;
    bool persistence;
    std::vector<HttpCookie> explicitCookies;
    std::string sentCookie;
    bool responseCookieStored;
  };
  // Without a Path property the cookie covers the whole site.
  auto c = [](const char* n, const char* v) {
    return *HttpCookie::fromProperties({{"Name", n}, {"Value", v}, {"Domain", ".example.com"}});
  };
  Case cases[] = {
      {"shared store", true, {}, "stored=1", true},
      {"explicit list only", false, {c("mine", "9"), c("other", "8")}, "mine=9; other=8", false},
      {"none", false, {}, "<none>", false},
  };
  for (const Case& k : cases) {
    // The first row stores "fresh". Left in place, it would make the later rows look as if they
    // had stored it as well.
    HttpCookieStorage::sharedStorage().removeAllCookies();
    HttpCookieStorage::sharedStorage().setCookie(c("stored", "1"));
    FakeResponse answer = FakeResponse::text("ok");
    answer.headers.emplace_back("Set-Cookie", "fresh=2; Path=/");
    fake->respond("GET", "http://bbs.example.com/p", answer);
    auto r = get("http://bbs.example.com/p");
    r->setUseCookiePersistence(k.persistence);
    r->setRequestCookies(k.explicitCookies);
    runToEnd(r, std::make_shared<RecordingDelegate>());
    // A matching cookie lies in the store for every row, so its absence from the header comes from
    // the mode and not from an empty store. Explicit cookies are sent in the order they were
    // given.
    EXPECT_EQ(header(*fake->lastRequestTo("http://bbs.example.com/p"), "Cookie"), k.sentCookie)
        << k.mode;
    // The answer's cookies are readable from the request in every mode; only putting them in the
    // store depends on persistence.
    ASSERT_EQ(r->responseCookies().size(), 1u) << k.mode;
    EXPECT_EQ(r->responseCookies()[0].name(), "fresh");
    bool stored = false;
    for (const auto& s : HttpCookieStorage::sharedStorage().cookies())
      stored |= s.name() == "fresh";
    EXPECT_EQ(stored, k.responseCookieStored) << k.mode;
  }
}

TEST_F(HttpRequestTest, SecureCookiesOfTheCallerGoOnlyOverHttps) {
  auto c = [](const char* n, bool secure) {
    Dictionary p{{"Name", n}, {"Value", "1"}, {"Domain", ".example.com"}};
    if (secure) p.set("Secure", "TRUE");
    return *HttpCookie::fromProperties(p);
  };
  struct Case {
    const char* address;
    std::string sent;
  } const cases[] = {
      {"http://bbs.example.com/p", "plain=1"},
      {"https://bbs.example.com/p", "plain=1; safe=1"},
  };
  for (const Case& k : cases) {
    fake->respond("GET", k.address, FakeResponse::text("ok"));
    auto r = get(k.address);
    r->setUseCookiePersistence(false);
    // Both cookies match the host and path, so only the scheme can hold back "safe" in the first
    // row.
    r->setRequestCookies({c("plain", false), c("safe", true)});
    runToEnd(r, std::make_shared<RecordingDelegate>());
    EXPECT_EQ(header(*fake->lastRequestTo(k.address), "Cookie"), k.sent) << k.address;
  }
  // The shared store keeps to the same rule.
  HttpCookieStorage::sharedStorage().removeAllCookies();
  // The only stored cookie is Secure and matches the host, so the missing header over http comes
  // from the scheme rule.
  HttpCookieStorage::sharedStorage().setCookie(c("stored", true));
  fake->respond("GET", "http://bbs.example.com/q", FakeResponse::text("ok"));
  auto shared = get("http://bbs.example.com/q");
  runToEnd(shared, std::make_shared<RecordingDelegate>());
  EXPECT_EQ(header(*fake->lastRequestTo("http://bbs.example.com/q"), "Cookie"), "<none>");
  // The store outlives this test, so it is left empty for the next one.
  HttpCookieStorage::sharedStorage().removeAllCookies();
}

TEST_F(HttpRequestTest, FollowsRedirectsKeepingTheFinalURLAndCookiesPerHost) {
  FakeResponse login = FakeResponse::redirect(302, "http://www.example.com/home?x=1");
  login.headers.emplace_back("Set-Cookie", "sess=abc; Domain=.example.com; Path=/");
  fake->respond("POST", "http://passport.example.com/login", login);
  fake->respond("GET", "http://www.example.com/home?x=1", FakeResponse::redirect(301, "/final"));
  fake->respond("GET", "http://www.example.com/final", FakeResponse::text("welcome"));
  auto r = get("http://passport.example.com/login");
  // Adding a post value turns the request into a POST, the method for which the login answer is
  // set.
  r->setPostValue("user", "a");
  auto d = std::make_shared<RecordingDelegate>();
  runToEnd(r, d);
  EXPECT_EQ(d->events.back(), "finished");
  // url() moves along with the redirects while originalURL() keeps the address the caller gave.
  EXPECT_EQ(r->url().absoluteString(), "http://www.example.com/final");
  EXPECT_EQ(r->originalURL().absoluteString(), "http://passport.example.com/login");
  EXPECT_EQ(r->responseString(), "welcome");
  auto requests = fake->requests();
  ASSERT_EQ(requests.size(), 3u);
  // A 302 after a POST goes on as a GET, so the body and its Content-Type are dropped with the
  // method.
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_TRUE(requests[1].body.empty());
  EXPECT_EQ(header(requests[1], "Content-Type"), "<none>");
  // The cookie set by passport.example.com already goes with the next hop, because its domain
  // .example.com covers both hosts.
  EXPECT_EQ(header(requests[1], "Cookie"), "sess=abc");
  // Cookies are gathered over the whole chain: the final answer sets none, and this one came with
  // the first redirect.
  ASSERT_EQ(r->responseCookies().size(), 1u);
  EXPECT_EQ(r->responseCookies()[0].value(), "abc");
}

TEST_F(HttpRequestTest, RedirectRulesForMethodsForeignHostsAndLoops) {
  // 307 keeps the method and body.
  fake->respond("POST", "http://a.example.com/p",
                FakeResponse::redirect(307, "http://a.example.com/q"));
  fake->respond("POST", "http://a.example.com/q", FakeResponse::text("q"));
  auto keep = get("http://a.example.com/p");
  keep->setPostBody(dataFromString("raw"));
  runToEnd(keep, std::make_shared<RecordingDelegate>());
  // The answer at /q is set for POST only, so reaching it shows that the method was kept, and the
  // body shows that it was sent again.
  EXPECT_EQ(stringFromData(fake->lastRequestTo("http://a.example.com/q")->body), "raw");

  // Explicit cookies go to the first address; a redirect elsewhere gets only matching ones.
  fake->respond("GET", "http://a.example.com/out",
                FakeResponse::redirect(302, "http://tracker.example.org/"));
  fake->respond("GET", "http://tracker.example.org/", FakeResponse::text("t"));
  auto leak = get("http://a.example.com/out");
  leak->setUseCookiePersistence(false);
  leak->setRequestCookies(
      {*HttpCookie::fromProperties({{"Name", "s"}, {"Value", "1"}, {"Domain", ".example.com"}})});
  runToEnd(leak, std::make_shared<RecordingDelegate>());
  EXPECT_EQ(header(*fake->lastRequestTo("http://a.example.com/out"), "Cookie"), "s=1");
  // The cookie's domain is .example.com, so it must be matched anew against each hop and not
  // copied along with the other headers.
  EXPECT_EQ(header(*fake->lastRequestTo("http://tracker.example.org/"), "Cookie"), "<none>");

  // A loop ends with the redirection error; with redirects off the 302 itself is the answer.
  fake->respond("GET", "http://a.example.com/loop", FakeResponse::redirect(302, "/loop"));
  // The answer redirects to its own address, so nothing but the request's own limit ends this
  // load.
  auto loop = get("http://a.example.com/loop");
  auto d = std::make_shared<RecordingDelegate>();
  runToEnd(loop, d);
  EXPECT_EQ(d->failedCode, kHttpTooMuchRedirectionError);
  auto stay = get("http://a.example.com/loop");
  stay->setShouldRedirect(false);
  runToEnd(stay, std::make_shared<RecordingDelegate>());
  EXPECT_EQ(stay->responseStatusCode(), 302);
}

TEST_F(HttpRequestTest, FailuresCarryTheirErrorCodes) {
  // Time moves only by advance(), so a five-second time-out is tested without waiting.
  ScopedManualClock clock;
  struct Case {
    const char* what;
    FakeResponse answer;
    long code;
  } cases[] = {
      {"connection refused",
       FakeResponse::failure(httpError(kHttpConnectionFailureError, "refused")),
       kHttpConnectionFailureError},
      {"slower than the time-out",
       [] {
         FakeResponse r = FakeResponse::text("late");
         // Longer than the five-second time-out set below, so the text never arrives.
         r.delay = 30;
         return r;
       }(),
       kHttpRequestTimedOutError},
      {"no answer at all", FakeResponse::hang(), kHttpRequestTimedOutError},
  };
  for (const Case& c : cases) {
    // The row's index, taken from its position in the array, gives every row its own address. This
    // needs the loop variable to be a reference, as a copy would not lie in the array.
    std::string address = std::string("http://a.example.com/") + std::to_string(&c - cases);
    fake->respond("GET", address, c.answer);
    auto r = get(address);
    r->setTimeOutSeconds(5);
    auto d = std::make_shared<RecordingDelegate>();
    r->setDelegate(d);
    r->startAsynchronous();
    RunLoop::main().runPending();
    // The refused connection has failed by now; the other two rows end only when time passes.
    if (!d->ended()) {
      // The two steps bracket the limit of 5 seconds: at 4.9 nothing may have ended, and at 5.1
      // the request must have failed.
      clock.advance(4.9);
      RunLoop::main().runPending();
      EXPECT_FALSE(d->ended()) << c.what;
      clock.advance(0.2);
      RunLoop::main().runPending();
    }
    ASSERT_TRUE(d->ended()) << c.what;
    EXPECT_EQ(d->events.back(), "failed") << c.what;
    EXPECT_EQ(d->failedCode, c.code) << c.what;
    EXPECT_EQ(r->error()->domain, kHTTPRequestErrorDomain);
  }
  // An address that is not http(s) cannot be requested.
  auto bad = get("showimg:abc");
  auto d = std::make_shared<RecordingDelegate>();
  runToEnd(bad, d);
  EXPECT_EQ(d->failedCode, kHttpUnableToCreateRequestError);
  // One request for each row above; the address that is not http(s) never reached the transport.
  EXPECT_EQ(fake->requestCount(), 3u);
}

TEST_F(HttpRequestTest, CancelReportsLaterAndClearingReportsNothing) {
  fake->respond("GET", "http://a.example.com/slow", FakeResponse::hang());
  auto r = get("http://a.example.com/slow");
  auto d = std::make_shared<RecordingDelegate>();
  r->setDelegate(d);
  bool blockFailed = false;
  // The block holds a reference to a local variable, so the queued failure has to run before the
  // test returns, which the second run of the loop sees to.
  r->setFailedBlock([&](HttpRequest&) { blockFailed = true; });
  r->startAsynchronous();
  // Delivers the queued "started" report, so that only the failure is left to come after the
  // cancel.
  RunLoop::main().runPending();
  EXPECT_TRUE(r->isExecuting());
  // Cancelling changes the request's state and drops the exchange at once, but the failure report
  // is only queued. The caller can therefore finish its own work before its delegate is called.
  r->cancel();
  EXPECT_EQ(d->events, (std::vector<std::string>{"started"}));  // never synchronous
  EXPECT_FALSE(r->isExecuting());
  EXPECT_TRUE(r->isCancelled());
  EXPECT_EQ(fake->pendingCount(), 0u);
  RunLoop::main().runPending();
  EXPECT_EQ(d->events, (std::vector<std::string>{"started", "failed"}));
  EXPECT_EQ(d->failedCode, kHttpRequestCancelledError);
  EXPECT_TRUE(blockFailed);
}

TEST_F(HttpRequestTest, ClearDelegatesAndCancelStopsEveryLaterCallback) {
  // Cleared while running, and cleared after the answer came but before it was delivered.
  fake->respond("GET", "http://a.example.com/hang", FakeResponse::hang());
  fake->respond("GET", "http://a.example.com/done", FakeResponse::text("body"));
  // "hang" never gets an answer, while "done" has one ready when the request is cleared, so the
  // report already on its way has to be dropped as well.
  for (const char* address : {"http://a.example.com/hang", "http://a.example.com/done"}) {
    auto r = get(address);
    auto d = std::make_shared<RecordingDelegate>();
    r->setDelegate(d);
    // One counter for all three blocks, since none of them may run.
    int blocks = 0;
    r->setCompletionBlock([&](HttpRequest&) { ++blocks; });
    r->setFailedBlock([&](HttpRequest&) { ++blocks; });
    r->setDownloadProgressBlock([&](HttpRequest&, uint64_t, uint64_t) { ++blocks; });
    r->startAsynchronous();
    // A caller holding its own lock, which callbacks would also take, clears the request.
    std::mutex callerLock;
    {
      std::lock_guard hold(callerLock);
      r->clearDelegatesAndCancel();
    }
    // The fake transport answers at once and a request's reports are queued on the main loop:
    // once what is queued has run, every report the request had to make was made.
    RunLoop::main().runPending();
    // Even "started" is missing: it was still queued when the delegate was cleared, and the queue
    // drops it too.
    EXPECT_TRUE(d->events.empty()) << address;
    EXPECT_EQ(blocks, 0) << address;
  }
}

TEST_F(HttpRequestTest, ReleasingBlocksThatOwnTheirOwnerDoesNotRunTheOwnerInsideTheCall) {
  fake->respond("GET", "http://a.example.com/hang", FakeResponse::hang());
  // Reports its own destruction through a flag that lives outside it, so the flag can still be
  // read once the owner is gone.
  struct Owner {
    explicit Owner(std::atomic<bool>* d) : destroyed(d) {}
    ~Owner() { *destroyed = true; }
    std::atomic<bool>* destroyed;
  };
  std::atomic<bool> destroyed{false};
  auto r = get("http://a.example.com/hang");
  {
    auto owner = std::make_shared<Owner>(&destroyed);
    // The block's captured copy becomes the last reference when this scope ends, so letting go of
    // the block is what destroys the owner.
    r->setCompletionBlock([owner](HttpRequest&) {});
  }
  r->startAsynchronous();
  r->clearDelegatesAndCancel();
  // The blocks are released later, from the main loop. Released inside the call, they would run
  // the owner's destructor in the middle of the caller's code, perhaps under a lock that the
  // destructor also needs.
  EXPECT_FALSE(destroyed);
  RunLoop::main().runPending();
  EXPECT_TRUE(destroyed);
}

TEST_F(HttpRequestTest, SynchronousStartOnAnotherThreadPostsCallbacksAfterReturning) {
  fake->respond("GET", "http://a.example.com/sync", FakeResponse::text("sync body"));
  auto r = get("http://a.example.com/sync");
  auto d = std::make_shared<RecordingDelegate>();
  r->setDelegate(d);
  std::atomic<bool> returned{false};
  std::string body;
  // The worker writes the plain string body and this thread reads it only after join(), which puts
  // the two in order.
  std::thread worker([&] {
    r->startSynchronous();
    body = r->responseString();
    returned = true;
  });
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(body, "sync body");
  // The request has finished, but its reports wait in the main loop, which has not run yet. Both
  // then arrive in order.
  EXPECT_TRUE(d->events.empty());
  RunLoop::main().runPending();
  EXPECT_EQ(d->events, (std::vector<std::string>{"started", "finished"}));
}

TEST_F(HttpRequestTest, DecodesTextByTheDeclaredCharset) {
  const Data gbk = {0xd6, 0xd0, 0xce, 0xc4};  // "中文" in GBK
  struct Case {
    const char* contentType;
    Data body;
    // The expected text as UTF-8. In the Latin-1 fallback each byte becomes one character, so
    // decoding cannot fail: 0xd6 turns into U+00D6, which is written c3 96. The charset name may
    // be quoted and in either case.
    std::string text;
  } cases[] = {
      {"text/html; charset=GBK", gbk, "中文"},
      {"text/html;charset=\"gb2312\"", gbk, "中文"},
      {"text/html", gbk, "\xc3\x96\xc3\x90\xc3\x8e\xc3\x84"},  // no charset: Latin-1
      {"text/html; charset=utf-8", gbk,
       "\xc3\x96\xc3\x90\xc3\x8e\xc3\x84"},  // invalid UTF-8: Latin-1
      {"text/plain; charset=utf-8", dataFromString("ünïcode"), "ünïcode"},
  };
  for (const Case& c : cases) {
    FakeResponse answer;
    answer.headers = {{"Content-Type", c.contentType}};
    answer.body = c.body;
    fake->respond("GET", "http://a.example.com/t", answer);
    auto r = get("http://a.example.com/t");
    runToEnd(r, std::make_shared<RecordingDelegate>());
    EXPECT_EQ(r->responseString(), c.text) << c.contentType;
  }
}

TEST_F(HttpRequestTest, UrlEncodedFormInTheChosenEncoding) {
  auto r = get("http://a.example.com/post");
  r->setStringEncoding(0x80000632);  // GB 18030
  r->addPostValue("user name", "中&=+");
  r->addPostValue("pw", "a b");
  // Setting replaces the earlier "pw" field where adding would append a second one, so "a b" must
  // not appear in the body.
  r->setPostValue("pw", "x%y");
  EXPECT_EQ(r->requestMethod(), "POST");
  // The text is first turned into the chosen encoding and then escaped byte by byte: 中 is d6 d0
  // and becomes %D6%D0. The characters &, = and + are escaped so that they cannot split the field,
  // and a space becomes %20, not a plus sign.
  EXPECT_EQ(stringFromData(*r->postBody()), "user%20name=%D6%D0%26%3D%2B&pw=x%25y");
  EXPECT_EQ(r->postContentType(), "application/x-www-form-urlencoded; charset=GB18030");
  runToEnd(r, std::make_shared<RecordingDelegate>());
  auto sent = fake->requests()[0];
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(header(sent, "Content-Type"), "application/x-www-form-urlencoded; charset=GB18030");

  // A value the encoding cannot hold fails the request instead of sending damaged text.
  auto bad = get("http://a.example.com/post");
  bad->setStringEncoding(0x80000631);  // GBK
  // An emoji that takes four bytes in UTF-8 and has no place in GBK.
  bad->addPostValue("t", "\xf0\x9f\x98\x80");
  auto d = std::make_shared<RecordingDelegate>();
  runToEnd(bad, d);
  EXPECT_EQ(d->failedCode, kHttpUnableToCreateRequestError);
  // The count still stands at the one good request, so the bad form failed before anything was
  // sent.
  EXPECT_EQ(fake->requestCount(), 1u);
}

TEST_F(HttpRequestTest, MultipartBodyKeepsEachPartInsideItsHeaders) {
  auto r = get("http://a.example.com/upload");
  r->setPostFormat(PostFormat::Multipart);
  r->addPostValue("title", "hi");
  // The file name holds a quote and a line break, which would end the quoted name and start a
  // header line of its own if they were copied as they are.
  r->addData(Data{0x89, 'P', 'N', 'G'}, "a\".png\r\nX-Injected: 1", "image/png", "file");
  std::string type = r->postContentType();
  ASSERT_NE(type.find("multipart/form-data; charset=UTF-8; boundary="), std::string::npos);
  // 9 is the length of "boundary=". The boundary is read back from the content type because it is
  // the request that picks it.
  std::string boundary = type.substr(type.find("boundary=") + 9);
  std::string body = stringFromData(*r->postBody());
  // In the file name the quote becomes %22 and the line break is removed, so "X-Injected: 1" stays
  // inside the name. Each part ends with a line break before the next boundary, and the last
  // boundary carries two more dashes. The escape \x89 ends before P, which is not a hex digit.
  std::string expected =
      "--" + boundary +
      "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nhi\r\n"
      "--" +
      boundary +
      "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a%22.pngX-Injected: 1\"\r\n"
      "Content-Type: image/png\r\n\r\n\x89PNG\r\n"
      "--" +
      boundary + "--\r\n";
  EXPECT_EQ(body, expected);
}

TEST_F(HttpRequestTest, DownloadsToTheDestinationFile) {
  fake->respond("GET", "http://a.example.com/img", FakeResponse::text("pixels", 200, "image/png"));
  auto r = get("http://a.example.com/img");
  std::string path = home.path() + "/img.bin";
  r->setDownloadDestinationPath(path);
  auto d = std::make_shared<RecordingDelegate>();
  runToEnd(r, d);
  EXPECT_EQ(d->events.back(), "finished");
  // The body goes to the file instead of into memory, so the request holds no data of its own.
  EXPECT_TRUE(r->responseData().empty());
  EXPECT_EQ(stringFromData(*FileManager::defaultManager().contentsAtPath(path)), "pixels");
  EXPECT_EQ(d->lastReceived, 6u);

  auto unwritable = get("http://a.example.com/img");
  // The parent folder is missing and is not created for the caller, so the load fails although the
  // server answers.
  unwritable->setDownloadDestinationPath(home.path() + "/no/such/folder/img.bin");
  auto d2 = std::make_shared<RecordingDelegate>();
  runToEnd(unwritable, d2);
  EXPECT_EQ(d2->failedCode, kHttpFileManagementError);
}

// The page requests' policies: a stored copy used without asking (84), or revalidated when
// stale (68, after a user's refresh); both fall back to the stored copy after a failed load.
constexpr CachePolicy kPagePolicy = CachePolicy::AskServerIfModifiedWhenStale |
                                    CachePolicy::OnlyLoadIfNotCached |
                                    CachePolicy::FallbackToCacheIfLoadFails;
// Without the flag to load only what is not cached, a stale copy leads to a question to the
// server.
constexpr CachePolicy kRefreshPolicy =
    CachePolicy::AskServerIfModifiedWhenStale | CachePolicy::FallbackToCacheIfLoadFails;
// Pins the numbers that the comments here use for the two policies: 84 is 64 + 16 + 4 and 68 is 64
// + 4, so the policies differ by 16, the OnlyLoadIfNotCached flag.
static_assert(static_cast<int>(kPagePolicy) == 84 && static_cast<int>(kRefreshPolicy) == 68);

class ResponseCacheTest : public FakeNetTest {
 protected:
  // This override replaces the base set-up, so it has to call it itself. The cache folder then
  // lies under the fixture's home path.
  void SetUp() override {
    FakeNetTest::SetUp();
    cache = std::make_shared<ResponseCache>(home.path() + "/cache");
  }
  // Gives the request this fixture's cache directly, so the tests do not depend on the default
  // cache being enabled.
  std::shared_ptr<HttpRequest> cached(const char* address, CachePolicy policy) {
    auto r = get(address);
    r->setDownloadCache(cache);
    r->setCachePolicy(policy);
    return r;
  }
  std::shared_ptr<ResponseCache> cache;
};

TEST_F(ResponseCacheTest, PoliciesDecideWhenTheStoredCopyIsUsed) {
  const char* address = "http://a.example.com/page";
  FakeResponse first = FakeResponse::text("v1");
  // The answer carries a tag but no lifetime, so the stored copy counts as stale from the start,
  // and the tag is what later requests use to ask about it.
  first.headers.emplace_back("ETag", "\"e1\"");
  fake->respond("GET", address, first);
  auto load = cached(address, kPagePolicy);
  runToEnd(load, std::make_shared<RecordingDelegate>());
  EXPECT_FALSE(load->didUseCachedResponse());
  ASSERT_TRUE(cache->cachedResponseForURL(url(address)));

  // 84 holds "use a stored copy without asking": no request goes out.
  auto again = cached(address, kPagePolicy);
  runToEnd(again, std::make_shared<RecordingDelegate>());
  EXPECT_TRUE(again->didUseCachedResponse());
  EXPECT_EQ(again->responseString(), "v1");
  EXPECT_EQ(fake->requestCount(), 1u);

  // 68 asks the server about a stale copy; 304 means the stored copy is used.
  FakeResponse notModified;
  notModified.status = 304;
  fake->respond("GET", address, notModified);
  auto ask = cached(address, kRefreshPolicy);
  runToEnd(ask, std::make_shared<RecordingDelegate>());
  EXPECT_EQ(header(*fake->lastRequestTo(address), "If-None-Match"), "\"e1\"");
  EXPECT_TRUE(ask->didUseCachedResponse());
  // The 304 has no body, so this text can come only from the stored copy.
  EXPECT_EQ(ask->responseString(), "v1");

  // 68 falls back to the stored copy when the load fails.
  fake->respond("GET", address,
                FakeResponse::failure(httpError(kHttpConnectionFailureError, "down")));
  auto fallback = cached(address, kRefreshPolicy);
  auto d = std::make_shared<RecordingDelegate>();
  runToEnd(fallback, d);
  // The transport failed, yet the delegate sees an ordinary finish; didUseCachedResponse() is how
  // a caller can tell.
  EXPECT_EQ(d->events.back(), "finished");
  EXPECT_TRUE(fallback->didUseCachedResponse());

  // Never reading the cache: the failure stands.
  auto never = cached(address, CachePolicy::DoNotReadFromCache);
  auto d2 = std::make_shared<RecordingDelegate>();
  runToEnd(never, d2);
  EXPECT_EQ(d2->failedCode, kHttpConnectionFailureError);
}

// There is one shared cache: once it is the requests' default cache, emptying it empties
// what requests read.
TEST_F(FakeNetTest, EmptyingTheSharedCacheEmptiesWhatRequestsRead) {
  EXPECT_FALSE(HttpRequest::defaultCache());  // none until enabled
  HttpRequest::setDefaultCacheEnabled(true);
  // Enabling the default uses the shared cache itself and not a second one, so clearing either
  // clears both.
  ASSERT_EQ(HttpRequest::defaultCache(), ResponseCache::sharedCache());

  const char* address = "http://a.example.com/shared";
  // Every call puts a new body on the server, so the text received tells where it came from: "v1"
  // after "v2" was set means the stored copy.
  auto load = [&](const char* body) {
    fake->respond("GET", address, FakeResponse::text(body));
    auto request = get(address);
    request->setCachePolicy(kPagePolicy);  // a stored copy is used without asking
    runToEnd(request, std::make_shared<RecordingDelegate>());
    return request;
  };
  EXPECT_FALSE(load("v1")->didUseCachedResponse());
  auto stored = load("v2");
  EXPECT_TRUE(stored->didUseCachedResponse());
  EXPECT_EQ(stored->responseString(), "v1");
  EXPECT_EQ(fake->requestCount(), 1u);

  // Copies are kept apart by storage policy, so emptying the whole cache takes a call for each of
  // the two.
  for (auto policy : {CacheStoragePolicy::SessionDuration, CacheStoragePolicy::Permanently}) {
    ResponseCache::sharedCache()->clearCachedResponsesForStoragePolicy(policy);
  }
  auto fetched = load("v3");
  EXPECT_FALSE(fetched->didUseCachedResponse());
  EXPECT_EQ(fetched->responseString(), "v3");
  EXPECT_EQ(fake->requestCount(), 2u);

  // The default cache is a setting for all requests, so it is switched off again before other
  // tests run.
  HttpRequest::setDefaultCacheEnabled(false);
  EXPECT_FALSE(HttpRequest::defaultCache());
}

TEST_F(ResponseCacheTest, FreshCopiesAndStoragePolicies) {
  Date now = Date::fromTimeIntervalSince1970(1000000);
  CachedResponse r;
  r.storedAt = now;
  // Without headers that give a lifetime a copy is never fresh, not even at the moment it was
  // stored.
  EXPECT_FALSE(ResponseCache::isFresh(r, now));
  // The lifetime counts from storedAt: 60 seconds make the copy fresh at 59 and stale at 61. The
  // time to compare with is passed in, so no clock is involved.
  r.headers = {{"Cache-Control", "public, max-age=60"}};
  EXPECT_TRUE(ResponseCache::isFresh(r, now.byAddingTimeInterval(59)));
  EXPECT_FALSE(ResponseCache::isFresh(r, now.byAddingTimeInterval(61)));
  r.headers = {{"Expires", formatHTTPDate(now.byAddingTimeInterval(10))}};
  EXPECT_TRUE(ResponseCache::isFresh(r, now));

  URL s = url("http://a.example.com/s"), p = url("http://a.example.com/p");
  ASSERT_TRUE(
      cache->storeResponse(s, 200, {}, dataFromString("s"), CacheStoragePolicy::SessionDuration));
  ASSERT_TRUE(
      cache->storeResponse(p, 200, {}, dataFromString("p"), CacheStoragePolicy::Permanently));
  // no-store wins over the caller's policy: even a permanent copy is refused, and the result says
  // so.
  EXPECT_FALSE(cache->storeResponse(url("http://a.example.com/n"), 200,
                                    {{"Cache-Control", "no-store"}}, dataFromString("n"),
                                    CacheStoragePolicy::Permanently));
  auto req = HttpRequest::requestWithURL(p);
  req->setCacheStoragePolicy(CacheStoragePolicy::Permanently);
  // The storage policy picks the folder, and the key of the URL names the file.
  EXPECT_EQ(cache->pathToStoreCachedResponseDataForRequest(*req),
            home.path() + "/cache/PermanentStore/" + ResponseCache::keyForURL(p) + ".cachedata");
  // Clearing one policy leaves the copies of the other in place, so p is still there after s is
  // gone.
  cache->clearCachedResponsesForStoragePolicy(CacheStoragePolicy::SessionDuration);
  EXPECT_FALSE(cache->cachedResponseForURL(s));
  EXPECT_EQ(stringFromData(cache->cachedResponseForURL(p)->body), "p");
  cache->removeCachedDataForRequest(*req);
  EXPECT_FALSE(cache->cachedResponseForURL(p));
}

TEST_F(ResponseCacheTest, AnUnreadableRecordCountsAsAbsent) {
  URL u = url("http://a.example.com/c");
  ASSERT_TRUE(
      cache->storeResponse(u, 200, {}, dataFromString("c"), CacheStoragePolicy::SessionDuration));
  // The headers lie beside the body under the same key, with an ending of their own. Damaging this
  // file alone is enough to make the record unreadable.
  std::string headers =
      home.path() + "/cache/SessionStore/" + ResponseCache::keyForURL(u) + ".cachedheaders";
  ASSERT_TRUE(writeFileAtomically(headers, dataFromString("<plist>garbage")));
  // The capture has to exist before the lookup, or the message it looks for would be missed.
  LogCapture log;
  EXPECT_FALSE(cache->cachedResponseForURL(u));
  EXPECT_TRUE(log.contains("unreadable record"));
  // The lookup also removes the damaged headers, so later lookups do not stumble over the same
  // file.
  EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(headers));
}

}  // namespace
}  // namespace qimu
