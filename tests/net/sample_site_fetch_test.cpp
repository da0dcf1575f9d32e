// End to end: the HTTP client reaches the sample site through the connect-to map, with the
// site's own host names in its URLs.
#include <gtest/gtest.h>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/json.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/net/http_request.h"
#include "sample-site/hosts.h"
#include "sample-site/sample_site_fixture.h"

namespace qimu {
namespace {

// Each test starts with no cookies and with the connect-to map taken from the running site, so
// URLs can carry the site's host names while connections go to the local server.
class SampleSiteFetchTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    // Drops a transport that another test may have set, so that requests really go over the
    // connection the map directs.
    HttpTransport::setCurrent(nullptr);
    HttpCookieStorage::sharedStorage().removeAllCookies();
    setConnectToEntries(parseConnectToList(site.connectToSpec()));
  }
  void TearDown() override {
    // The map and the cookie storage are shared by the whole process, so they are emptied here for
    // the tests that follow.
    setConnectToEntries({});
    HttpCookieStorage::sharedStorage().removeAllCookies();
    RunLoop::main().runPending();
    SampleSiteTest::TearDown();
  }
  // Sends one request and turns the main loop until it completes or fails. Either outcome returns
  // the request, so the caller has to look at error() itself. configure runs before the start,
  // while settings still count.
  std::shared_ptr<HttpRequest> fetch(std::string_view host, std::string_view pathAndQuery,
                                     const std::function<void(HttpRequest&)>& configure = nullptr) {
    auto r = HttpRequest::requestWithURL(*URL::parse(siteUrl(host, pathAndQuery)));
    if (configure) configure(*r);
    bool ended = false;
    r->setCompletionBlock([&](HttpRequest&) { ended = true; });
    r->setFailedBlock([&](HttpRequest&) { ended = true; });
    r->startAsynchronous();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return ended; }, 10));
    return r;
  }
};

TEST_F(SampleSiteFetchTest, FetchesTheGbkPageAndTheJsonEndpoint) {
  auto page = fetch(sample::hosts::kBoard, "/sample/list.html");
  ASSERT_FALSE(page->error()) << page->error()->localizedDescription();
  EXPECT_EQ(page->responseStatusCode(), 200);
  EXPECT_EQ(page->responseHeader("Content-Type"), "text/html; charset=GBK");
  // The fixture holds the same page in UTF-8. Equality with responseString shows that the body was
  // decoded from GBK by its declared charset.
  auto original = FileManager::defaultManager().contentsAtPath(std::string(QIMU_FIXTURES_DIR) +
                                                               "/sample-site/list.utf8.html");
  ASSERT_TRUE(original);
  EXPECT_EQ(page->responseString(), stringFromData(*original));

  auto ping = fetch(sample::hosts::kPassport, "/ajax/ping");
  EXPECT_EQ(ping->responseStatusCode(), 200);
  auto json = jsonParse(ping->responseData());
  ASSERT_TRUE(json);
  EXPECT_EQ((*json)["ok"].intValue(), 1);

  auto requests = site.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The site sees the host named in the URL, not the local address the map connects to.
  EXPECT_EQ(requests[0].host, "bbs.example.com");
  EXPECT_EQ(requests[1].host, "passport.example.com");
}

TEST_F(SampleSiteFetchTest, CookiesGoBackToMatchingHostsOnly) {
  // Decoded, the two c parameters are "sid=p1; Domain=.example.com; Path=/" and "local=1; Path=/".
  // The first goes to every host under example.com; the second names no domain and so belongs to
  // the passport host alone.
  fetch(sample::hosts::kPassport,
        "/set-cookie?c=sid%3Dp1%3B%20Domain%3D.example.com%3B%20Path%3D%2F&c=local%3D1%3B%20Path%"
        "3D%2F");
  EXPECT_EQ(HttpCookieStorage::sharedStorage().cookies().size(), 2u);
  fetch(sample::hosts::kBoard, "/echo");
  fetch(sample::hosts::kPassport, "/echo");
  // The storage still holds both cookies, but with persistence off and an empty list of its own
  // this request sends none.
  auto explicitOnly = fetch(sample::hosts::kBoard, "/echo", [](HttpRequest& r) {
    r.setUseCookiePersistence(false);
    r.setRequestCookies({});
  });
  auto requests = site.requests();
  ASSERT_EQ(requests.size(), 4u);
  // Index 0 is the request that set the cookies, so the echoes begin at 1.
  EXPECT_EQ(requests[1].header("Cookie"), "sid=p1");
  EXPECT_EQ(requests[2].header("Cookie"), "sid=p1; local=1");
  EXPECT_EQ(requests[3].header("Cookie"), "");
}

// The name must arrive as GBK, two bytes for each of its four characters. The password holds &, =
// and +, which would split the field or turn into a space if they were not escaped.
TEST_F(SampleSiteFetchTest, PostsAGbkFormTheSiteReadsBack) {
  auto post = fetch(sample::hosts::kPassport, "/echo", [](HttpRequest& r) {
    r.setStringEncoding(0x80000631);  // GBK
    r.addPostValue("username", "山间小路");
    r.addPostValue("password", "p&w=d+");
  });
  EXPECT_EQ(post->responseStatusCode(), 200);
  auto requests = site.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].param("username"), "\xc9\xbd\xbc\xe4\xd0\xa1\xc2\xb7");
  EXPECT_EQ(requests[0].param("password"), "p&w=d+");
}

TEST_F(SampleSiteFetchTest, TimesOutOnTheSlowEndpoint) {
  // The answer takes 5000 ms against a limit of 1 second, so the request's own timeout ends it,
  // well before the limit of 10 in fetch.
  auto slow =
      fetch(sample::hosts::kBoard, "/slow?ms=5000", [](HttpRequest& r) { r.setTimeOutSeconds(1); });
  ASSERT_TRUE(slow->error());
  EXPECT_EQ(slow->error()->code, kHttpRequestTimedOutError);
}

}  // namespace
}  // namespace qimu
