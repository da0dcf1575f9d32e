// The site's life cycle, its request log and the scripted routes, over real loopback HTTP.
#include "sample-site/sample_site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "sample-site/hosts.h"
#include "sample-site/sample_site_fixture.h"
#include "sample_site/site_test_support.h"

namespace qimu::sample {
namespace {

using testing::clientFor;
using testing::get;
using testing::hostHeader;

// Runs the site inside the test process and checks it both through HTTP clients and through its
// own accessors. Requests are served on other threads, but a request is already in the log when
// its answer reaches the client, so tests read the log straight after a call. The life cycle tests
// build their own site; the log and route tests use the one from the fixture, which is already
// running when they add routes. A scripted route is tried before pages and built-in endpoints.
TEST(SampleSiteLifeTest, StartsOnAFreePortAndStopsRefusingConnections) {
  SampleSite site;
  // The port is 0 whenever the site is not running: before the first start, after a stop and after
  // a failed start.
  EXPECT_EQ(site.port(), 0);
  ASSERT_TRUE(site.start());
  // Kept in a local because port() falls back to 0 on stop, while the steps after it still need
  // the old number.
  const int port = site.port();
  ASSERT_GT(port, 0);
  EXPECT_EQ(site.connectToSpec(), "::127.0.0.1:" + std::to_string(port));
  EXPECT_FALSE(site.start()) << "a running site must not start twice";

  auto res = get(port, hosts::kBoard, "/ajax/ping");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);

  site.stop();
  EXPECT_EQ(site.port(), 0);
  EXPECT_FALSE(get(port, hosts::kBoard, "/ajax/ping")) << "still answering after stop";
  site.stop();  // a second stop is harmless

