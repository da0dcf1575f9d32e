// The endpoints every host answers for the HTTP client's tests: /slow, /redirect, /set-cookie,
// /echo and /ajax/ping.
#include "sample-site/builtin_endpoints.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "sample-site/hosts.h"
#include "sample-site/sample_site_fixture.h"
#include "sample_site/site_test_support.h"

namespace qimu::sample {
namespace {

using testing::clientFor;
using testing::get;
using testing::hostHeader;

using SampleSiteBuiltinTest = SampleSiteTest;

// Sends the built-in endpoints encoded queries and bodies over loopback HTTP and checks the
// status, headers and body that come back. One case calls builtinResponse directly and passes its
// own wait function, so a huge delay costs no time. Refused input stands next to accepted input,
// and a refused redirect or cookie must leave no Location or Set-Cookie header behind. A client
// call gives a result that is false when no answer came, so it is asserted before the answer is
// read.
TEST_F(SampleSiteBuiltinTest, SlowAnswersAfterItsDelay) {
  auto client = clientFor(site.port());
  // The arguments are seconds and microseconds. The limit must stay well under the 1500 ms asked
  // for next, or the answer would arrive and the time-out would go untested.
  client.set_read_timeout(0, 100000);  // 100 ms
  auto late = client.Get("/slow?ms=1500", hostHeader(hosts::kBoard));
  EXPECT_FALSE(late) << "a client waiting less than the delay times out";
  if (!late) {
    // A refused connection would make the result false as well; the Read error shows that the
    // client connected and then gave up waiting.
    EXPECT_EQ(late.error(), httplib::Error::Read);
  }

  // The clock starts before the connection is made, so the span covers the whole delay and the
  // lower bound holds on a slow machine too.
  const auto before = std::chrono::steady_clock::now();
  auto res = get(site.port(), hosts::kBoard, "/slow?ms=200");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "slow");
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
}

TEST_F(SampleSiteBuiltinTest, SlowRefusesABadDelay) {
  // "12x" begins with a valid number, so the whole value has to parse; the last case is a
  // parameter that is present but empty.
  for (const char* ms : {"abc", "-5", "12x", ""}) {
    auto res = get(site.port(), hosts::kBoard, std::string("/slow?ms=") + ms);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << ms;
  }
}

TEST(SampleSiteBuiltinUnitTest, SlowWaitsAtMostTheBound) {
  RecordedRequest request;
  // The value is above 4294967296, the range of 32 bits, yet it must be cut to the limit and
  // answered with 200, not refused or wrapped to a short wait.
  request.query = "ms=99999999999";
  std::chrono::milliseconds waited{0};
  auto res = builtinResponse(request, "/slow", [&](std::chrono::milliseconds d) { waited = d; });
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(waited, kSlowLimit);
  // A path that is no built-in gives an empty result. "/slower" begins with "/slow", so matching
  // by prefix would fail here.
  EXPECT_FALSE(builtinResponse(request, "/slower", [](std::chrono::milliseconds) {}));
}

TEST_F(SampleSiteBuiltinTest, RedirectSendsItsTargetAndStatus) {
  struct Case {
    std::string target;
    int status;
    std::string location;
  };
  // Without parameters the target is /echo and the status 302. A status that is a number but no
  // redirect, such as 200, is refused like one that is no number. %0D%0A decodes to a line break,
  // which would end the Location header and begin another.
  const Case cases[] = {
      {"/redirect", 302, "/echo"},
      {"/redirect?to=http%3A%2F%2Fmy.example.com%2Fhome%3Fa%3D1", 302,
       "http://my.example.com/home?a=1"},
      {"/redirect?to=/x&status=301", 301, "/x"},
      {"/redirect?to=/x&status=307", 307, "/x"},
      {"/redirect?to=/x&status=200", 400, ""},
      {"/redirect?to=/x&status=abc", 400, ""},
      {"/redirect?to=/x%0D%0ASet-Cookie:%20evil=1", 400, ""},  // no header injection
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto res = get(site.port(), hosts::kBoard, c.target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    // A missing header reads as an empty string, so the empty location of the 400 rows also checks
    // that no Location was sent.
    EXPECT_EQ(res->get_header_value("Location"), c.location);
    EXPECT_FALSE(res->has_header("Set-Cookie"));
  }
  // Followed, the redirect ends at the echo of the same host.
  auto client = clientFor(site.port());
  client.set_follow_location(true);
  // %3F decodes to a question mark, so the Location is /echo?after=1 and the second request
  // carries after=1 as its own query.
  auto res = client.Get("/redirect?to=/echo%3Fafter%3D1", hostHeader(hosts::kBoard));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(nlohmann::json::parse(res->body)["query"], "after=1");
}

TEST_F(SampleSiteBuiltinTest, SetCookieSendsEachCookieAsGiven) {
  // The escaped semicolons and equals signs keep a whole cookie with its attributes inside one c
  // parameter; the second c becomes a header of its own, in query order.
  auto res = get(site.port(), hosts::kPassport,
                 "/set-cookie?c=sid%3D1%3B%20Path%3D%2F%3B%20Domain%3D.example.com&c=u%3D2");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  ASSERT_EQ(res->get_header_value_count("Set-Cookie"), 2u);
  EXPECT_EQ(res->get_header_value("Set-Cookie", 0), "sid=1; Path=/; Domain=.example.com");
  EXPECT_EQ(res->get_header_value("Set-Cookie", 1), "u=2");

  // No cookie at all, an empty one, and one whose decoded value holds a line break.
  for (const char* bad : {"/set-cookie", "/set-cookie?c=", "/set-cookie?c=a%3D1%0D%0AX:%201"}) {
    res = get(site.port(), hosts::kPassport, bad);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << bad;
    EXPECT_FALSE(res->has_header("Set-Cookie")) << bad;
  }
}

TEST_F(SampleSiteBuiltinTest, EchoAnswersTheRequestAsJson) {
  httplib::Headers headers = {{"Host", "bbs.example.com"},
                              {"Cookie", "a=1"},
                              {"User-Agent", "Mozilla/5.0 (Macintosh) \"quoted\""}};
  // The query holds GBK escapes and the body UTF-8 ones. Both must come back still escaped, since
  // the echo shows what was sent and decodes nothing.
  auto res = clientFor(site.port())
                 .Post("/echo?q=%D6%D0", headers, "k=v&t=%E4%B8%AD",
                       "application/x-www-form-urlencoded; charset=GBK");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=UTF-8");
  const auto echo = nlohmann::json::parse(res->body);
  EXPECT_EQ(echo["method"], "POST");
  EXPECT_EQ(echo["host"], "bbs.example.com");
  EXPECT_EQ(echo["path"], "/echo");
  EXPECT_EQ(echo["query"], "q=%D6%D0");
  EXPECT_EQ(echo["body"], "k=v&t=%E4%B8%AD");
  EXPECT_EQ(echo["headers"]["Cookie"], "a=1");
  EXPECT_EQ(echo["headers"]["User-Agent"], "Mozilla/5.0 (Macintosh) \"quoted\"");
  EXPECT_EQ(echo["headers"]["Content-Type"], "application/x-www-form-urlencoded; charset=GBK");
  // httplib's server adds REMOTE_ADDR to the request's headers itself, so the echo has to leave it
  // out.
  EXPECT_FALSE(echo["headers"].contains("REMOTE_ADDR"));
}

TEST_F(SampleSiteBuiltinTest, EchoStaysValidJsonForBytesThatAreNotUtf8) {
  const std::string gbk = "\xD6\xD0\xCE\xC4";  // raw GBK in the body
  auto res = clientFor(site.port())
                 .Post("/echo", hostHeader(hosts::kBoard), gbk, "text/plain; charset=GBK");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The last argument turns exceptions off: broken JSON gives a discarded value, and the next
  // assertion can print the body.
  const auto echo = nlohmann::json::parse(res->body, nullptr, false);
  ASSERT_FALSE(echo.is_discarded()) << res->body;
  // These three bytes are U+FFFD in UTF-8, the replacement character that stands in for bytes that
  // are not UTF-8.
  EXPECT_NE(echo["body"].get<std::string>().find("\xEF\xBF\xBD"), std::string::npos);
  // The log keeps the exact bytes.
  ASSERT_EQ(site.requests().size(), 1u);
  EXPECT_EQ(site.requests()[0].body, gbk);
}

TEST_F(SampleSiteBuiltinTest, PingWrapsJsonOnlyInASafeCallbackName) {
  struct Case {
    std::string query;
    int status;
    std::string type, body;
  };
  const std::string js = "application/javascript; charset=UTF-8";
  // An absent callback gives plain JSON, but an empty one is refused. Dots may join parts of a
  // name yet leave none empty, as "a..b" and "a." would, and a name cannot start with a digit.
  const Case cases[] = {
      {"", 200, "application/json; charset=UTF-8", R"({"ok":1})"},
      {"?callback=cb", 200, js, R"(cb({"ok":1});)"},
      {"?callback=jQuery1_2.$done", 200, js, R"(jQuery1_2.$done({"ok":1});)"},
      {"?callback=alert(1)%2F%2F", 400, "", ""},
      {"?callback=%3C%2Fscript%3E", 400, "", ""},
      {"?callback=a..b", 400, "", ""},
      {"?callback=a.", 400, "", ""},
      {"?callback=1abc", 400, "", ""},
      {"?callback=", 400, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto res = get(site.port(), hosts::kPassport, "/ajax/ping" + c.query);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    // The refused rows name no type or body, so their status is all there is to compare.
    if (c.status != 200) continue;
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
    EXPECT_EQ(res->body, c.body);
  }
}

}  // namespace
}  // namespace qimu::sample
