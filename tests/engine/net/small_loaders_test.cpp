// The framework's small loaders: ZCDownload, IconDownloader and their picture records.
#include <gtest/gtest.h>

#include "engine/net/cache_image.h"
#include "engine/net/cache_image_group.h"
#include "engine/net/icon_downloader.h"
#include "engine/net/zc_download.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/run_loop.h"
#include "support/fake_transport.h"

namespace qimu {
namespace {

// Each loader test scripts an answer for kAddress on a FakeTransport, starts a loader and turns
// the main run loop until a recorder delegate has noted the call. The fixture makes that fake the
// current HttpTransport, so loaders reach it without being handed it. Recorders keep running
// totals across the stages of a test, so later stages wait for or compare with the total so far.
// The archive test sends no request and only takes picture records through the keyed archiver and
// back.
constexpr char kAddress[] = "http://bbs.example.com/file.bin";

class SmallLoadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = std::make_shared<FakeTransport>();
    HttpTransport::setCurrent(fake);
  }
  // Work still queued runs while the fake is installed; only then is the transport cleared, so the
  // next test starts with neither late answers nor this test's fake.
  void TearDown() override {
    RunLoop::main().runPending();
    HttpTransport::setCurrent(nullptr);
  }
  std::shared_ptr<FakeTransport> fake;
};

// Each report overwrites result and error, so the test sees the latest one, while calls tells that
// a new report came at all.
struct ZCRecorder : ZCDownloadDelegate {
  int calls = 0;
  SharedData result;
  std::optional<Error> error;
  // The method bears the class's name and hides it in this scope, so the parameter type needs the
  // qimu:: prefix.
  void ZCDownload(qimu::ZCDownload&, const SharedData& r,
                  const std::optional<Error>& e) override {
    ++calls;
    result = r;
    error = e;
  }
};

TEST_F(SmallLoadersTest, ZCDownloadFetchesAfreshAndReportsBodyOrError) {
  EXPECT_EQ(ZCDownload::initWithURL(std::nullopt), nullptr);

  fake->respond("GET", kAddress, FakeResponse::text("bytes"));
  auto recorder = std::make_shared<ZCRecorder>();
  auto download = ZCDownload::initWithURL(URL::parse(kAddress));
  download->setDelegate(recorder);
  download->startDownload();
  // An assertion, since the lines below read the result; the wait gives up after 5 seconds.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->calls > 0; }, 5));
  ASSERT_TRUE(recorder->result);
  EXPECT_EQ(*recorder->result, (Data{'b', 'y', 't', 'e', 's'}));
  EXPECT_FALSE(recorder->error);
  auto sent = fake->lastRequestTo(kAddress);
  ASSERT_TRUE(sent);
  EXPECT_DOUBLE_EQ(sent->timeoutSeconds, 25.0);
  EXPECT_EQ(download->connection()->cachePolicy(), CachePolicy::DoNotReadFromCache);

  // A failure reports nothing for the body and the request's error.
  fake->respond("GET", kAddress, FakeResponse::failure(Error("net", -1)));
  // The same object is started again. One call is already counted, so the wait below is for a
  // second.
  download->startDownload();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->calls > 1; }, 5));
  // The first report left "bytes" here, so an empty result shows that the failure overwrote it.
  EXPECT_FALSE(recorder->result);
  EXPECT_TRUE(recorder->error);

  // A cancelled download reports nothing.
  fake->respond("GET", kAddress, FakeResponse::text("late"));
  download->startDownload();
  download->cancel();
  // The fake transport answered at once, and the answer waits on the main loop: once what is
  // queued has run, a report of it would have been made.
  RunLoop::main().runPending();
  // Still 2, one success and one failure: the cancelled start added nothing.
  EXPECT_EQ(recorder->calls, 2);
}

struct IconRecorder : IconDownloaderDelegate {
  std::vector<int64_t> rows;
  void appImageDidLoad(int64_t row) override { rows.push_back(row); }
};

TEST_F(SmallLoadersTest, IconDownloaderTellsWhichRowsPictureArrived) {
  // The body is no image, yet the delegate is still called: the call tells that the fetch ended,
  // not that a picture was decoded.
  fake->respond("GET", kAddress, FakeResponse::text("not a picture"));
  auto recorder = std::make_shared<IconRecorder>();
  auto icon = std::make_shared<IconDownloader>();
  // The row is the only thing the delegate is given, so 7 must come back unchanged.
  icon->indexPathInTableView = 7;
  icon->delegate = recorder;
  icon->cacheImage = CacheImage::create();
  icon->cacheImage->imageURL = kAddress;
  icon->startDownload();
  // Checked before the loop turns: the download state exists from the start call until the report,
  // and is gone afterwards.
  ASSERT_TRUE(icon->activeDownload());
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !recorder->rows.empty(); }, 5));
  EXPECT_EQ(recorder->rows, std::vector<int64_t>{7});
  EXPECT_FALSE(icon->activeDownload());
  EXPECT_FALSE(icon->imageConnection());

  // A failed fetch is dropped without a call.
  fake->respond("GET", kAddress, FakeResponse::failure(Error("net", -1)));
  icon->startDownload();
  // No delegate call comes to wait for, so the end of the fetch is seen by the connection going
  // away. The single row is the one from the first fetch.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !icon->imageConnection(); }, 5));
  EXPECT_EQ(recorder->rows.size(), 1u);
}

TEST_F(SmallLoadersTest, PictureRecordsArchiveTheirKeys) {
  auto image = CacheImage::create();
  image->imageDesc = "描述";
  image->bbsURL = "http://bbs.example.com/1.html";
  image->imageURL = "http://img.example.com/1.jpg";
  image->width = 640;
  // A negative height must keep its sign through the archive.
  image->height = -1;
  auto group = std::make_shared<CacheImageGroup>();
  group->img1 = image;

  auto data = archivedDataWithRootObject(Value(std::static_pointer_cast<Object>(group)));
  ASSERT_TRUE(data);
  auto decoded = unarchiveObjectWithData(*data);
  ASSERT_TRUE(decoded);
  // The cast gives null if the archive came back as another class, and the assertion then stops
  // the test before the fields are read.
  auto back = std::dynamic_pointer_cast<CacheImageGroup>(decoded->object());
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->img1);
  // The second picture was never set, so it must come back absent and not as an empty record.
  EXPECT_FALSE(back->img2);
  EXPECT_EQ(back->img1->imageDesc, "描述");
  EXPECT_EQ(back->img1->bbsURL, image->bbsURL);
  EXPECT_EQ(back->img1->imageURL, image->imageURL);
  EXPECT_EQ(back->img1->width, 640);
  EXPECT_EQ(back->img1->height, -1);
  EXPECT_FALSE(back->img1->isTopItem());
}

}  // namespace
}  // namespace qimu
