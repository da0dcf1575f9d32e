/*
 * Drives the network monitor with a scripted status source and checks its answers, its delegate
 * calls and the lifetime of its probes. The fixture installs the source and the host name before
 * it fetches the monitor, then hands it a recording delegate. Tests change the source's status and
 * either question the monitor directly or run the main loop, which delivers the queued changes to
 * the delegate. Registration comes first wherever answers or changes are expected.
 */
#include "engine/net/kw_net_work_mode.h"

#include <gtest/gtest.h>

#include "platform/foundation/log.h"
#include "platform/foundation/run_loop.h"

namespace qimu {
namespace {

class RecordingNetDelegate : public KWNetWorkChangeDelegate {
 public:
  // Each pair is (wifi, wwan), so {true, false} means Wi-Fi and {false, false} means no
  // connection.
  void netWorkChangedVialidWifi(bool wifi, bool wwan) override { calls.emplace_back(wifi, wwan); }
  std::vector<std::pair<bool, bool>> calls;
};

class KWNetWorkModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = std::make_shared<ScriptedReachabilitySource>(NetworkStatus::ReachableViaWiFi);
    Reachability::setSource(source);
    KWNetWorkMode::setReachabilityHostName("www.example.com");
    mode = KWNetWorkMode::defaultCenter();
    mode->setNwDelegate(delegate);
  }
  // Drains queued notifications while the source, monitor and delegate members still exist.
  void TearDown() override { RunLoop::main().runPending(); }
  std::shared_ptr<ScriptedReachabilitySource> source;
  std::shared_ptr<KWNetWorkMode> mode;
  std::shared_ptr<RecordingNetDelegate> delegate = std::make_shared<RecordingNetDelegate>();
};

TEST_F(KWNetWorkModeTest, AnswersNoBeforeTheFirstRegistrationAndRegistersOnce) {
  ASSERT_FALSE(mode->mReachable());
  EXPECT_FALSE(mode->isNetworkReachable());
  EXPECT_FALSE(mode->isNetworkReachableViaWIFI());
  EXPECT_FALSE(mode->isNetworkReachableApple());
  // Two registrations and two removals must yield just one true and one false, so a repeated call
  // reports no change.
  std::vector<Value> kvo;
  mode->addObserver("isRegisterNotify", this,
                    [&](const Value& v, const Value&) { kvo.push_back(v); });
  mode->registerForNetworkReachabilityNotifications();
  auto internet = mode->mReachable();
  mode->registerForNetworkReachabilityNotifications();
  EXPECT_EQ(mode->mReachable(), internet);
  EXPECT_TRUE(mode->isRegisterNotify());
  EXPECT_EQ(mode->mHostReach()->target().hostName, "www.example.com");
  mode->unsubscribeFromNetworkReachabilityNotifications();
  mode->unsubscribeFromNetworkReachabilityNotifications();
  EXPECT_EQ(kvo, (std::vector<Value>{Value(true), Value(false)}));
  EXPECT_EQ(mode->mReachable(), internet);  // held after unregistering
  EXPECT_FALSE(internet->isNotifying());
  // The observer's lambda holds a reference to the local kvo, so it has to go before this function
  // returns.
  mode->removeObserver(this);
}

TEST_F(KWNetWorkModeTest, AnswersAskTheProbesInOrder) {
  mode->registerForNetworkReachabilityNotifications();
  struct Case {
    NetworkStatus all;
    NetworkStatus host;
    bool reachable, wwan, wifi, apple;
  } cases[] = {
      {NetworkStatus::ReachableViaWiFi, NetworkStatus::ReachableViaWiFi, true, false, true, true},
      {NetworkStatus::ReachableViaWWAN, NetworkStatus::ReachableViaWWAN, true, true, false, true},
      {NetworkStatus::ReachableViaWiFi, NetworkStatus::NotReachable, true, false, true, false},
      {NetworkStatus::NotReachable, NetworkStatus::ReachableViaWWAN, true, true, false, true},
      {NetworkStatus::NotReachable, NetworkStatus::NotReachable, false, false, false, false},
  };
  for (const Case& c : cases) {
    source->setStatus(c.all);
    source->setStatusForHost("www.example.com", c.host);
    EXPECT_EQ(mode->isNetworkReachable(), c.reachable);
    EXPECT_EQ(mode->isNetworkReachableViaWWAN(), c.wwan);
    EXPECT_EQ(mode->isNetworkReachableViaWIFI(), c.wifi);
    EXPECT_EQ(mode->isNetworkReachableApple(), c.apple);
  }
}

