// The libcurl transport against an in-process HTTP server on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net_test_support.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_request.h"
#include "support/wait_on_main_loop.h"

namespace qimu {
namespace {

using test::RecordingDelegate;

// A port on loopback where nothing listens.
int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// The bytes gzip-compressed.
std::string gzipped(const std::string& plain) {
  return test::zlibCompressed(plain, 15 + 16);
}

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpTransport::setCurrent(nullptr);
    HttpCookieStorage::sharedStorage().removeAllCookies();
    // Compressed answers whether asked for or not: a page, a bomb (8 MiB of spaces), and an
    // encoding nobody knows. The request's Accept-Encoding is kept.
    server.Get(R"(/packed/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        lastAcceptEncoding = req.get_header_value("Accept-Encoding");
      }
      const std::string kind = req.matches[1];
      static const std::string page = gzipped("<html><body>packed</body></html>");
      static const std::string bomb = gzipped(std::string(8u << 20, ' '));
      // "cut": the first half of the stream, its Content-Length the half's (libcurl's own
      // decoding took that for a whole answer).
      res.set_content(kind == "bomb"  ? bomb
                      : kind == "cut" ? page.substr(0, page.size() / 2)
                                      : page,
                      "text/html");
      res.set_header("Content-Encoding", kind == "odd" ? "x-odd" : "gzip");
    });
    server.Get("/gbk", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string("\xd6\xd0\xce\xc4 GBK"), "text/html; charset=GBK");
    });
    server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      lastBody = req.body;
      lastContentType = req.get_header_value("Content-Type");
      if (req.is_multipart_form_data()) {
        for (const auto& [name, file] : req.files)
          parts.push_back(name + "|" + file.filename + "|" + file.content);
      }
      res.set_content("posted", "text/plain");
    });
    server.Get("/login", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "sid=s1; Path=/");
      res.set_redirect("/home");
    });
    server.Get("/home", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("home " + req.get_header_value("Cookie"), "text/plain");
    });
    server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      std::string text = "host=" + req.get_header_value("Host") +
                         ";cookie=" + req.get_header_value("Cookie") +
                         ";accept-encoding=" + req.get_header_value("Accept-Encoding") +
                         ";ua=" + req.get_header_value("User-Agent");
      res.set_content(text, "text/plain");
    });
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      slowArrived = true;
      for (int i = 0; i < 500 && !releaseSlow; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("late", "text/plain");
      slowAnswered = true;
    });
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(200000, 'x'), "application/octet-stream");
    });
    // One byte every 100 ms, without end: never slow enough for the idle time-out.
    server.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        if (releaseSlow || !sink.is_writable()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return sink.write("x", 1);
      });
    });
    server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(3 << 20, 'x'), "application/octet-stream");
    });
    // The same without a length announced, so the limit is met while the body arrives.
    server.Get("/huge-chunked", [](const httplib::Request&, httplib::Response& res) {
      auto sent = std::make_shared<size_t>(0);
      res.set_chunked_content_provider("application/octet-stream",
                                       [sent](size_t, httplib::DataSink& sink) {
                                         if (*sent >= (3u << 20)) {
                                           sink.done();
                                           return true;
                                         }
                                         *sent += 65536;
                                         return sink.write(std::string(65536, 'x').data(), 65536);
                                       });
    });
    server.Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("http://127.0.0.1:" + std::to_string(refusedPort) + "/gone");
    });
    // One request per connection, so stopping the server never waits on an idle keep-alive.
    server.set_keep_alive_max_count(1);
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(server.is_running()) << "the server did not start listening";
  }
  void TearDown() override {
    releaseSlow = true;
    server.stop();
    thread.join();
    setConnectToEntries({});
    HttpCookieStorage::sharedStorage().removeAllCookies();
    RunLoop::main().runPending();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
  std::shared_ptr<HttpRequest> get(const std::string& address) {
    return HttpRequest::requestWithURL(*URL::parse(address));
  }
  // Runs the request to its end; the deadline only keeps a fault from hanging the run (a
  // sanitized build on a busy machine moves a few megabytes over loopback in many seconds).
  std::shared_ptr<RecordingDelegate> run(const std::shared_ptr<HttpRequest>& r,
                                         double seconds = 4 * kMainLoopWaitDeadline) {
    auto d = std::make_shared<RecordingDelegate>();
    r->setDelegate(d);
    r->startAsynchronous();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return d->ended(); }, seconds));
    return d;
  }

  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<bool> releaseSlow{false};
  std::atomic<bool> slowArrived{false};
  std::atomic<bool> slowAnswered{false};
  int refusedPort = closedPort();
  std::mutex mutex;
  std::string lastBody, lastContentType, lastAcceptEncoding;
  std::vector<std::string> parts;
};

