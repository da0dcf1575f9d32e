// The engine's main road against the sample site over real HTTP, as `qimu demo` walks it.
#include "app/road/main_road.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/app/settings.h"
#include "engine/app/settings_login_bridge.h"
#include "engine/net/bbs_cookies.h"
#include "engine/net/download_object.h"
#include "engine/net/kw_mutable_url_request.h"
#include "engine/store/history.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_cookie_storage.h"
#include "support/test_context.h"
#include "sample-site/forum_routes.h"
#include "sample-site/sample_site_fixture.h"

namespace qimu {
namespace {

using sample::RecordedRequest;

constexpr char kThread[] = "http://bbs.example.com/10110001.html";

HttpCookie cookie(const std::string& name, const std::string& domain,
                  const std::string& value = "") {
  return *HttpCookie::fromProperties(
      Dictionary{{kHTTPCookieName, name}, {kHTTPCookieValue, value.empty() ? "v-" + name : value},
                 {kHTTPCookieDomain, domain}, {kHTTPCookiePath, "/"}});
}

// A logged-in session as the login manager reports it: the cookies of its jar.
class SessionBridge : public SettingsLoginBridge {
 public:
  explicit SessionBridge(std::shared_ptr<BBSCookies> jar) : jar_(std::move(jar)) {}
  std::optional<std::vector<HttpCookie>> requestUseCustomCookies() const override {
    return jar_->sessionCookies();
  }

 private:
  std::shared_ptr<BBSCookies> jar_;
};

class MainRoadTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
  }
  void TearDown() override {
    RunLoop::main().runPending();
    context.reset();
    SampleSiteTest::TearDown();
  }

  // Walks the road; the printed text goes to `printed`.
  bool walk(MainRoad& road) {
    std::ostringstream out;
    bool ok = road.run(out);
    printed = out.str();
    return ok;
  }

  // The page requests of the walk (the board's list and the thread's pages); the content
  // rewriting's look-ups of video addresses go to other hosts.
  std::vector<RecordedRequest> pageRequests() const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& r : site.requests()) {
      if (r.host == "bbs.example.com") found.push_back(r);
    }
    return found;
  }

  std::vector<RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& r : site.requests()) {
      if (r.path == path) found.push_back(r);
    }
    return found;
  }

  std::unique_ptr<TestContext> context;
  std::string printed;
};

TEST_F(MainRoadTest, WalksTheBoardListAndAThreadToItsLastPage) {
  sample::installForumRoutes(site);
  MainRoad road;
  ASSERT_TRUE(walk(road)) << printed;
  const MainRoadReport& report = road.report();

  EXPECT_EQ(report.areas.size(), 11u);
  EXPECT_EQ(report.board->name, "大杂烩-全部帖子");
  ASSERT_FALSE(report.topicPage1.empty());
  EXPECT_EQ(report.topicPage1.front()->urlString, kThread);
  EXPECT_EQ(report.topicPage1.front()->title, "周末去哪儿爬山？求推荐路线");
  EXPECT_FALSE(report.topicPage2.empty());
  EXPECT_TRUE(report.resumedFrom.empty());

  // Three pages, read in order, each with its posts and the page links of a 3-page thread.
  ASSERT_EQ(report.pages.size(), 3u);
  const char* urls[] = {kThread, "http://bbs.example.com/10110001_2.html",
                        "http://bbs.example.com/10110001_3.html"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const ThreadPageRead& page = report.pages[static_cast<size_t>(i)];
    EXPECT_EQ(page.url, urls[i]);
    ASSERT_TRUE(page.link);
    EXPECT_EQ(page.link->currentPage, i + 1);
    EXPECT_EQ(page.link->totalPage, 3);
    EXPECT_FALSE(page.title.empty());
  }
  ASSERT_TRUE(report.pages[0].owner);
  EXPECT_EQ(report.pages[0].owner->mFloor, "楼主");
  EXPECT_TRUE(report.pages[0].owner->rpUserName.has_value());
  EXPECT_FALSE(report.pages[0].posts.empty());
  for (const auto& post : report.pages[0].posts) EXPECT_TRUE(post->rpUserName.has_value());

  EXPECT_NE(printed.find("== Board tree: 11 areas"), std::string::npos) << printed;
  EXPECT_NE(printed.find("-- Page 3 of 3 (http://bbs.example.com/10110001_3.html)"),
            std::string::npos)
      << printed;

  // The reading state is in the history, and a new process finds it there.
  context->restart();
  BBSItemPtr stored = History::defaultHistory()->getLastItem();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->urlString, kThread);
  EXPECT_EQ(stored->mLastPageIndex, 3);
  EXPECT_EQ(stored->mTotalPages, 3);
  EXPECT_EQ(stored->mLastAccessURL, urls[2]);

  // A second walk is told where the thread was left.
  MainRoad again;
  ASSERT_TRUE(walk(again)) << printed;
  EXPECT_EQ(again.report().resumedFrom, urls[2]);
  // It starts on page 3, goes back to the first and reads on: each snapshot is named by the
  // page it holds, whatever the order of reading.
  std::istringstream lines(printed);
  std::string line, page;
  int snapshots = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("-- Page ", 0) == 0) page = line.substr(8, line.find(' ', 8) - 8);
    const auto at = line.find(", snapshot ");
    if (at == std::string::npos) continue;
    ++snapshots;
    EXPECT_NE(line.find("/thread-page-" + page + ".html", at), std::string::npos) << line;
  }
  EXPECT_EQ(snapshots, 4) << printed;
}

