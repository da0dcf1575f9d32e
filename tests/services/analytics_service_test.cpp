/*
 * Checks how hits travel from a tracker through the shared analytics service to its output. Hits
 * wait in a queue until a dispatch call or the dispatch interval hands them over, here to the
 * outbox or to a recording backend. The service is one shared object, so a test chooses the output
 * first and fetches its tracker afterwards.
 */
#include "platform/services/analytics_service.h"

#include "services/services_test_support.h"

namespace qimu {
namespace {

class AnalyticsTest : public test::ServicesTest {
 protected:
  AnalyticsService& service = AnalyticsService::shared();
};

TEST_F(AnalyticsTest, OffByDefaultAndOutboxOnlyWhenConfigured) {
  {
    test::ScopedEnvironment off("QIMU_ANALYTICS", nullptr);
    service.resetForTesting();
    auto tracker = service.trackerWithName("qimu", "UA-1");
    tracker->send(AnalyticsHitBuilder::createAppView());
    service.dispatch();
    EXPECT_TRUE(Outbox::shared().records("analytics").empty());
  }
  test::ScopedEnvironment on("QIMU_ANALYTICS", "outbox");
  // The previous reset ran with the variable unset, so the service is reset again under the new
  // value and the tracker is fetched anew.
  service.resetForTesting();
  auto tracker = service.trackerWithName("qimu", "UA-1");
  tracker->send(AnalyticsHitBuilder::createEvent("启动次数", Value(), Value(), Value()));
  service.dispatch();
  std::vector<Value> lines = outboxLines("analytics");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["tracker"], Value("qimu"));
  EXPECT_EQ(lines[0]["trackingId"], Value("UA-1"));
  EXPECT_EQ(lines[0]["category"], Value("启动次数"));
  // A null action leaves no key behind, not even one with a null value.
  EXPECT_FALSE(lines[0].dictionary()->contains("action"));
}

TEST_F(AnalyticsTest, HitsWaitForTheDispatchIntervalAndOptOutDropsThem) {
  auto backend = std::make_shared<RecordingAnalyticsBackend>();
  service.setBackend(backend);
  service.setDispatchInterval(120);
  auto tracker = service.trackerWithName("qimu", "UA-1");
  EXPECT_EQ(service.trackerWithName("qimu", "UA-2"), tracker);  // one tracker per name
  EXPECT_EQ(service.defaultTracker(), tracker);
  tracker->set("screenName", "回帖");
  tracker->send(AnalyticsHitBuilder::createEvent("回帖", "UIShow", "View", Value()));
  tracker->send(AnalyticsHitBuilder::createAppView());
  // At 119 of the 120 seconds nothing has left; the next second completes the interval and both
  // hits go out in one delivery.
  clock_.advance(119);
  EXPECT_TRUE(backend->hits().empty());
  clock_.advance(1);
  ASSERT_EQ(backend->hits().size(), 2u);
  EXPECT_EQ(backend->deliveries(), 1u);
  const Dictionary event = backend->hits()[0].fields;
  EXPECT_EQ(event["hitType"], Value("event"));
  EXPECT_EQ(event["action"], Value("UIShow"));
  EXPECT_EQ(event["screenName"], Value("回帖"));
  EXPECT_EQ(backend->hits()[1].fields["hitType"], Value("appview"));

  tracker->send(AnalyticsHitBuilder::createAppView());
  service.setOptOut(true);  // drops the queued hit too
  tracker->send(AnalyticsHitBuilder::createAppView());
  EXPECT_EQ(service.queuedHitCount(), 0u);
  clock_.advance(300);
  EXPECT_EQ(backend->hits().size(), 2u);

  service.setOptOut(false);
  service.trackerWithTrackingId("UA-9")->send(
      AnalyticsHitBuilder::createException("std::runtime_error: x", true));
  service.dispatch();
  ASSERT_EQ(backend->hits().size(), 3u);
  // A tracker obtained by its tracking id carries that id as its name. The backend still holds the
  // two earlier hits, so this one has index 2.
  EXPECT_EQ(backend->hits()[2].trackerName, "UA-9");
  EXPECT_EQ(backend->hits()[2].fields["fatal"], Value(true));
}

}  // namespace
}  // namespace qimu