TEST_F(LoopbackTest, DecodesAGbkPage) {
  auto r = get(base() + "/gbk");
  auto d = run(r);
  EXPECT_EQ(d->events, (std::vector<std::string>{"started", "finished"}));
  EXPECT_EQ(r->responseStatusCode(), 200);
  EXPECT_EQ(r->responseString(), "中文 GBK");
  EXPECT_EQ(r->responseEncoding(), 0x80000631u);
  // The server compressed the page for us, and the body arrived decoded.
  EXPECT_TRUE(r->responseHeader("Content-Encoding").has_value());

  auto plain = get(base() + "/gbk");
  plain->setAllowCompressedResponse(false);
  run(plain);
  EXPECT_FALSE(plain->responseHeader("Content-Encoding").has_value());
  EXPECT_EQ(plain->responseString(), "中文 GBK");
}

TEST_F(LoopbackTest, PostsAFormInGbkAndAMultipartBody) {
  auto form = get(base() + "/form");
  form->setStringEncoding(0x80000631);
  form->addPostValue("subject", "中文 & more");
  run(form);
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(lastBody, "subject=%D6%D0%CE%C4%20%26%20more");
    EXPECT_EQ(lastContentType, "application/x-www-form-urlencoded; charset=GBK");
  }
  EXPECT_EQ(form->responseString(), "posted");

  // A POST without a body sends an empty one.
  auto empty = get(base() + "/form");
  empty->setRequestMethod("POST");
  auto d = run(empty, 5);
  EXPECT_EQ(d->events.back(), "finished");
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(lastBody, "");
  }

  auto upload = get(base() + "/form");
  upload->addPostValue("title", "t");
  upload->addData(dataFromString("PNGDATA"), "a.png", "image/png", "file");
  run(upload);
  std::lock_guard lock(mutex);
  EXPECT_NE(lastContentType.find("multipart/form-data"), std::string::npos);
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(parts, (std::vector<std::string>{"file|a.png|PNGDATA", "title||t"}));
}

TEST_F(LoopbackTest, ConnectToKeepsHostNamesAndCookiesGoBackToMatchingHostsOnly) {
  std::string p = std::to_string(port);
  setConnectToEntries(parseConnectToList("bbs.example.com:80:127.0.0.1:" + p +
                                         ", other.example.org:80:127.0.0.1:" + p));
  auto login = get("http://bbs.example.com/login");
  auto d = run(login);
  EXPECT_EQ(d->events.back(), "finished");
  EXPECT_EQ(login->url().absoluteString(), "http://bbs.example.com/home");
  EXPECT_EQ(login->responseString(), "home sid=s1");

  auto same = get("http://bbs.example.com/echo");
  run(same);
  std::string echoed = same->responseString();
  EXPECT_EQ(echoed.substr(0, echoed.find(";accept-encoding=")),
            "host=bbs.example.com;cookie=sid=s1");
  EXPECT_NE(echoed.find("gzip"), std::string::npos);
  auto other = get("http://other.example.org/echo");
  other->setAllowCompressedResponse(false);
  other->addRequestHeader("User-Agent", "Desk/1");
  run(other);
  EXPECT_EQ(other->responseString(), "host=other.example.org;cookie=;accept-encoding=;ua=Desk/1");
}

