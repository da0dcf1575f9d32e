/*
 * Runs DownloadImage, a queue of image requests, against a fake transport and checks what its
 * delegate is told. The fixture builds the requests, the transport gives them prepared answers,
 * and the delegate records each outcome as path, body, error and the request's "use" value. Tests
 * therefore wait for the queue, or turn the main run loop, before they read the results. TearDown
 * turns the loop once more, so that pending work does not reach the next test.
 */
#include "engine/net/download_image.h"

#include <gtest/gtest.h>

#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "platform/ui/image_downloader.h"

namespace qimu {
namespace {

// The queue accepts these bytes as a picture for requests of type "image", where it refuses an
// HTML page.
Data png() {
  return {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D',
          'R',  0,   0,   0,   4,    0,    0,    0,    3, 8, 6, 0,  0,   0};
}

class RecordingImageDelegate : public DownloadImageDelegate {
 public:
  struct Result {
    std::string path;
    std::optional<Data> body;
    std::optional<Error> error;
    Value use;
  };
  void WOptionResult(HttpRequest& r, const SharedData& body,
                     const std::optional<Error>& error) override {
    // A body in memory is the request's own bytes, not a copy.
    if (body && !r.responseData().empty()) {
      // A download to a file leaves responseData empty, so only bodies held in memory can be
      // compared by address.
      EXPECT_EQ(body.get(), r.responseBody().get());
    }
    results.push_back({r.originalURL().path(), body ? std::optional<Data>(*body) : std::nullopt,
                       error, r.userInfo()["use"]});
  }
  std::vector<Result> results;
};

class DownloadImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A new transport for each test starts the request count at zero and carries no prepared
    // answer over.
    fake = std::make_shared<FakeTransport>();
    HttpTransport::setCurrent(fake);
  }
  void TearDown() override { RunLoop::main().runPending(); }
  static std::shared_ptr<HttpRequest> request(const std::string& path,
                                              Dictionary info = {{"type", "image"}, {"use", 0}}) {
    auto r = HttpRequest::requestWithURL(*URL::parse("http://img.example.com" + path));
    r->addRequestHeader("Referer", "http://bbs.example.com/");
    r->setUserInfo(std::move(info));
    return r;
  }
  static FakeResponse answer(int status, Data body, double delay = 0) {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    r.delay = delay;
    return r;
  }

  ScopedTestHome home;
  std::shared_ptr<FakeTransport> fake;
  std::shared_ptr<RecordingImageDelegate> delegate = std::make_shared<RecordingImageDelegate>();
};

TEST_F(DownloadImageTest, AFailureDoesNotStopTheOtherRequests) {
  auto queue = DownloadImage::defaultCenter();
  ASSERT_TRUE(queue);
  // A second call gives the same queue, so a delegate set through one pointer serves every user of
  // the shared queue.
  EXPECT_EQ(DownloadImage::defaultCenter(), queue);
  queue->setMDelegate(delegate);
  // The delays fix the order of the results: the failure comes after 0.01 and the picture after
  // 0.03, so results[0] belongs to /a.
  fake->respond("GET", "http://img.example.com/a",
                FakeResponse::failure(httpError(kHttpConnectionFailureError, "down"), 0.01));
  fake->respond("GET", "http://img.example.com/b", answer(200, png(), 0.03));
  queue->addOption(request("/a"));
  queue->addOption(request("/b", {{"type", "image"}, {"use", 1}}));
  EXPECT_EQ(queue->operationCount(), 2u);
  queue->waitUntilAllOperationsAreFinished();
  ASSERT_EQ(delegate->results.size(), 2u);
  EXPECT_EQ(delegate->results[0].path, "/a");
  EXPECT_FALSE(delegate->results[0].body);
  EXPECT_EQ(delegate->results[0].error->code, kHttpConnectionFailureError);
  EXPECT_EQ(delegate->results[1].path, "/b");
  EXPECT_EQ(delegate->results[1].body, png());
  EXPECT_FALSE(delegate->results[1].error);
  EXPECT_EQ(delegate->results[1].use, Value(1));
  EXPECT_EQ(fake->requests()[1].headers, (HeaderList{{"Referer", "http://bbs.example.com/"}}));
}

