// The picture item's request: one request at a time, the Referer header, the delegate's
// answers on finish and failure, and release.
#include "engine/model/bbs_pic_item.h"

#include <memory>

#include "model_test_support.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"
#include "platform/net/http_request.h"
#include "platform/ui/image_codec.h"

namespace qimu::test {
namespace {

// Each test runs one picture item against a fake transport and a delegate that counts its calls.
// obtainImage() starts the request and sets workingInBackground; runUntilIdle() then turns the
// main run loop until that flag clears, and only then are the delegate's counts and the picture
// looked at.
constexpr char kPhoto[] = "http://img.example.com/p.png";

// Counts instead of flags, so that a callback made twice would fail a test.
class RecordingPicDelegate : public BBSPicItemDelegate {
 public:
  void photoDidFinishLoading(BBSPicItem&) override { ++finished; }
  void photoDidFailToLoad(BBSPicItem&) override { ++failed; }
  int finished = 0;
  int failed = 0;
};

class BBSPicItemTest : public ModelTest {
 protected:
  void SetUp() override {
    fake = std::make_shared<FakeTransport>();
    HttpTransport::setCurrent(fake);
    item = BBSPicItem::create();
    item->photoURL = kPhoto;
    item->delegate = delegate;
  }
  void TearDown() override {
    // Lets work already queued on the main loop finish while the fake is still the current
    // transport. Only then is it taken away.
    item.reset();
    RunLoop::main().runPending();
    HttpTransport::setCurrent(nullptr);
  }
  // Gives up after 5 seconds and returns false, so callers assert the result before they check
  // anything else.
  bool runUntilIdle() {
    return RunLoop::main().runUntil([&] { return !item->workingInBackground; }, 5);
  }
  // A real one-pixel picture, four bytes of RGBA at 0xFF, because the item has to decode the body
  // before it counts as loaded.
  static Data png() {
    Bitmap bitmap;
    bitmap.width = 1;
    bitmap.height = 1;
    bitmap.rgba.assign(4, 0xFF);
    return *encodePNG(bitmap);
  }
  static FakeResponse body(Data data, double delay = 0) {
    FakeResponse r;
    r.body = std::move(data);
    r.delay = delay;
    return r;
  }

  std::shared_ptr<FakeTransport> fake;
  std::shared_ptr<RecordingPicDelegate> delegate = std::make_shared<RecordingPicDelegate>();
  std::shared_ptr<BBSPicItem> item;
};

TEST_F(BBSPicItemTest, LoadsThePictureOnceAndTellsTheDelegate) {
  // The short delay keeps the first request open while obtainImage() is called a second time.
  fake->respond("GET", kPhoto, body(png(), 0.05));
  item->obtainImage();
  EXPECT_TRUE(item->workingInBackground);
  ASSERT_TRUE(item->postRequest());
  EXPECT_EQ(item->postRequest()->timeOutSeconds(), 60);
  item->obtainImage();  // still loading: no second request
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(fake->requestCount(), 1u);
  auto sent = fake->lastRequestTo(kPhoto);
  ASSERT_TRUE(sent);
  EXPECT_EQ(headerValue(sent->headers, "Referer"), kPhoto);
  EXPECT_TRUE(sent->publicAddressesOnly) << "a post's picture";
  EXPECT_TRUE(item->isImageAvailable());
  EXPECT_EQ(delegate->finished, 1);
  EXPECT_EQ(delegate->failed, 0);
  // The item lets go of the request once it has finished.
  EXPECT_FALSE(item->postRequest());

  item->obtainImage();  // a picture is held: nothing to do
  EXPECT_FALSE(item->workingInBackground);
  item->releasePhoto();
  EXPECT_FALSE(item->isImageAvailable());
}

TEST_F(BBSPicItemTest, FailureAndUndecodableBodies) {
  fake->respond("GET", kPhoto,
                FakeResponse::failure(httpError(kHttpConnectionFailureError, "down")));
  item->obtainImage();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(delegate->failed, 1);
  EXPECT_FALSE(item->isImageAvailable());

  // A body that is not a picture leaves the item idle and tells the delegate nothing.
  fake->respond("GET", kPhoto, FakeResponse::text("<html>not a picture</html>"));
  // The earlier failure does not block the item: with no picture held, it sends a second request.
  item->obtainImage();
  ASSERT_TRUE(runUntilIdle());
  EXPECT_EQ(delegate->finished, 0);
  // Still the one failure from the first request; the counts are not reset between the two halves.
  EXPECT_EQ(delegate->failed, 1);
  EXPECT_FALSE(item->isImageAvailable());
  EXPECT_EQ(fake->requestCount(), 2u);
}

TEST_F(BBSPicItemTest, NothingWithoutAnAddressAndReleaseCancels) {
  auto bare = BBSPicItem::create();
  bare->obtainImage();
  EXPECT_FALSE(bare->workingInBackground);
  EXPECT_EQ(fake->requestCount(), 0u);

  // The request never gets an answer, so it is surely under way when it is released.
  fake->respond("GET", kPhoto, FakeResponse::hang());
  item->obtainImage();
  ASSERT_TRUE(item->workingInBackground);
  // Held by the test because releaseRequest() clears the item's own pointer.
  auto request = item->postRequest();
  item->releaseRequest();
  EXPECT_FALSE(item->workingInBackground);
  EXPECT_FALSE(item->postRequest());
  EXPECT_TRUE(request->isCancelled() || !request->isExecuting());
  // Any callback still queued would run here, before the counts are checked.
  RunLoop::main().runPending();
  EXPECT_EQ(delegate->failed, 0);  // a released request reports nothing
  EXPECT_EQ(delegate->finished, 0);
}

}  // namespace
}  // namespace qimu::test
