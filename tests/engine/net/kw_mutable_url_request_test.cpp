#include "engine/net/kw_mutable_url_request.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/text/icu_regex.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "platform/web/ui_web_view.h"

namespace qimu {
namespace {

class KWMutableURLRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { installReader(); }
  void installReader() {
    KWMutableURLRequest::setWebViewAgentReader([this]() -> std::optional<std::string> {
      ++webViewsMade;
      return webViewAgent;
    });
  }
  // A new run on the same home.
  void newRun() {
    home.restart();
    installReader();
  }

  static std::optional<std::string> registered() {
    return UserDefaults::standard().stringForKey(kRegisteredUserAgentKey);
  }

  ScopedTestHome home;
  int webViewsMade = 0;
  std::optional<std::string> webViewAgent = "WebView/1.0 (Mobile)";
};

TEST_F(KWMutableURLRequestTest, TheDesktopAgentIsMadeOnceWithNumbersInTheirRanges) {
  std::vector<std::string> seen(4);
  std::vector<std::thread> threads;
  for (auto& text : seen) threads.emplace_back([&text] { text = KWMutableURLRequest::PCUserAgent(); });
  for (auto& t : threads) t.join();
  const std::string agent = KWMutableURLRequest::PCUserAgent();
  for (const auto& text : seen) EXPECT_EQ(text, agent);

  const std::optional<IcuRegex> shape = IcuRegex::compile(
      R"(^Mozilla/5\.0 \(Macintosh; Intel Mac OS X 10_9_1\) AppleWebKit/(\d+) \(KHTML, like Gecko\) )"
      R"(Chrome/(\d+)\.(\d+)\.(\d+)\.(\d+) Safari/(\d+)$)");
  ASSERT_TRUE(shape);
  std::optional<IcuRegex::Match> m = shape->firstMatch(agent);
  ASSERT_TRUE(m) << agent;
  EXPECT_EQ((*m)[1].text, (*m)[6].text);
  auto in = [&](size_t group, int low, int high) {
    int n = std::stoi((*m)[group].text);
    EXPECT_GE(n, low) << group;
    EXPECT_LE(n, high) << group;
  };
  in(1, 400, 999);
  in(2, 10, 34);
  in(3, 0, 9);
  in(4, 0, 8999);
  in(5, 0, 99);

  // The numbers are taken modulo their ranges, in the order drawn.
  EXPECT_EQ(KWMutableURLRequest::makeDesktopAgent(600, 25, 10, 9000, 100),
            "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_9_1) AppleWebKit/400 (KHTML, like Gecko) "
            "Chrome/10.0.0.0 Safari/400");
  EXPECT_EQ(KWMutableURLRequest::makeDesktopAgent(599, 24, 9, 8999, 99),
            "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_9_1) AppleWebKit/999 (KHTML, like Gecko) "
            "Chrome/34.9.8999.99 Safari/999");
}

TEST_F(KWMutableURLRequestTest, TheWebViewAgentComesFromTheDefaultsOrFromOneWebView) {
  // Stored text: no web view is made, and nothing is written.
  UserDefaults::standard().setObject(Value("Stored/2"), kDefaultUserAgentKey);
  EXPECT_EQ(KWMutableURLRequest::defaultUserAgent(), "Stored/2");
  EXPECT_EQ(webViewsMade, 0);

  // A stored value that is not text is replaced by a fresh reading, made once per run.
  newRun();
  UserDefaults::standard().setObject(Value(int32_t{7}), kDefaultUserAgentKey);
  EXPECT_EQ(KWMutableURLRequest::defaultUserAgent(), webViewAgent);
  EXPECT_EQ(KWMutableURLRequest::defaultUserAgent(), webViewAgent);
  EXPECT_EQ(webViewsMade, 1);
  EXPECT_EQ(UserDefaults::standard().stringForKey(kDefaultUserAgentKey), webViewAgent);

  // No web view answers: nothing, asked only once, and nothing is registered on reset.
  newRun();
  UserDefaults::standard().removeObjectForKey(kDefaultUserAgentKey);
  webViewAgent.reset();
  EXPECT_EQ(KWMutableURLRequest::defaultUserAgent(), std::nullopt);
  EXPECT_EQ(KWMutableURLRequest::defaultUserAgent(), std::nullopt);
  EXPECT_EQ(webViewsMade, 2);
  UserDefaults::standard().registerDefaults(Dictionary{{kRegisteredUserAgentKey, "Earlier/1"}});
  KWMutableURLRequest::ResetApplicationUserAgent();
  EXPECT_EQ(registered(), "Earlier/1");
}

TEST_F(KWMutableURLRequestTest, TheForcingSwitchActsOnUserAgentHeadersOnly) {
  const std::string desktop = KWMutableURLRequest::PCUserAgent();
  KWMutableURLRequest before(*URL::parse("http://bbs.example.com/"));
  before.setValue("Mine/1", "User-Agent");
  EXPECT_EQ(before.valueForHTTPHeaderField("user-agent"), "Mine/1");

  KWMutableURLRequest::setupUserAgentOverwrite();
  KWMutableURLRequest::setupUserAgentOverwrite();
  EXPECT_TRUE(KWMutableURLRequest::isUserAgentOverwrite());
  EXPECT_EQ(registered(), desktop);
  KWMutableURLRequest request(*URL::parse("http://bbs.example.com/"));
  for (const char* name : {"User-Agent", "user-agent", "USER-AGENT"}) {
    request.setValue("Mine/2", name);
    EXPECT_EQ(request.valueForHTTPHeaderField("User-Agent"), desktop) << name;
  }
  EXPECT_EQ(request.allHTTPHeaderFields().size(), 1u);  // one entry, whatever the letter case
  request.setValue("http://bbs.example.com/1.html", "Referer");
  EXPECT_EQ(request.valueForHTTPHeaderField("Referer"), "http://bbs.example.com/1.html");

  // Two set-ups, one removal: off, and the web view's own agent registered again.
  KWMutableURLRequest::unSetupUserAgentOverwrite();
  EXPECT_FALSE(KWMutableURLRequest::isUserAgentOverwrite());
  EXPECT_EQ(registered(), webViewAgent);
  request.setValue("Mine/3", "User-Agent");
  EXPECT_EQ(request.valueForHTTPHeaderField("User-Agent"), "Mine/3");
  // Removing again leaves it off.
  KWMutableURLRequest::unSetupUserAgentOverwrite();
  EXPECT_FALSE(KWMutableURLRequest::isUserAgentOverwrite());

  // SetUserAgent with a text registers that text.
  KWMutableURLRequest::SetUserAgent(std::string("Chosen/4"));
  EXPECT_EQ(registered(), "Chosen/4");
}

TEST_F(KWMutableURLRequestTest, HoldsAreCountedAndAStandingSetUpOutlivesThem) {
  const std::string desktop = KWMutableURLRequest::PCUserAgent();
  auto forcedAgent = [] {
    KWMutableURLRequest request(*URL::parse("http://bbs.example.com/"));
    request.setValue("Mine/1", "User-Agent");
    return request.valueForHTTPHeaderField("User-Agent");
  };

  // Two holders whose lifetimes overlap: the first keeps the desktop agent when the second
  // lets go; the last one out turns the forcing off.
  KWMutableURLRequest::holdUserAgentOverwrite();
  KWMutableURLRequest::holdUserAgentOverwrite();
  EXPECT_EQ(KWMutableURLRequest::userAgentOverwriteHolders(), 2);
  KWMutableURLRequest::releaseUserAgentOverwrite();
  EXPECT_TRUE(KWMutableURLRequest::isUserAgentOverwrite());
  EXPECT_EQ(registered(), desktop);
  EXPECT_EQ(forcedAgent(), desktop);
  KWMutableURLRequest::releaseUserAgentOverwrite();
  EXPECT_FALSE(KWMutableURLRequest::isUserAgentOverwrite());
  EXPECT_EQ(registered(), webViewAgent);
  EXPECT_EQ(forcedAgent(), "Mine/1");
  // A release too many changes nothing.
  KWMutableURLRequest::releaseUserAgentOverwrite();
  EXPECT_EQ(KWMutableURLRequest::userAgentOverwriteHolders(), 0);

  // A standing set-up (the login's replay) made while a holder lives stays after it goes.
  KWMutableURLRequest::holdUserAgentOverwrite();
  KWMutableURLRequest::setupUserAgentOverwrite();
  KWMutableURLRequest::releaseUserAgentOverwrite();
  EXPECT_TRUE(KWMutableURLRequest::isUserAgentOverwrite());
  EXPECT_EQ(registered(), desktop);

  // Ending the standing set-up while a holder lives leaves the holder its agent.
  KWMutableURLRequest::holdUserAgentOverwrite();
  KWMutableURLRequest::unSetupUserAgentOverwrite();
  EXPECT_TRUE(KWMutableURLRequest::isUserAgentOverwrite());
  KWMutableURLRequest::releaseUserAgentOverwrite();
  EXPECT_FALSE(KWMutableURLRequest::isUserAgentOverwrite());
  EXPECT_EQ(registered(), webViewAgent);
}

}  // namespace
}  // namespace qimu

namespace qimu {
namespace {

TEST_F(KWMutableURLRequestTest, ThePlatformReaderAsksAWebViewAndTheWebViewsFollowTheRegistration) {
  KWMutableURLRequest::setWebViewAgentReader(KWMutableURLRequest::readWebViewAgent);
  // Nothing registered yet: the web view's own agent, which is remembered.
  EXPECT_EQ(KWMutableURLRequest::defaultUserAgent(), std::string(kWebViewBuiltInUserAgent));
  EXPECT_EQ(UserDefaults::standard().stringForKey(kDefaultUserAgentKey),
            std::string(kWebViewBuiltInUserAgent));
  // With the forcing on, a web view sends (and answers) the desktop agent; off, its own again.
  KWMutableURLRequest::setupUserAgentOverwrite();
  auto web = UIWebView::initWithFrame(CGRectZero);
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("navigator.userAgent"),
            KWMutableURLRequest::PCUserAgent());
  KWMutableURLRequest::unSetupUserAgentOverwrite();
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("navigator.userAgent"),
            kWebViewBuiltInUserAgent);
}

}  // namespace
}  // namespace qimu
