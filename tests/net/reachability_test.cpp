/*
 * Runs reachability probes against replaceable state sources and checks which probes post a
 * change, when and how often. The fixture installs a scripted source and records the posting
 * objects, while a second source changes silently, so that reading again at a signal or by a timer
 * can be told apart. The source is set by a static call, so a test puts its own in place before it
 * makes its probes. Posts arrive only as the main loop is turned, which is why the checks sit on
 * both sides of runPending. The last tests read the default-route source directly, without probes.
 */
#include "platform/net/reachability.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <mutex>

#include "platform/foundation/app_home.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"

namespace qimu {
namespace {

// Keeps the object of each posted notification in order of arrival, so a test can check who posted
// as well as how many did.
class ReachabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = std::make_shared<ScriptedReachabilitySource>(NetworkStatus::ReachableViaWiFi);
    Reachability::setSource(source);
    // With a null sender the observer hears every probe, not one chosen object. The block captures
    // the fixture, so it has to be removed before the fixture goes.
    token = NotificationCenter::defaultCenter().addObserver(
        kReachabilityChangedNotification, nullptr,
        [this](const Notification& n) { posted.push_back(n.object.objectAs<Reachability>()); });
  }
  void TearDown() override {
    // The observer goes first, so what the loop still delivers below is not recorded; the source
    // is taken out once that work has run.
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
  // Never started, so it must not appear in posted; its status can still be asked for directly, as
  // the check after the change to WWAN shows.
  auto idle = Reachability::reachabilityForLocalWiFi();
  EXPECT_TRUE(internet->startNotifier());
  EXPECT_TRUE(host->startNotifier());
  EXPECT_TRUE(host->startNotifier());  // started already: no second first report
  EXPECT_TRUE(internet->isReachableViaWiFi());
  // The host name's first state comes as a report on the loop, once; the address's does not.
  EXPECT_TRUE(posted.empty());
  RunLoop::main().runPending();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], host);
  posted.clear();

  // No status of its own has been set for the host yet, so this change reaches both started
  // probes; they post in the order they were started.
  source->setStatus(NetworkStatus::ReachableViaWWAN);
  EXPECT_TRUE(posted.empty());  // delivered on the loop, not inside the change
  RunLoop::main().runPending();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0], internet);
  EXPECT_EQ(posted[1], host);
  EXPECT_EQ(idle->currentReachabilityStatus(), NetworkStatus::ReachableViaWWAN);

  posted.clear();
  source->setStatus(NetworkStatus::ReachableViaWWAN);  // no change, no post
  // Touches this host alone. The single post below therefore shows two things: the repeated WWAN
  // status made none, and the internet probe was left out.
  source->setStatusForHost("www.example.com", NetworkStatus::NotReachable);
  RunLoop::main().runPending();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], host);
  EXPECT_FALSE(host->isReachable());
  EXPECT_TRUE(internet->isReachable());

  posted.clear();
  internet->stopNotifier();
  host->stopNotifier();
  // The second argument is what isConnectionRequired reports. Stopped probes post nothing, yet
  // they read the new state when asked.
  source->setStatus(NetworkStatus::NotReachable, true);
  RunLoop::main().runPending();
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(internet->isConnectionRequired());
}