TEST_F(LoopbackTest, TimesOutAgainstASlowEndpoint) {
  auto r = get(base() + "/slow");
  r->setTimeOutSeconds(1);
  auto started = std::chrono::steady_clock::now();
  auto d = run(r);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(d->failedCode, kHttpRequestTimedOutError);
  EXPECT_LT(took, 4.0);
}

TEST_F(LoopbackTest, ADeadlineEndsATricklingResponse) {
  auto r = get(base() + "/trickle");
  // Uncompressed, so every byte leaves the server at once.
  r->setAllowCompressedResponse(false);
  // The idle time-out lies well past the deadline, so a server slowed by a busy machine (or a
  // sanitizer) that pauses longer than a second cannot end the request first; the trickle keeps
  // it from ever ending on its own.
  r->setTimeOutSeconds(6);
  r->setDeadlineSeconds(1.5);
  auto started = std::chrono::steady_clock::now();
  auto d = run(r, 8);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(d->failedCode, kHttpRequestTimedOutError);
  // Ended by the deadline: not before it, and long before the idle time-out could.
  EXPECT_GT(took, 1.2);
  EXPECT_LT(took, 5.0);
  // Bytes were arriving: the deadline ended a response in progress, not a silent one.
  EXPECT_GT(d->lastReceived, 0u);
  EXPECT_EQ(get(base() + "/")->deadlineSeconds(), kDefaultRequestDeadlineSeconds);
}

TEST_F(LoopbackTest, OversizedResponsesFailWithAClearError) {
  for (const char* path : {"/huge", "/huge-chunked"}) {
    SCOPED_TRACE(path);
    auto r = get(base() + path);
    r->setMaximumBodyBytes(1 << 20);
    auto d = run(r);
    EXPECT_EQ(d->failedCode, kHttpResponseTooLargeError);
    ASSERT_TRUE(r->error());
    EXPECT_NE(r->error()->localizedDescription().find("larger than the allowed 1048576 bytes"),
              std::string::npos);
    EXPECT_TRUE(r->responseData().empty());

    // Within the limit the same body arrives whole.
    auto fits = get(base() + path);
    fits->setMaximumBodyBytes(4 << 20);
    run(fits);
    EXPECT_EQ(fits->responseData().size(), 3u << 20);
  }
  EXPECT_EQ(get(base() + "/")->maximumBodyBytes(), kDefaultMaximumBodyBytes);
}

