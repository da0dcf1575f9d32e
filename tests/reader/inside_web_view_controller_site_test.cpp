// The in-app browser against the sample site: its first request as the site's request log
// shows it (the referrer only when set, the cookies as one header, the desktop agent), and a
// link followed in the page, which carries none of the first request's own headers; a search
// from the selection menu, whose word reaches the search engine intact.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/kw_mutable_url_request.h"
#include "platform/foundation/run_loop.h"
#include "support/test_context.h"
#include "platform/ui/ui_window.h"
#include "reader/inside_web_view_controller.h"
#include "sample-site/hosts.h"
#include "sample-site/sample_site_fixture.h"

namespace qimu {
namespace {

HttpCookie siteCookie(const std::string& name, const std::string& value) {
  return *HttpCookie::fromProperties(Dictionary{{kHTTPCookieName, Value(name)},
                                                {kHTTPCookieValue, Value(value)},
                                                {kHTTPCookieDomain, Value("bbs.example.com")}});
}

size_t headerCount(const sample::RecordedRequest& request, const char* name) {
  return static_cast<size_t>(std::count_if(request.headers.begin(), request.headers.end(),
                                           [name](const auto& h) {
                                             return strcasecmp(h.first.c_str(), name) == 0;
                                           }));
}

class InsideWebViewControllerSiteTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
  }
  void TearDown() override {
    window.reset();
    browser.reset();
    RunLoop::main().runPending();
    context.reset();
    SampleSiteTest::TearDown();
  }

  // Shows the browser and waits until `count` requests reached the site and the loads ended.
  void showAndWait(size_t count) {
    window = std::make_shared<UIWindow>();
    window->setRootViewController(browser);
    window->makeKeyAndVisible();
    waitFor(count);
  }
  void waitFor(size_t count) {
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
          return site.requests().size() >= count && browser->startCounts() > 0 &&
                 browser->startCounts() == browser->endCounts();
        },
        20));
  }

  std::unique_ptr<TestContext> context;
  std::shared_ptr<InsideWebViewController> browser;
  std::shared_ptr<UIWindow> window;
};

TEST_F(InsideWebViewControllerSiteTest, TheFirstRequestCarriesTheRefererTheCookiesAndTheDesktopAgent) {
  browser = std::make_shared<InsideWebViewController>();
  browser->setUrl(std::string("http://bbs.example.com/echo?first"));
  browser->setUrlRef(std::string("http://bbs.example.com/10010001.html"));
  browser->setMDefaultCookies({siteCookie("a", "1"), siteCookie("b", "2")});
  browser->setMPCUserAgent(true);
  showAndWait(1);

  std::vector<sample::RecordedRequest> log = site.requests();
  ASSERT_EQ(log.size(), 1u);
  const sample::RecordedRequest& first = log[0];
  EXPECT_EQ(first.host, sample::hosts::kBoard);
  EXPECT_EQ(first.query, "first");
  EXPECT_EQ(headerCount(first, "Cookie"), 1u);
  EXPECT_EQ(first.header("Cookie"), "a=1; b=2");
  EXPECT_EQ(first.header("Referer"), "http://bbs.example.com/10010001.html");
  EXPECT_EQ(first.header("User-Agent"), KWMutableURLRequest::PCUserAgent());

  // A link followed in the page: the web view's own request, with the desktop agent the
  // screen holds, and without the first request's cookies.
  browser->webView()->clickLink("/echo?second");
  waitFor(2);
  log = site.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].query, "second");
  EXPECT_EQ(headerCount(log[1], "Cookie"), 0u);
  EXPECT_EQ(log[1].header("User-Agent"), KWMutableURLRequest::PCUserAgent());
}

TEST_F(InsideWebViewControllerSiteTest, WithNothingSetTheRequestHasNoRefererNoCookieAndTheWebViewsAgent) {
  browser = std::make_shared<InsideWebViewController>();
  browser->setUrl(std::string("http://bbs.example.com/echo"));
  browser->setAutoUserAgent(false);
  showAndWait(1);

  std::vector<sample::RecordedRequest> log = site.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(headerCount(log[0], "Referer"), 0u);
  EXPECT_EQ(headerCount(log[0], "Cookie"), 0u);
  EXPECT_EQ(headerCount(log[0], "User-Agent"), 1u);
  EXPECT_NE(log[0].header("User-Agent"), KWMutableURLRequest::PCUserAgent());
}

TEST_F(InsideWebViewControllerSiteTest, ASelectedWordReachesTheSearchEngineIntact) {
  browser = std::make_shared<InsideWebViewController>();
  browser->setUrl(std::string("http://bbs.example.com/echo"));
  showAndWait(1);
  const struct {
    const char* selection;
    std::string word;  // as the engine reads the query item, in bytes
  } cases[] = {
      {"C&A", "C&A"},
      {"1+1=2", "1+1=2"},
      {" 你好\n", "\xC4\xE3\xBA\xC3"},  // GB 18030
  };
  size_t expected = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    browser->webView()->setSelectedText(c.selection);
    browser->customMenuBaiDuTextSearch(nullptr);
    waitFor(++expected);
    const sample::RecordedRequest searched = site.requests().back();
    EXPECT_EQ(searched.host, sample::hosts::kSearchMobile);
    EXPECT_EQ(searched.path, "/ssid=0/from=0000/bd_pade_type/s");
    EXPECT_EQ(searched.param("word"), c.word);
    EXPECT_EQ(searched.header("User-Agent"), KWMutableURLRequest::PCUserAgent());
  }
  // The engine's page names the screen.
  EXPECT_EQ(browser->title(), "网页搜索");
}

}  // namespace
}  // namespace qimu
