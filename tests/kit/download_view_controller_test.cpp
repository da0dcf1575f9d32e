/*
 * Loads pages through a screen and checks the headers sent, the refresh and timeout behaviour, and
 * the repeated fetching of a cache server's error page. A recording subclass supplies the request
 * settings through overridden hooks and logs how each load ends; the load helpers start a request
 * and run the main loop until that log grows. One group of tests scripts its answers in a fake
 * transport, the other connects to a sample site that counts its requests. The restart count
 * belongs to the class and not to a screen, so it outlives a screen and has to be back at 0 once a
 * load has ended.
 */
#include "kit/download_view_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "engine/net/download_object.h"
#include "engine/net/kw_mutable_url_request.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "support/test_context.h"
#include "sample-site/sample_site_fixture.h"

namespace qimu {
namespace {

constexpr char kPage[] = "http://bbs.example.com/kit/page.html";

// The sample site sends this page with status 200, so it has to be recognised by its body and not
// by the status code.
std::string cacheServerPage() {
  return "<html><title>Error 503 Service Unavailable</title><h1>503 Service Unavailable</h1>"
         "<p>Kestry cache server</p><p>Kestry Cache Meditation: 12345</p></html>";
}

// A page screen recording how its loads end.
class PageScreen : public DownloadViewController {
 public:
  // The hooks read plain fields, so a test can change the method, agent or timeout of the same
  // screen between two loads.
  bool isPOSTRequest() override { return post; }
  bool userPCUserAgent() override { return pcAgent; }
  double requestTimeout() override { return timeout; }
  void requestFinished(HttpRequest&) override {
    events.push_back("finished");
    // The placeholder keeps a missing body apart from an empty one.
    bodies.push_back(needResponseString().value_or("(none)"));
  }
  void requestFailed(HttpRequest&) override { events.push_back("failed"); }

  // Failures count as ends too, so waiting on this number also returns when a load times out.
  // Fetches that are restarted add nothing to it.
  size_t ends() const { return events.size(); }
  bool post = false;
  bool pcAgent = true;
  double timeout = 60;
  std::vector<std::string> events;
  std::vector<std::string> bodies;
};

class EngineProbe : public DownloadObject {
 public:
  // Deriving from DownloadObject gives this probe the other base's restart count, which is what
  // the comparison with a screen needs.
  void requestFinished(HttpRequest&) override { bodies.push_back(needResponseString().value_or("")); }
  std::vector<std::string> bodies;
};

TEST(DownloadViewControllerBuildTest, AScreenStartsWithBothFlagsOffAndNoRequest) {
  DownloadViewController fromFile("ThreadViewController");
  EXPECT_FALSE(fromFile.mPCUserAgent());
  EXPECT_FALSE(fromFile.userReflushEvent());
  EXPECT_FALSE(fromFile.mURLRequest());
  EXPECT_FALSE(fromFile.isPOSTRequest());
  // The PC agent is sent although the mPCUserAgent flag is off. When the userPCUserAgent hook
  // answers false, the result is no value at all, not an empty string.
  EXPECT_EQ(fromFile.currentRequestUserAgentString(), KWMutableURLRequest::PCUserAgent());
  PageScreen noAgent;
  noAgent.pcAgent = false;
  EXPECT_EQ(noAgent.currentRequestUserAgentString(), std::nullopt);
}

class DownloadViewControllerFakeTest : public ::testing::Test {
 protected:
  // The context has to be declared before the transport pointer, because members are initialised
  // in declaration order and the pointer is taken from it.
  TestContext context;
  std::shared_ptr<FakeTransport> fake = context.transport();

  void load(const std::shared_ptr<PageScreen>& screen, const std::string& url = kPage) {
    // Counting before the start keeps an earlier load of the same screen from satisfying the wait.
    // A failed ASSERT leaves this helper but not the test that called it.
    const size_t before = screen->ends();
    ASSERT_TRUE(screen->startURLRequest(URL::parse(url)));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return screen->ends() > before; }, 5));
  }
};

TEST_F(DownloadViewControllerFakeTest, APostScreenSendsExactlyTheFormHeaders) {
  fake->respond("POST", kPage, FakeResponse::text("ok"));
  auto screen = std::make_shared<PageScreen>();
  screen->post = true;
  load(screen);
  auto sent = fake->lastRequestTo(kPage);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->method, "POST");
  std::vector<std::string> names;
  for (const auto& [name, value] : sent->headers) names.push_back(name);
  // Sorting makes the comparison independent of header order, and comparing the whole list makes
  // an additional header fail as well as a missing one.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Accept-Encoding", "Content-Type", "Referer",
                                             "User-Agent", "X-Requested-With"}));
  // The Referer names the host bbs2 while the page is on bbs, so it is not taken from the
  // requested address.
  EXPECT_EQ(headerValue(sent->headers, "Referer"), "http://bbs2.example.com");
  EXPECT_EQ(headerValue(sent->headers, "X-Requested-With"), "XMLHttpRequest");
  EXPECT_EQ(headerValue(sent->headers, "Accept-Encoding"), "sdch");
  EXPECT_EQ(headerValue(sent->headers, "User-Agent"), KWMutableURLRequest::PCUserAgent());

  EXPECT_FALSE(screen->startURLRequest(std::nullopt)) << "no URL, no request";
}

