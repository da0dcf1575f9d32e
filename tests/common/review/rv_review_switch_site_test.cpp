// The review switch against the sample site's configuration server, over real HTTP.
#include <gtest/gtest.h>

#include "common/review/rv_review_switch.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_transport.h"
#include "sample-site/sample_site_fixture.h"

namespace qimu {
namespace {

class ReviewSwitchSiteTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    SampleSiteTest::SetUp();
    // The base SetUp runs first because the entries are read from `site`. They steer
    // conf.example.com to the sample site while the request keeps that host name, which the last
    // check relies on.
    setConnectToEntries(parseConnectToList(site.connectToSpec()));
  }
  void TearDown() override {
    RunLoop::main().runPending();
    SampleSiteTest::TearDown();
  }
  ScopedTestHome home;
};

TEST_F(ReviewSwitchSiteTest, TheServersAnswerTurnsTheSwitchOff) {
  int posts = 0;
  auto token = NotificationCenter::defaultCenter().addObserver(
      kAppReviewChangeNotification, nullptr, [&](const Notification&) { ++posts; });
  EXPECT_TRUE(RVReviewSwitch::isInReview());  // asks, and answers YES until the answer comes
  // The answer is delivered through the main run loop, so the test must run it before the second
  // read can be NO.
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return posts > 0; }, 20));
  EXPECT_FALSE(RVReviewSwitch::isInReview());
  // The observer holds a reference to the local `posts`, so it goes before the test returns.
  NotificationCenter::defaultCenter().removeObserver(token);

  bool asked = false;
  for (const auto& r : site.requests()) {
    if (r.host == "conf.example.com" && r.path == "/apps/org.qimu.qimu/conf.plist") asked = true;
  }
  EXPECT_TRUE(asked);
}

}  // namespace
}  // namespace qimu
