// `qimu demo`'s walk through the launched application's own screens against the sample site:
// every step is a tap, and each brings the screen it should.
#include "app/road/screen_road.h"

#include <gtest/gtest.h>

#include <sstream>

#include "application/application_launcher.h"
#include "engine/store/history.h"
#include "platform/foundation/run_loop.h"
#include "sample-site/forum_routes.h"
#include "sample-site/member_endpoints.h"
#include "sample-site/sample_site_fixture.h"
#include "support/test_context.h"

namespace qimu::testing {
namespace {

class ScreenRoadTest : public sample::SampleSiteTest {
 protected:
  void SetUp() override {
    sample::installForumRoutes(site);
    sample::installMemberEndpoints(site);
    SampleSiteTest::SetUp();
    context = std::make_unique<TestContext>(TestContext::sampleSite(site.connectToSpec()));
  }
  void TearDown() override {
    ApplicationLauncher::terminate();
    RunLoop::main().runPending();
    context.reset();
    SampleSiteTest::TearDown();
  }
  std::unique_ptr<TestContext> context;
};

TEST_F(ScreenRoadTest, TapsThroughTheTabsABoardAThreadToItsLastPageAndBack) {
  ASSERT_TRUE(ApplicationLauncher::launch());
  ScreenRoad road;
  std::ostringstream out;
  ASSERT_TRUE(road.run(out)) << out.str();
  const ScreenRoadReport& report = road.report();
  EXPECT_EQ(report.tabs, (std::vector<std::string>{"热帖", "联盟", "书签", "设置", "版块"}));
  EXPECT_FALSE(report.page1.empty());
  EXPECT_FALSE(report.page2.empty()) << out.str();
  for (const auto& title : report.page2) {
    EXPECT_EQ(std::count(report.page1.begin(), report.page1.end(), title), 0) << title;
  }
  // The first thread of the sample's first board has three pages, read in order.
  EXPECT_EQ(report.threadPages, (std::vector<int>{1, 2, 3})) << out.str();
  EXPECT_EQ(report.threadTotalPages, 3);
  EXPECT_TRUE(report.backAtBoardList);
  // The reader the taps opened kept the reading state.
  auto last = History::defaultHistory()->getLastItem();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->title, report.thread);
  EXPECT_EQ(last->mLastPageIndex, 3);
  // Each step said what the screen showed.
  for (const char* line : {"-- Tab 热帖", "-- Area ", "== Board ", "-- Load-more row: ",
                           "-- Page 3 of 3", "-- Back: the board list: "}) {
    EXPECT_NE(out.str().find(line), std::string::npos) << line << "\n" << out.str();
  }
}

// A site that answers nothing: the walk ends at the first screen that cannot come, saying so.
TEST(ScreenRoadFailureTest, AStepWhoseScreenNeverComesEndsTheWalkWithItsReason) {
  TestContext context;  // a fake network with no answers
  ASSERT_TRUE(ApplicationLauncher::launch());
  ScreenRoad road(/*screenTimeout=*/1);
  std::ostringstream out;
  EXPECT_FALSE(road.run(out));
  EXPECT_FALSE(road.report().error.empty());
  EXPECT_NE(out.str().find("error: " + road.report().error), std::string::npos) << out.str();
  ApplicationLauncher::terminate();
}

}  // namespace
}  // namespace qimu::testing