TEST_F(LoopbackTest, AFailureAfterARedirectNamesBothAddresses) {
  auto r = get(base() + "/moved");
  auto d = run(r);
  EXPECT_EQ(d->failedCode, kHttpConnectionFailureError);
  ASSERT_TRUE(r->error());
  const std::string message = r->error()->localizedDescription();
  EXPECT_NE(message.find("http://127.0.0.1:" + std::to_string(refusedPort) + "/gone"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find(base() + "/moved"), std::string::npos) << message;
}

TEST_F(LoopbackTest, ConnectionRefusedIsAConnectionFailure) {
  auto r = get("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
  auto d = run(r);
  EXPECT_EQ(d->failedCode, kHttpConnectionFailureError);
  EXPECT_EQ(r->responseStatusCode(), 0);
}

TEST_F(LoopbackTest, SynchronousRequestsAndCancellingARunningTransfer) {
  auto sync = get(base() + "/big");
  bool progressed = false;
  sync->setDownloadProgressBlock(
      [&](HttpRequest&, uint64_t received, uint64_t) { progressed |= received > 0; });
  sync->startSynchronous();
  EXPECT_EQ(sync->responseData().size(), 200000u);
  RunLoop::main().runPending();
  EXPECT_TRUE(progressed);

  auto slow = get(base() + "/slow");
  auto d = std::make_shared<RecordingDelegate>();
  slow->setDelegate(d);
  slow->startAsynchronous();
  ASSERT_TRUE(waitOnMainLoop([&] { return !d->events.empty() && slowArrived; }))
      << "the slow request did not reach the server";
  slow->clearDelegatesAndCancel();
  // The cancel posts the request's end to the main loop: once the loop is past it, any report
  // the request still had to make would have been made.
  ASSERT_TRUE(waitForQueuedMainWork()) << "the main loop did not come to the cancelled end";
  EXPECT_EQ(d->events, (std::vector<std::string>{"started"}));
}

// A context that ends while its request is on its way takes its network with it: the late
// answer reaches neither the ended context (freed) nor the one that is current afterwards.
TEST_F(LoopbackTest, TheAnswerToAnEndedContextsRequestReachesNoOtherContext) {
  auto d = std::make_shared<RecordingDelegate>();
  {
    ScopedTestHome ending;
    auto slow = get(base() + "/slow");
    slow->setDelegate(d);
    slow->startAsynchronous();
    ASSERT_TRUE(waitOnMainLoop([&] { return slowArrived.load(); }))
        << "the slow request did not reach the server";
  }
  releaseSlow = true;
  ASSERT_TRUE(waitOnMainLoop([&] { return slowAnswered.load(); })) << "the server did not answer";
  // Had the answer been taken, its end would be on this loop within moments.
  ASSERT_TRUE(waitOnMainLoopPast(0.5));
  EXPECT_FALSE(d->ended()) << "the ended context's request reported to the next context";
}

// A request that asks for no compression (as the page requests do) still reads a compressed
// answer: decoded within the body limit, and an encoding nobody knows is a clear failure.
TEST_F(LoopbackTest, CompressedAnswersNotAskedForAreDecodedWithinTheLimit) {
  for (bool asks : {true, false}) {
    SCOPED_TRACE(asks ? "asks for compression" : "does not ask");
    auto page = get(base() + "/packed/page");
    page->setAllowCompressedResponse(asks);
    auto d = run(page);
    EXPECT_FALSE(page->error()) << page->error()->localizedDescription();
    EXPECT_EQ(page->responseString(), "<html><body>packed</body></html>");
    {
      std::lock_guard lock(mutex);
      EXPECT_EQ(lastAcceptEncoding.empty(), !asks) << lastAcceptEncoding;
    }
    auto bomb = get(base() + "/packed/bomb");
    bomb->setAllowCompressedResponse(asks);
    bomb->setMaximumBodyBytes(1 << 20);
    EXPECT_EQ(run(bomb)->failedCode, kHttpResponseTooLargeError);
    EXPECT_TRUE(bomb->responseData().empty());
    // Within the body limit, a bound on expansion (a picture's) still refuses it; a small
    // answer under the floor is read.
    auto pictureBomb = get(base() + "/packed/bomb");
    pictureBomb->setAllowCompressedResponse(asks);
    pictureBomb->setMaximumExpansion(kMaximumPictureExpansion);
    EXPECT_EQ(run(pictureBomb)->failedCode, kHttpResponseTooLargeError);
    ASSERT_TRUE(pictureBomb->error());
    EXPECT_NE(pictureBomb->error()->localizedDescription().find("decodes to more than 20 times its size"),
              std::string::npos);
    EXPECT_TRUE(pictureBomb->responseData().empty());
    auto smallPage = get(base() + "/packed/page");
    smallPage->setMaximumExpansion(kMaximumPictureExpansion);
    run(smallPage);
    EXPECT_EQ(smallPage->responseString(), "<html><body>packed</body></html>");

    for (const char* failing : {"odd", "cut"}) {
      SCOPED_TRACE(failing);
      auto answer = get(base() + "/packed/" + failing);
      answer->setAllowCompressedResponse(asks);
      EXPECT_EQ(run(answer)->failedCode, kHttpUnreadableResponseError);
      ASSERT_TRUE(answer->error());
      EXPECT_NE(answer->error()->localizedDescription().find("content encoding cannot be decoded"),
                std::string::npos);
      EXPECT_TRUE(answer->responseData().empty());
    }
  }
}

}  // namespace
}  // namespace qimu