TEST_F(KWNetWorkModeTest, EveryProbeChangeReachesTheDelegate) {
  mode->registerForNetworkReachabilityNotifications();
  // The host probe's first state reaches the delegate once (the other probes' do not).
  RunLoop::main().runPending();
  EXPECT_EQ(delegate->calls, (std::vector<std::pair<bool, bool>>{{true, false}}));
  delegate->calls.clear();
  ASSERT_TRUE(mode->setUpLocalReachableIP(std::string("192.168.1.9")));
  source->setStatus(NetworkStatus::ReachableViaWWAN);
  RunLoop::main().runPending();
  // The parentheses select the count constructor: four equal entries, so one status change with
  // the local probe set up gives four calls.
  EXPECT_EQ(delegate->calls, (std::vector<std::pair<bool, bool>>(4, {false, true})));

  delegate->calls.clear();
  source->setStatus(NetworkStatus::NotReachable);
  RunLoop::main().runPending();
  EXPECT_EQ(delegate->calls, (std::vector<std::pair<bool, bool>>(4, {false, false})));

  // A probe the monitor does not own still reaches the delegate with its status; other
  // objects do not.
  delegate->calls.clear();
  // Returning to Wi-Fi and dropping the local probe queue calls of their own, so these are run and
  // cleared before the posts below are counted.
  source->setStatus(NetworkStatus::ReachableViaWiFi);
  mode->unSetUpLocalReachableIP();
  RunLoop::main().runPending();
  delegate->calls.clear();
  auto foreign = Reachability::reachabilityWithHostName("elsewhere.example.org");
  NotificationCenter::defaultCenter().post(kReachabilityChangedNotification,
                                           Value(ObjectPtr(foreign)));
  NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, Value("text"));
  // The loop is not run after the posts, so delivery is immediate. The text payload adds no second
  // entry.
  EXPECT_EQ(delegate->calls, (std::vector<std::pair<bool, bool>>{{true, false}}));

  // Without a delegate, or with one that does not take the call, changes are dropped.
  mode->setNwDelegate({});
  source->setStatus(NetworkStatus::ReachableViaWWAN);
  RunLoop::main().runPending();
  auto silent = std::make_shared<KWNetWorkChangeDelegate>();
  mode->setNwDelegate(silent);
  source->setStatus(NetworkStatus::ReachableViaWiFi);
  RunLoop::main().runPending();
  // The one call left is the foreign probe's, as the list was not cleared since.
  EXPECT_EQ(delegate->calls.size(), 1u);

  // Unregistered, the monitor hears nothing.
  mode->setNwDelegate(delegate);
  // The recording delegate is back in place, so the silence that follows comes from unregistering
  // alone.
  mode->unsubscribeFromNetworkReachabilityNotifications();
  source->setStatus(NetworkStatus::NotReachable);
  RunLoop::main().runPending();
  EXPECT_EQ(delegate->calls.size(), 1u);
}

TEST_F(KWNetWorkModeTest, LocalAddressProbe) {
  LogCapture log;
  EXPECT_TRUE(mode->setUpLocalReachableIP(std::string("10.0.0.1")));
  auto first = mode->mLocalIPReach();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->target().address, 0x0a000001u);
  EXPECT_TRUE(first->isNotifying());
  EXPECT_TRUE(log.contains("Local reachable:10.0.0.1"));
  EXPECT_FALSE(mode->setUpLocalReachableIP(std::nullopt));
  EXPECT_FALSE(mode->setUpLocalReachableIP(std::string("not an address")));
  // A missing or unparsable address returns false and leaves the earlier probe in place.
  EXPECT_EQ(mode->mLocalIPReach(), first);
  source->setStatus(NetworkStatus::NotReachable);
  log.clear();
  EXPECT_TRUE(mode->setUpLocalReachableIP(std::string("10.0.0.2")));
  // A new address stops the probe it replaces. With the network down the set-up still returns true
  // but logs no reachable line.
  EXPECT_FALSE(first->isNotifying());
  EXPECT_FALSE(log.contains("Local reachable"));
  mode->unSetUpLocalReachableIP();
  EXPECT_FALSE(mode->mLocalIPReach());
}

}  // namespace
}  // namespace qimu