// A bad status outranks the body: /404 carries a valid picture and still fails. With status 200 an
// empty body fails, and so does an HTML page under type "image", while plain text passes under
// type "file". A failure comes with an error and no body, a success with a body and no error.
TEST_F(DownloadImageTest, ADownloadWithoutAPictureIsAFailureNeverAResult) {
  struct Case {
    const char* path;
    FakeResponse answer;
    Dictionary info;
    std::optional<long> errorCode;
  } cases[] = {
      {"/ok", answer(200, png()), {{"type", "image"}}, std::nullopt},
      {"/404", answer(404, png()), {{"type", "image"}}, kImageDownloadBadStatusError},
      {"/500-file", answer(500, dataFromString("error page")), {}, kImageDownloadBadStatusError},
      {"/empty", answer(200, {}), {{"type", "image"}}, kImageDownloadEmptyBodyError},
      {"/login-page",
       answer(200, dataFromString("<html>login</html>")),
       {{"type", "image"}},
       kImageDownloadNotAnImageError},
      {"/text-file", answer(200, dataFromString("plain")), {{"type", "file"}}, std::nullopt},
  };
  auto queue = DownloadImage::create();
  queue->setMDelegate(delegate);
  for (const Case& c : cases) {
    fake->respond("GET", std::string("http://img.example.com") + c.path, c.answer);
    queue->addOption(request(c.path, c.info));
  }
  queue->waitUntilAllOperationsAreFinished();
  // There must be one result for each request. The test stops here otherwise, because the loop
  // below reads results by index and relies on them arriving in the order the requests were added.
  ASSERT_EQ(delegate->results.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& r = delegate->results[i];
    EXPECT_EQ(r.path, cases[i].path);
    if (cases[i].errorCode) {
      EXPECT_FALSE(r.body) << r.path;
      ASSERT_TRUE(r.error) << r.path;
      EXPECT_EQ(r.error->code, *cases[i].errorCode) << r.path;
    } else {
      EXPECT_TRUE(r.body) << r.path;
      EXPECT_FALSE(r.error) << r.path;
    }
  }
}

TEST_F(DownloadImageTest, AFileDownloadReportsTheFileContents) {
  auto queue = DownloadImage::create();
  queue->setMDelegate(delegate);
  fake->respond("GET", "http://img.example.com/f", answer(200, png()));
  auto r = request("/f");
  r->setDownloadDestinationPath(home.path() + "/f.png");
  queue->addOption(r);
  queue->waitUntilAllOperationsAreFinished();
  ASSERT_EQ(delegate->results.size(), 1u);
  EXPECT_EQ(delegate->results[0].body, png());
  // The bytes went to the destination file and not to memory. The delegate was still given them,
  // and NeedResponseData reads them back from the file.
  EXPECT_TRUE(r->responseData().empty());
  ASSERT_TRUE(DownloadImage::NeedResponseData(*r));
  EXPECT_EQ(*DownloadImage::NeedResponseData(*r), png());
  // A request that has not run has neither bytes nor a file, so it gives nothing.
  EXPECT_FALSE(DownloadImage::NeedResponseData(*request("/never-run")));
}

TEST_F(DownloadImageTest, QueueControls) {
  auto queue = DownloadImage::create();
  EXPECT_NE(queue, DownloadImage::create());
  queue->setMDelegate(delegate);
  queue->cancelAllNetWorkRequest();  // empty: nothing happens
  EXPECT_EQ(queue->operationCount(), 0u);
  // Answers that hang keep a started request running, so the state of the queue can be checked
  // between the calls.
  fake->setHandler([](const TransportRequest&) { return FakeResponse::hang(); });
  // With a single slot, go() starts one request and leaves the other waiting: the transport sees
  // one, while the queue still holds two.
  queue->setMaxQueueCount(1);
  // Unlike addOption, this leaves the queue suspended, and nothing is sent before go().
  queue->addOptionNORun(request("/1"));
  queue->addOptionNORun(request("/2"));
  EXPECT_TRUE(queue->isSuspended());
  EXPECT_EQ(fake->requestCount(), 0u);
  queue->go();
  EXPECT_EQ(fake->requestCount(), 1u);
  queue->suspended();
  EXPECT_TRUE(queue->isSuspended());
  EXPECT_EQ(queue->operations().size(), 2u);
  // Cancelling reports the waiting request as well as the running one, so there are two results
  // although one request was sent. They are read after the main loop has turned.
  queue->cancelAllNetWorkRequest();
  RunLoop::main().runPending();
  ASSERT_EQ(delegate->results.size(), 2u);
  EXPECT_EQ(delegate->results[0].error->code, kHttpRequestCancelledError);
  EXPECT_EQ(queue->operationCount(), 0u);

  // Without a delegate the results are dropped.
  queue->setMDelegate({});
  // Takes the hanging handler away, so that /3 can end and the wait below returns.
  fake->setHandler(nullptr);
  queue->setSuspended(false);
  queue->addOption(request("/3"));
  queue->waitUntilAllOperationsAreFinished();
  EXPECT_EQ(delegate->results.size(), 2u);
}

TEST_F(DownloadImageTest, AfterExistClearTheSharedQueueIsGone) {
  auto shared = DownloadImage::defaultCenter();
  shared->setMDelegate(delegate);
  std::weak_ptr<DownloadImage> weak = shared;
  // The test's own reference has to go first. While it lived, the weak pointer could not expire,
  // whatever ExistClear does.
  shared.reset();
  DownloadImage::ExistClear();
  EXPECT_TRUE(weak.expired());
  // After the clearing this gives null and does not make a new queue, so a caller has to test the
  // pointer, as the next line does.
  EXPECT_FALSE(DownloadImage::defaultCenter());
  if (auto none = DownloadImage::defaultCenter()) none->addOption(request("/x"));
  EXPECT_EQ(fake->requestCount(), 0u);
}

}  // namespace
}  // namespace qimu