// States that change without telling, like the kernel's routes; with a change signal (a socket
// whose other end the test writes to) or without one.
class SilentReachabilitySource : public ReachabilitySource {
 public:
  explicit SilentReachabilitySource(bool signals) : signals_(signals) {}
  ~SilentReachabilitySource() override {
    if (peer_ >= 0) close(peer_);
  }
  // The lock, shared with change(), lets the state be read on another thread than the one that
  // changes it.
  ReachabilityState stateFor(const ReachabilityTarget&) override {
    std::lock_guard lock(mutex_);
    return state_;
  }
  bool needsPolling() const override { return true; }
  // Hands one end of a socket pair to the caller, who must close it, and keeps the other for
  // signal(). Gives -1 when the source was made without signals or the pair can't be made.
  int openChangeSignal() override {
    int ends[2];
    if (!signals_ || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
      return -1;
    // Opening again replaces the kept end, so the earlier one is closed rather than leaked.
    if (peer_ >= 0) close(peer_);
    peer_ = ends[1];
    return ends[0];
  }
  // Alters the state and tells nobody; a probe learns of it only by reading again.
  void change(NetworkStatus status) {
    std::lock_guard lock(mutex_);
    state_.status = status;
  }
  // False once the watching side has let its end go.
  bool signal() {
    const char byte = 1;
    // MSG_NOSIGNAL turns a write to a closed peer into a failed send. Without it SIGPIPE would end
    // the test process, and the check that the signal was let go could not be made.
    return peer_ >= 0 && send(peer_, &byte, 1, MSG_NOSIGNAL) == 1;
  }

 private:
  const bool signals_;
  std::mutex mutex_;
  ReachabilityState state_{NetworkStatus::ReachableViaWiFi, false};
  int peer_ = -1;
};

TEST_F(ReachabilityTest, ASilentSourceIsReadAgainAtItsSignalAndNothingRunsMeanwhile) {
  auto silent = std::make_shared<SilentReachabilitySource>(true);
  Reachability::setSource(silent);
  auto internet = Reachability::reachabilityForInternetConnection();
  ASSERT_TRUE(internet->startNotifier());
  RunLoop::main().runPending();
  // Nothing is scheduled: no timer wakes the loop while nothing changes.
  EXPECT_EQ(RunLoop::main().pendingCount(), 0u);
  EXPECT_TRUE(posted.empty());

  // The state is changed before the byte is sent, so the reading that the signal sets off finds
  // the new status.
  silent->change(NetworkStatus::NotReachable);
  ASSERT_TRUE(silent->signal());
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !posted.empty(); }, 20));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], internet);
  EXPECT_FALSE(internet->isReachable());

  // The last notifier stopped: the signal is let go.
  internet->stopNotifier();
  EXPECT_FALSE(silent->signal());
  EXPECT_EQ(RunLoop::main().pendingCount(), 0u);
}

TEST_F(ReachabilityTest, ASilentSourceWithoutASignalIsPolled) {
  // Set before the notifier starts, so that the poll timer is measured on this clock and falls due
  // only when the test advances it.
  ScopedManualClock clock;
  auto silent = std::make_shared<SilentReachabilitySource>(false);
  Reachability::setSource(silent);
  auto internet = Reachability::reachabilityForInternetConnection();
  ASSERT_TRUE(internet->startNotifier());
  // The change alone posts nothing: at the unchanged time the poll is not yet due. Three seconds
  // later it is, and the new status is found.
  silent->change(NetworkStatus::ReachableViaWWAN);
  RunLoop::main().runPending();
  EXPECT_TRUE(posted.empty());
  clock.advance(3.0);
  RunLoop::main().runPending();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_TRUE(internet->isReachableViaWWAN());
  internet->stopNotifier();
  EXPECT_EQ(RunLoop::main().pendingCount(), 0u);  // the poll timer went with the notifier
}

TEST(DefaultRouteReachabilityTest, ItsChangeSignalIsTheKernelsRoutingMessages) {
  DefaultRouteReachabilitySource source;
  EXPECT_TRUE(source.needsPolling());
  const int signal = source.openChangeSignal();
  ASSERT_GE(signal, 0);
  int domain = -1;
  socklen_t size = sizeof domain;
  // SO_DOMAIN asks the kernel for the socket's family, so the descriptor itself is checked without
  // waiting for a route to change.
  ASSERT_EQ(getsockopt(signal, SOL_SOCKET, SO_DOMAIN, &domain, &size), 0);
  EXPECT_EQ(domain, AF_NETLINK);
  close(signal);
}

// A row counts when its destination is 00000000 and its flags include the up bit, 0x1. The first
// table has both (0003 is 0x2 + 0x1); the second is up but leads to one network, 0001A8C0; the
// third is a default route whose flags, 0002, lack the up bit. An empty table gives no route.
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
    // The unnamed stream is destroyed at the end of the statement, so the table is flushed and
    // closed before the source reads it. Opening also truncates the table of the case before.
    std::ofstream(path) << c.table;
    DefaultRouteReachabilitySource source(path);
    EXPECT_EQ(source.stateFor({}).status, c.status) << c.table;
  }
  // A table that can't be opened counts as one with no default route.
  DefaultRouteReachabilitySource missing(home.path() + "/none");
  EXPECT_EQ(missing.stateFor({}).status, NetworkStatus::NotReachable);
}

}  // namespace
}  // namespace qimu