// Each base counts its own restarts of the cache server's error page.
TEST_F(DownloadViewControllerFakeTest, ScreensAndEngineObjectsCountRestartsApart) {
  // Two error pages are fetched again without being reported, and the third answer is the one body
  // the screen receives.
  fake->respondInTurn("GET", kPage,
                      {FakeResponse::text(cacheServerPage()), FakeResponse::text(cacheServerPage()),
                       FakeResponse::text("screen page")});
  auto screen = std::make_shared<PageScreen>();
  load(screen);
  EXPECT_EQ(DownloadViewController::classState().restartCount, 0);
  EXPECT_EQ(screen->bodies, (std::vector<std::string>{"screen page"}));

  fake->respondInTurn("GET", kPage,
                      {FakeResponse::text(cacheServerPage()), FakeResponse::text("engine page")});
  auto probe = std::make_shared<EngineProbe>();
  // Both loads start before the loop runs again, so they draw on the same list of answers side by
  // side. Both counts must be 0 after the two have ended.
  screen->startURLRequest(URL::parse(kPage));
  probe->startURLRequest(URL::parse(kPage));
  RunLoop::main().runUntil([&] { return !screen->isDownloading() && !probe->isDownloading(); }, 5);
  EXPECT_EQ(DownloadViewController::classState().restartCount, 0);
  EXPECT_EQ(DownloadObject::classState().restartCount, 0);
}

// The sample site serves the screen as the site would.
class DownloadViewControllerSiteTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    // The site has to be up before the context can connect to it, and TearDown goes the other way,
    // dropping the context first.
    SampleSiteTest::SetUp();
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
    site.route("GET", "bbs.example.com", "/kit/page.html", [this](const sample::RecordedRequest&) {
      ++served;
      // Putting the counter in the body makes each answer unique, so a page delivered from a
      // stored copy would show an old number.
      return sample::Response::text(200, "第" + std::to_string(served.load()) + "页");
    });
    site.route("GET", "bbs.example.com", "/kit/busy.html", [this](const sample::RecordedRequest&) {
      ++busy;
      // The value is tested before it is decremented: starting from 2, the first two requests get
      // the error page and the third the good one.
      return sample::Response::text(200, busyAnswers-- > 0 ? cacheServerPage() : "恢复");
    });
  }
  void TearDown() override {
    context.reset();
    SampleSiteTest::TearDown();
  }
  void load(const std::shared_ptr<PageScreen>& screen, const std::string& url) {
    const size_t before = screen->ends();
    ASSERT_TRUE(screen->startURLRequest(URL::parse(url)));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return screen->ends() > before; }, 10));
  }

  std::unique_ptr<TestContext> context;
  std::atomic<int> served{0};
  std::atomic<int> busy{0};
  std::atomic<int> busyAnswers{0};
};

TEST_F(DownloadViewControllerSiteTest, LoadRefreshFailureAndRetry) {
  auto screen = std::make_shared<PageScreen>();
  load(screen, kPage);
  EXPECT_EQ(screen->bodies.back(), "第1页");
  EXPECT_EQ(static_cast<int>(screen->mURLRequest()->cachePolicy()), 84)
      << "a stored copy would be used";

  // The user's refresh: the stored-copy rule is off for this load only; every page comes from
  // the network anyway (no cache is attached).
  screen->startUserReflushEvent();
  load(screen, kPage);
  EXPECT_EQ(screen->bodies.back(), "第2页");
  // 68 is 84 less 16, so the refresh changes a single bit of the policy.
  EXPECT_EQ(static_cast<int>(screen->mURLRequest()->cachePolicy()), 68);
  EXPECT_FALSE(screen->userReflushEvent()) << "the refresh ends with its load";
  load(screen, kPage);
  EXPECT_EQ(screen->bodies.back(), "第3页") << "not a cached copy";
  EXPECT_EQ(served.load(), 3);

  // A load that times out reaches requestFailed; a retry loads.
  screen->timeout = 0.5;
  // The answer takes 2000 ms against a timeout of 0.5. This path does not raise the page counter,
  // so the retry below gets page 4.
  load(screen, "http://bbs.example.com/slow?ms=2000");
  EXPECT_EQ(screen->events.back(), "failed");
  screen->timeout = 60;
  load(screen, kPage);
  EXPECT_EQ(screen->events.back(), "finished");
  EXPECT_EQ(screen->bodies.back(), "第4页");
}

TEST_F(DownloadViewControllerSiteTest, TheCacheServerPageIsFetchedAgainAtMostThreeTimesInARow) {
  auto screen = std::make_shared<PageScreen>();
  // Two error pages and the good one make three fetches, which uses two of the three restarts
  // allowed.
  busyAnswers = 2;
  load(screen, "http://bbs.example.com/kit/busy.html");
  EXPECT_EQ(busy.load(), 3);
  EXPECT_EQ(screen->bodies.back(), "恢复");

  busy = 0;
  // One hundred error pages outlast the limit, so the load stops after 1 + 3 = 4 fetches. Reaching
  // 4 also shows that the two restarts of the load before were not carried over; with them, only
  // one would have been left.
  busyAnswers = 100;
  load(screen, "http://bbs.example.com/kit/busy.html");
  EXPECT_EQ(busy.load(), 4) << "the first fetch and three more";
  EXPECT_EQ(screen->events.back(), "finished");
  EXPECT_NE(screen->bodies.back().find("Kestry cache server"), std::string::npos)
      << "then the last body is delivered";
  EXPECT_EQ(DownloadViewController::classState().restartCount, 0);
}

}  // namespace
}  // namespace qimu