  // Starting again on a given port needs the earlier stop to have released it completely.
  ASSERT_TRUE(site.start(port)) << "the same site starts again on its old port";
  EXPECT_TRUE(get(port, hosts::kBoard, "/ajax/ping"));
}

// A connection kept open after its answer would hold a server thread polling it until the
// keep-alive time-out: the answer closes it.
TEST(SampleSiteLifeTest, EveryAnswerClosesItsConnection) {
  SampleSite site;
  ASSERT_TRUE(site.start());
  auto client = clientFor(site.port());
  // The client asks to keep the connection, so the "close" in the answer is the server's own
  // decision.
  client.set_keep_alive(true);
  // The second round shows that the same client can go on by connecting anew after the close.
  for (int i = 0; i < 2; ++i) {
    auto res = client.Get("/ajax/ping", hostHeader(hosts::kBoard));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Connection"), "close");
  }
}

TEST(SampleSiteLifeTest, APortInUseIsRefused) {
  SampleSite first;
  ASSERT_TRUE(first.start());
  SampleSite second;
  EXPECT_FALSE(second.start(first.port()));
  EXPECT_EQ(second.port(), 0);
  // Numbers outside the port range are refused; 70000 cut to 16 bits would become 4464, a valid
  // but wrong port.
  EXPECT_FALSE(second.start(-1));
  EXPECT_FALSE(second.start(70000));
}

TEST(SampleSiteLifeTest, StopCutsAPendingSlowRequestShort) {
  // Held by pointer so that the test can destroy the site at a chosen moment; a plain local would
  // live until the end of the test.
  auto site = std::make_unique<SampleSite>();
  ASSERT_TRUE(site->start());
  const int port = site->port();
  // The lambda copies the port and does not touch the site, which is destroyed while this request
  // is still waiting.
  auto pending =
      std::async(std::launch::async, [port] { return get(port, hosts::kBoard, "/slow?ms=10000"); });
  // Wait until the request is in the server before stopping.
  for (int i = 0; i < 500 && site->requests().empty(); ++i) {
    // 500 rounds of 5 ms give the request up to 2.5 s to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Without a request inside, the stop below would have nothing to cut short and the test would
  // pass for no reason.
  ASSERT_EQ(site->requests().size(), 1u);
  const auto before = std::chrono::steady_clock::now();
  site.reset();  // the destructor stops the site
  // The request asked for 10 s, so an end within 3 s means that stopping woke the waiting handler
  // and did not sit out the delay.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
  // The result is not checked, because the site went away while the request ran; what matters is
  // that the client thread ends.
  pending.wait();
}

using SampleSiteLogTest = SampleSiteTest;

TEST_F(SampleSiteLogTest, RecordsEachRequestAsSent) {
  auto client = testing::clientFor(site.port());
  // The Host is sent with capitals and a port. The recorded host is lowered and loses the port,
  // while the header stays as the client wrote it.
  httplib::Headers headers = {
      {"Host", "BBS.Example.com:8080"}, {"Cookie", "sid=abc"}, {"X-Probe", "1"}};
  auto res = client.Post("/ajax/reply/full?subjectId=12&x=%E4%B8%AD", headers,
                         "content=%D6%D0%CE%C4&a=1", "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  // The request must be logged even though nothing answers it.
  EXPECT_EQ(res->status, 404) << "no page and no route answers this path";
  ASSERT_TRUE(get(site.port(), hosts::kSearch, "/s?wd=a%20b&tn=x"));

  // The test keeps its own copy of the log, so the reference taken below stays valid whatever the
  // site records later.
  const auto log = site.requests();
  ASSERT_EQ(log.size(), 2u);
  const RecordedRequest& post = log[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.host, "bbs.example.com");
  EXPECT_EQ(post.path, "/ajax/reply/full");
  EXPECT_EQ(post.query, "subjectId=12&x=%E4%B8%AD");
  EXPECT_EQ(post.body, "content=%D6%D0%CE%C4&a=1");
  EXPECT_EQ(post.header("x-probe"), "1");
  EXPECT_EQ(post.header("Host"), "BBS.Example.com:8080");
  EXPECT_EQ(post.cookie("sid"), "abc");
  // param decodes the escapes to raw GBK bytes, while body above keeps them exactly as sent.
  EXPECT_EQ(post.param("content"), "\xD6\xD0\xCE\xC4");
  for (const auto& [name, value] : post.headers) {
    // httplib's server puts such entries among the request's headers itself, so they have to be
    // filtered out before recording.
    EXPECT_NE(name, "REMOTE_ADDR") << "only headers the client sent belong in the log";
    EXPECT_NE(name, "LOCAL_PORT");
  }
  EXPECT_EQ(log[1].method, "GET");
  EXPECT_EQ(log[1].host, "search.example.com");
  EXPECT_EQ(log[1].query, "wd=a%20b&tn=x");

  site.clearRequests();
  EXPECT_TRUE(site.requests().empty());
}

TEST_F(SampleSiteLogTest, MultipartBodiesArriveAsParts) {
  // The first part is a plain field with no file name or type. The picture holds zero bytes, so
  // its length of 10 is given: 8 bytes of PNG signature and 2 zeros.
  httplib::MultipartFormDataItems items = {
      {"subject", "\xD6\xD0", "", ""},
      {"pic", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "a.png", "image/png"}};
  auto res = clientFor(site.port()).Post("/ajax/subject/add", hostHeader(hosts::kBoard), items);
  ASSERT_TRUE(res);
  const auto log = site.requests();
  ASSERT_EQ(log.size(), 1u);
  // The count has to be certain before the parts are read by index.
  ASSERT_EQ(log[0].parts.size(), 2u);
  EXPECT_EQ(log[0].parts[0].name, "subject");
  EXPECT_EQ(log[0].parts[0].content, "\xD6\xD0");
  EXPECT_EQ(log[0].parts[1].filename, "a.png");
  EXPECT_EQ(log[0].parts[1].contentType, "image/png");
  EXPECT_EQ(log[0].parts[1].content, std::string("\x89PNG\r\n\x1a\n\0\0", 10));
}

TEST_F(SampleSiteLogTest, ObserverSeesEveryRequest) {
  // Atomic because the observer runs on the server's side while the count is read on the test's
  // thread.
  std::atomic<int> seen{0};
  site.setRequestObserver([&](const RecordedRequest& r) {
    if (r.path == "/nothing-here") ++seen;
  });
  ASSERT_TRUE(get(site.port(), hosts::kBoard, "/nothing-here"));
  ASSERT_TRUE(get(site.port(), hosts::kMember, "/nothing-here"));
  // Reading the count right after the answers relies on the observer being called before the
  // client gets its answer.
  EXPECT_EQ(seen, 2);
}

using SampleSiteRouteTest = SampleSiteTest;

TEST_F(SampleSiteRouteTest, RoutesMatchMethodHostAndPath) {
  // This route names its host, so the same path on another host or with another method falls
  // through to 404.
  site.route("GET", "passport.example.com", "/ajax/mmInfo", [](const RecordedRequest& r) {
    Response res;
    res.contentType = "application/javascript; charset=UTF-8";
    res.body = r.param("callback").value_or("cb") + "({\"id\":7})";
    return res;
  });
  // The lower-case method must still match POST requests, and the empty host stands for any host.
  site.route("post", "", "/v/join", [](const RecordedRequest& r) {
    return Response::json("{\"joined\":\"" + r.param("unionId").value_or("") + "\"}");
  });
  // The star stands for exactly one path segment: it takes 42 in /space/42/reply but not 4/2,
  // which holds a slash.
  site.route("GET", "", "/space/*/reply",
             [](const RecordedRequest& r) { return Response::text(200, "replies of " + r.path); });

  struct Case {
    std::string method, host, target;
    int status;
    std::string body;
  };
  // The row with the capital host and port 80 shows that the host is normalized before routes are
  // compared. The rows ending in "Not Found" each miss a route by one thing: host, method or
  // number of segments.
  const Case cases[] = {
      {"GET", "passport.example.com", "/ajax/mmInfo?callback=f", 200, "f({\"id\":7})"},
      {"GET", "PASSPORT.example.com:80", "/ajax/mmInfo", 200, "cb({\"id\":7})"},
      {"GET", "bbs.example.com", "/ajax/mmInfo", 404, "Not Found"},        // other host
      {"POST", "passport.example.com", "/ajax/mmInfo", 404, "Not Found"},  // other method
      {"POST", "bbs2.example.com", "/v/join", 200, "{\"joined\":\"9\"}"},  // any host
      {"GET", "bbs.example.com", "/v/join", 404, "Not Found"},
      {"GET", "my.example.com", "/space/42/reply", 200, "replies of /space/42/reply"},
      {"GET", "my.example.com", "/space/4/2/reply", 404, "Not Found"},  // '*' stays in a segment
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.host + c.target);
    auto client = clientFor(site.port());
    // Posts carry unionId=9 in a form body, which is where the 9 in the joined answer comes from.
    auto res = c.method == "GET" ? client.Get(c.target, hostHeader(c.host))
                                 : client.Post(c.target, hostHeader(c.host), "unionId=9",
                                               "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->body, c.body);
  }
}

TEST_F(SampleSiteRouteTest, HostRouteBeatsAnyHostRouteAndBothBeatPagesAndBuiltins) {
  // The route for any host is added first, so a lookup that took the first match would give its
  // body on the board host as well.
  site.route("GET", "", "/sample/list.html",
             [](const RecordedRequest&) { return Response::text(200, "any host"); });
  site.route("GET", "bbs.example.com", "/sample/list.html",
             [](const RecordedRequest&) { return Response::text(200, "board host"); });
  // /echo is also a built-in endpoint; the scripted route has to hide it.
  site.route("GET", "", "/echo",
             [](const RecordedRequest&) { return Response::text(200, "scripted echo"); });
  auto res = get(site.port(), hosts::kBoard, "/sample/list.html");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "board host");
  res = get(site.port(), hosts::kSecondBoard, "/sample/list.html");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "any host");
  res = get(site.port(), hosts::kSearch, "/echo");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "scripted echo");
  // HEAD is answered by the GET route, without a body.
  res = clientFor(site.port()).Head("/sample/list.html", hostHeader(hosts::kBoard));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_TRUE(res->body.empty());
}

