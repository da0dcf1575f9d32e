/*
 * Checks how a request queue starts, limits, cancels and reports its requests, using a fake
 * transport in place of the network. The fixture's callbacks write each start, finish, failure and
 * the queue's end into one log, so a test compares the whole order of events at once. Requests are
 * added while the queue is suspended and begin at go(); later events are heard as the main loop is
 * turned.
 */
#include "platform/net/request_queue.h"

#include <gtest/gtest.h>

#include <thread>

#include "net_test_support.h"
#include "platform/foundation/clock.h"

namespace qimu {
namespace {

// The callbacks capture the fixture and append to its log. A failure line ends in the error code,
// so a cancelled request (4) can be told from a failed connection (1).
class RequestQueueTest : public test::FakeNetTest {
 protected:
  void SetUp() override {
    FakeNetTest::SetUp();
    queue = RequestQueue::queue();
    queue->setRequestDidStartCallback(
        [this](HttpRequest& r) { log.push_back("start " + r.url().path()); });
    queue->setRequestDidFinishCallback(
        [this](HttpRequest& r) { log.push_back("finish " + r.url().path()); });
    queue->setRequestDidFailCallback([this](HttpRequest& r) {
      log.push_back("fail " + r.url().path() + " " + std::to_string(r.error()->code));
    });
    queue->setQueueDidFinishCallback([this] { log.push_back("queue done"); });
  }
  std::shared_ptr<HttpRequest> add(const std::string& path) {
    auto r = get("http://img.example.com" + path);
    queue->addOperation(r);
    return r;
  }
  std::shared_ptr<RequestQueue> queue;
  std::vector<std::string> log;
};

TEST_F(RequestQueueTest, WaitsUntilGoAndKeepsToTheConcurrencyLimit) {
  // Answers that never come keep each started request in its slot until it is cancelled.
  fake->setHandler([](const TransportRequest&) { return FakeResponse::hang(); });
  queue->setMaxConcurrentOperationCount(2);
  auto a = add("/a");
  auto b = add("/b");
  auto c = add("/c");
  EXPECT_TRUE(queue->isSuspended());
  EXPECT_EQ(fake->requestCount(), 0u);
  queue->go();
  // Two of the three have reached the transport, though operationCount still includes the waiting
  // one.
  EXPECT_EQ(fake->requestCount(), 2u);
  EXPECT_EQ(queue->operationCount(), 3u);
  // Cancelling frees a slot, and /c takes it once the loop has turned. The other two stay listed
  // in the order they were added.
  a->cancel();
  RunLoop::main().runPending();
  EXPECT_EQ(fake->requestCount(), 3u);
  EXPECT_EQ(fake->requests()[2].url.path(), "/c");
  EXPECT_EQ(queue->operations(), (std::vector<std::shared_ptr<HttpRequest>>{b, c}));
  queue->cancelAllOperations();
  RunLoop::main().runPending();
  EXPECT_EQ(queue->operationCount(), 0u);
  EXPECT_EQ(log.back(), "queue done");
}

// The clock is the test's: the failure is heard before the other answer is due, however slow
// the machine (on the real clock a busy loop could find both due at once).
TEST_F(RequestQueueTest, OneFailureCancelsTheOthersOnlyWhenAskedTo) {
  ScopedManualClock clock;
  for (bool cancelOnFailure : {true, false}) {
    log.clear();
    fake->respond("GET", "http://img.example.com/bad",
                  FakeResponse::failure(httpError(kHttpConnectionFailureError, "x"), 0.01));
    // The lambda is called on the spot, so respond gets a finished response that carries its
    // delay.
    fake->respond("GET", "http://img.example.com/good", [] {
      FakeResponse r = FakeResponse::text("img");
      r.delay = 0.05;
      return r;
    }());
    queue->setShouldCancelAllRequestsOnFailure(cancelOnFailure);
    add("/bad");
    add("/good");
    queue->go();
    RunLoop::main().runPending();
    // Only /bad, due at 0.01, is answered here. With cancelling on, its failure ends /good before
    // the next step reaches 0.05, when /good would have been answered.
    clock.advance(0.01);
    RunLoop::main().runPending();
    clock.advance(0.04);
    RunLoop::main().runPending();
    queue->waitUntilAllOperationsAreFinished();
    std::vector<std::string> expected = {"start /bad", "start /good", "fail /bad 1",
                                         cancelOnFailure ? "fail /good 4" : "finish /good",
                                         "queue done"};
    EXPECT_EQ(log, expected) << cancelOnFailure;
  }
}

// With a limit of one, /waiting never starts, so it has a fail line without a start line. After
// reset even a request already added leaves no trace in the log, not even the queue's end.
TEST_F(RequestQueueTest, CancellingReportsWaitingAndRunningRequestsAndResetSilencesTheQueue) {
  fake->setHandler([](const TransportRequest&) { return FakeResponse::hang(); });
  queue->setMaxConcurrentOperationCount(1);
  add("/running");
  add("/waiting");
  queue->go();
  RunLoop::main().runPending();
  queue->cancelAllOperations();
  RunLoop::main().runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"start /running", "fail /running 4", "fail /waiting 4",
                                           "queue done"}));

  log.clear();
  add("/later");
  queue->reset();
  RunLoop::main().runPending();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(queue->isSuspended());
  EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(RequestQueueTest, WaitingOnAnotherThreadReturnsWhenTheQueueEmpties) {
  fake->respond("GET", "http://img.example.com/x", FakeResponse::text("x"));
  add("/x");
  queue->go();
  std::atomic<bool> waited{false};
  std::thread waiter([&] {
    queue->waitUntilAllOperationsAreFinished();
    waited = true;
  });
  // This thread has to turn the loop for the request to finish and the queue to empty, so the join
  // comes afterwards; joining first would block that loop. The flag is atomic because the waiter
  // sets it on its own thread.
  EXPECT_TRUE(runUntil([&] { return waited.load(); }));
  waiter.join();
  EXPECT_EQ(log, (std::vector<std::string>{"start /x", "finish /x", "queue done"}));
}

}  // namespace
}  // namespace qimu