TEST_F(MainRoadTest, TheSiteSeesTheRequestsAsTheEngineBuildsThem) {
  sample::installForumRoutes(site);
  MainRoad road;
  ASSERT_TRUE(walk(road)) << printed;
  const std::string desktop = KWMutableURLRequest::PCUserAgent();

  // The board's list: two form POSTs, pages 1 and 2, of the first board of the first area.
  std::vector<RecordedRequest> lists = requestsTo("/ajax/page/subList");
  ASSERT_EQ(lists.size(), 2u);
  for (size_t i = 0; i < lists.size(); ++i) {
    const RecordedRequest& r = lists[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.host, "bbs.example.com");
    EXPECT_EQ(r.param("pageIndex"), std::to_string(i + 1));
    EXPECT_EQ(r.param("subKind"), "1");
    EXPECT_EQ(r.param("targetDiv"), "latestReplyDiv");
    EXPECT_EQ(r.param("mainPlateId"), "1");
    EXPECT_EQ(r.param("subPlateId"), "0");
    std::optional<std::string> date = r.param("date");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->substr(date->size() - 3), "000");
    EXPECT_EQ(r.header("Origin"), "http://bbs.example.com");
    EXPECT_EQ(r.header("Referer"), "http://bbs.example.com/");
    EXPECT_EQ(r.header("X-Requested-With"), "XMLHttpRequest");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.header("User-Agent"), desktop);
    EXPECT_EQ(r.header("Accept-Encoding"), "sdch");
  }

  // The thread's pages: GETs with the desktop agent, "sdch" and the form content type.
  for (const char* path : {"/10110001.html", "/10110001_2.html", "/10110001_3.html"}) {
    SCOPED_TRACE(path);
    std::vector<RecordedRequest> pages = requestsTo(path);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].method, "GET");
    EXPECT_EQ(pages[0].host, "bbs.example.com");
    EXPECT_EQ(pages[0].header("User-Agent"), desktop);
    EXPECT_EQ(pages[0].header("Accept-Encoding"), "sdch");
    EXPECT_EQ(pages[0].header("Content-Type"), "application/x-www-form-urlencoded");
  }
}

TEST_F(MainRoadTest, TheSessionsCookiesReplaceTheSharedStoreAndStayOnTheSitesHosts) {
  sample::installForumRoutes(site);
  HttpCookieStorage::sharedStorage().setCookie(cookie("shared", "bbs.example.com"));

  // Nobody logged in: the shared cookie store serves every request.
  {
    MainRoad road;
    ASSERT_TRUE(walk(road)) << printed;
    ASSERT_EQ(pageRequests().size(), 5u);
    for (const RecordedRequest& r : pageRequests()) {
      SCOPED_TRACE(r.path);
      EXPECT_EQ(r.cookie("shared"), "v-shared");
    }
  }

  // Logged in: exactly the session's cookies for the site's hosts, never the shared store's
  // and never a cookie of another domain.
  site.clearRequests();
  auto jar = BBSCookies::create();
  jar->addSessionCookies({cookie("sid", ".example.com"), cookie("board", "bbs.example.com"),
                          cookie("passport", "passport.example.com"),
                          cookie("foreign", ".other.org"), cookie("gone", ".example.com")});
  jar->addSessionCookies({cookie("gone", ".example.com", "deleted")});
  Settings::setLoginBridge(std::make_shared<SessionBridge>(jar));
  MainRoad road;
  ASSERT_TRUE(walk(road)) << printed;
  // The two list pages, the page the thread was left on, and its three pages read again.
  ASSERT_EQ(pageRequests().size(), 6u);
  for (const RecordedRequest& r : pageRequests()) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(r.cookie("sid"), "v-sid");
    EXPECT_EQ(r.cookie("board"), "v-board");
    EXPECT_FALSE(r.cookie("passport"));
    EXPECT_FALSE(r.cookie("foreign"));
    EXPECT_FALSE(r.cookie("shared"));
    EXPECT_FALSE(r.cookie("gone"));
  }
}

TEST_F(MainRoadTest, AFailedStepEndsTheWalkWithAClearError) {
  // The thread's second page is a server error; the routes of a test come first.
  site.route("GET", "bbs.example.com", "/10110001_2.html", [](const RecordedRequest&) {
    return sample::Response::text(500, "down");
  });
  sample::installForumRoutes(site);
  MainRoad road;
  EXPECT_FALSE(walk(road));
  EXPECT_EQ(road.report().error,
            "thread page 2: the site answered 500 for http://bbs.example.com/10110001_2.html");
  EXPECT_NE(printed.find("error: thread page 2"), std::string::npos) << printed;
  // What was read before the failure is kept in the history.
  BBSItemPtr stored = History::defaultHistory()->getLastItem();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->mLastPageIndex, 1);

  // Without the list endpoint the walk stops at the board's list.
  sample::SampleSite bare;
  ASSERT_TRUE(bare.start());
  setConnectToEntries(parseConnectToList(bare.connectToSpec()));
  MainRoad listless;
  EXPECT_FALSE(walk(listless));
  EXPECT_EQ(listless.report().error.rfind("topic list page 1: the site answered 404", 0), 0u)
      << listless.report().error;
}

}  // namespace
}  // namespace qimu