TEST_F(SampleSiteRouteTest, ResponseCarriesStatusTypeAndRepeatedHeaders) {
  site.route("POST", "passport.example.com", "/login", [](const RecordedRequest&) {
    Response res;
    res.status = 302;
    // An empty content type means that no Content-Type header is sent at all, as the last check
    // confirms.
    res.contentType = "";
    // The headers form a list and not a map, because Set-Cookie has to appear twice and in this
    // order.
    res.headers = {{"Location", "http://my.example.com/"},
                   {"Set-Cookie", "sid=1; Path=/; Domain=example.com"},
                   {"Set-Cookie", "uid=7; Path=/"}};
    return res;
  });
  auto res = clientFor(site.port())
                 .Post("/login", hostHeader(hosts::kPassport), "u=a&p=b",
                       "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 302);
  EXPECT_EQ(res->get_header_value("Location"), "http://my.example.com/");
  ASSERT_EQ(res->get_header_value_count("Set-Cookie"), 2u);
  EXPECT_EQ(res->get_header_value("Set-Cookie", 0), "sid=1; Path=/; Domain=example.com");
  EXPECT_EQ(res->get_header_value("Set-Cookie", 1), "uid=7; Path=/");
  EXPECT_FALSE(res->has_header("Content-Type"));
}

TEST_F(SampleSiteRouteTest, AThrowingHandlerAnswers500AndTheSiteServesOn) {
  // The return type is spelled out because the body only throws; it would otherwise be deduced as
  // void and not fit a handler.
  site.route("GET", "", "/boom", [](const RecordedRequest&) -> Response {
    throw std::runtime_error("no such account");
  });
  auto res = get(site.port(), hosts::kBoard, "/boom");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  // The exception's text goes into the body, so a failing script can be understood from the
  // client's side.
  EXPECT_NE(res->body.find("no such account"), std::string::npos);
  // A second request shows that the exception ended one answer and not the serving.
  res = get(site.port(), hosts::kBoard, "/ajax/ping");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(SampleSiteRouteTest, HandlersRunOneAtATime) {
  int inside = 0;  // deliberately unguarded: the site must serialize handlers
  int most = 0;
  int calls = 0;
  site.route("GET", "", "/count", [&](const RecordedRequest&) {
    ++inside;
    // most keeps the highest number of handlers seen inside together, so 1 at the end means that
    // none overlapped.
    most = std::max(most, inside);
    // The pause keeps each handler inside long enough for the others to arrive. Without it the
    // calls could pass one after another by chance and hide an overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ++calls;
    --inside;
    return Response::text(200, "ok");
  });
  std::vector<std::future<bool>> clients;
  for (int i = 0; i < 4; ++i) {
    // The async policy gives each client its own thread at once. The default policy may put the
    // call off until get(), and the four requests would then run in turn and prove nothing.
    clients.push_back(std::async(std::launch::async, [this] {
      auto res = get(site.port(), hosts::kBoard, "/count");
      return res && res->status == 200;
    }));
  }
  for (auto& c : clients) EXPECT_TRUE(c.get());
  // The counters are plain integers written by handlers, so the site is stopped before they are
  // read and no handler can still be running.
  site.stop();
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(most, 1);
}

TEST_F(SampleSiteRouteTest, StaticPageLetsAHandlerServeAPageByQuery) {
  // The handler calls back into the site that is running it, so staticPage must not wait for the
  // handler's turn to end, or the request would never finish.
  site.route("GET", "bbs.example.com", "/pick", [this](const RecordedRequest& r) {
    // page=list leads to /sample/list.html on the request's host; with no page parameter the name
    // is empty and the path is /sample/.html.
    return site.staticPage(r.host, "/sample/" + r.param("page").value_or("") + ".html");
  });
  auto res = get(site.port(), hosts::kBoard, "/pick?page=list");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=GBK");
  res = get(site.port(), hosts::kBoard, "/pick?page=missing");
  ASSERT_TRUE(res);
  // A page that is not there comes back from staticPage as a 404, which the handler can return as
  // it is.
  EXPECT_EQ(res->status, 404);
}

}  // namespace
}  // namespace qimu::sample
