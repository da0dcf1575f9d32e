#include "platform/net/reachability.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/app_home.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"

namespace qimu {
namespace {

class ReachabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = std::make_shared<ScriptedReachabilitySource>(NetworkStatus::ReachableViaWiFi);
    Reachability::setSource(source);
    token = NotificationCenter::defaultCenter().addObserver(
        kReachabilityChangedNotification, nullptr,
        [this](const Notification& n) { posted.push_back(n.object.objectAs<Reachability>()); });
  }
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(token);
    RunLoop::main().runPending();
    Reachability::setSource(nullptr);
  }
  std::shared_ptr<ScriptedReachabilitySource> source;
  ObserverToken token;
  std::vector<std::shared_ptr<Reachability>> posted;
};

TEST_F(ReachabilityTest, StartedProbesPostChangesOnTheMainLoop) {
  auto internet = Reachability::reachabilityForInternetConnection();
  auto host = Reachability::reachabilityWithHostName("www.example.com");
  auto idle = Reachability::reachabilityForLocalWiFi();
  EXPECT_TRUE(internet->startNotifier());
  EXPECT_TRUE(host->startNotifier());
  EXPECT_TRUE(internet->isReachableViaWiFi());

  source->setStatus(NetworkStatus::ReachableViaWWAN);
  EXPECT_TRUE(posted.empty());  // delivered on the loop, not inside the change
  RunLoop::main().runPending();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0], internet);
  EXPECT_EQ(posted[1], host);
  EXPECT_EQ(idle->currentReachabilityStatus(), NetworkStatus::ReachableViaWWAN);

  posted.clear();
  source->setStatus(NetworkStatus::ReachableViaWWAN);  // no change, no post
  source->setStatusForHost("www.example.com", NetworkStatus::NotReachable);
  RunLoop::main().runPending();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], host);
  EXPECT_FALSE(host->isReachable());
  EXPECT_TRUE(internet->isReachable());

  posted.clear();
  internet->stopNotifier();
  host->stopNotifier();
  source->setStatus(NetworkStatus::NotReachable, true);
  RunLoop::main().runPending();
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(internet->isConnectionRequired());
}

TEST(DefaultRouteReachabilityTest, ADefaultRouteMeansWiFi) {
  ScopedTestHome home;
  struct Case {
    const char* table;
    NetworkStatus status;
  } cases[] = {
      {"Iface\tDestination\tGateway\tFlags\nwlan0\t00000000\t0101A8C0\t0003\n",
       NetworkStatus::ReachableViaWiFi},
      {"Iface\tDestination\tGateway\tFlags\nwlan0\t0001A8C0\t00000000\t0001\n",
       NetworkStatus::NotReachable},
      {"Iface\tDestination\tGateway\tFlags\nwlan0\t00000000\t0101A8C0\t0002\n",
       NetworkStatus::NotReachable},
      {"", NetworkStatus::NotReachable},
  };
  for (const Case& c : cases) {
    std::string path = home.path() + "/route";
    std::ofstream(path) << c.table;
    DefaultRouteReachabilitySource source(path);
    EXPECT_EQ(source.stateFor({}).status, c.status) << c.table;
  }
  DefaultRouteReachabilitySource missing(home.path() + "/none");
  EXPECT_EQ(missing.stateFor({}).status, NetworkStatus::NotReachable);
}

}  // namespace
}  // namespace qimu
