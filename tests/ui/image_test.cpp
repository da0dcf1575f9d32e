/*
 * Checks how images are recognised from their header bytes and how downloads are judged, shared,
 * cached and cancelled. The three builders at the top produce headers without pixel data, which is
 * enough because UIImage::fromData takes format and size from the header. The downloader tests run
 * against a fake network, and completions arrive through the run loop, so a test starts a load and
 * then runs the loop before it looks at the outcome.
 */
#include "platform/ui/ui_image.h"

#include <gtest/gtest.h>

#include "net/net_test_support.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/ui/image_downloader.h"

namespace qimu {
namespace {

// Writes the signature, the IHDR length 13 and type, then both sizes with the high byte first: 640
// becomes 00 00 02 80. The result is 29 bytes long, has no checksum, and its height ends at byte
// 24.
Data png(uint32_t w, uint32_t h) {
  Data d = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h}) {
    for (int shift = 24; shift >= 0; shift -= 8) d.push_back(uint8_t(v >> shift));
  }
  d.insert(d.end(), {8, 6, 0, 0, 0});
  return d;
}

// SOI, an APP0 segment, then a baseline frame header.
Data jpeg(uint16_t w, uint16_t h, uint8_t frameMarker = 0xc0) {
  // The segment length 6 counts its own two bytes plus the four of JFIF, so the frame marker
  // starts at offset 10. Height is stored before width, each with the high byte first.
  return {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x06, 'J', 'F', 'I', 'F', 0xff, frameMarker, 0x00, 0x11,
          0x08, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w), 3};
}

Data gif(uint16_t w, uint16_t h) {
  // Sizes are stored low byte first: height 300 is written 2c 01, and reading it the other way
  // round would give 11265.
  return {'G', 'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
          0};
}

TEST(ImageTest, ReadsFormatAndSizeFromHeaders) {
  struct Case {
    Data bytes;
    ImageFormat format;
    int width, height;
  } cases[] = {
      {png(640, 480), ImageFormat::PNG, 640, 480},
      {jpeg(300, 200), ImageFormat::JPEG, 300, 200},
      {jpeg(17, 9, 0xc2), ImageFormat::JPEG, 17, 9},
      {gif(16, 300), ImageFormat::GIF, 16, 300},
  };
  for (const Case& c : cases) {
    auto image = UIImage::fromData(c.bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), c.format);
    EXPECT_EQ(image->width(), c.width);
    EXPECT_EQ(image->height(), c.height);
    EXPECT_EQ(image->data(), c.bytes);
  }
}

TEST(ImageTest, RejectsWhatIsNotAPicture) {
  Data truncatedJpeg = jpeg(10, 10);
  // Fourteen bytes end right after the frame header's length field, before height and width.
  truncatedJpeg.resize(14);
  // Marker c4 is a Huffman table although it lies in the c0 to cf range used by frame headers, so
  // it must not be read as a size.
  Data huffmanOnly = {0xff, 0xd8, 0xff, 0xc4, 0x00, 0x04, 0x00, 0x00, 0xff, 0xd9};
  // A segment length includes its own two bytes, so 0 is not a possible value.
  Data zeroLength = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x00};
  Data shortPng = png(1, 1);
  shortPng.resize(20);
  Data cases[] = {{},
                  dataFromString("<html>404</html>"),
                  png(0, 10),
                  gif(10, 0),
                  truncatedJpeg,
                  huffmanOnly,
                  zeroLength,
                  shortPng};
  for (const Data& d : cases) EXPECT_FALSE(UIImage::fromData(d)) << stringFromData(d);
}

TEST(ImageTest, ResponseErrorsForDownloadsThatBringNoPicture) {
  struct Case {
    int status;
    Data body;
    std::optional<long> code;
  } cases[] = {
      {200, png(2, 2), std::nullopt},
      {206, gif(1, 1), std::nullopt},
      {404, png(2, 2), kImageDownloadBadStatusError},
      {302, {}, kImageDownloadBadStatusError},
      {200, {}, kImageDownloadEmptyBodyError},
      {200, dataFromString("<html>"), kImageDownloadNotAnImageError},
  };
  for (const Case& c : cases) {
    auto checked = checkImageResponse(c.status, c.body);
    // No code means the response was accepted. The 404 row carries a real picture header and the
    // 302 row an empty body, yet both must report the status, so the status is judged ahead of the
    // body.
    EXPECT_EQ(checked ? std::nullopt : std::optional<long>(checked.error().code), c.code)
        << c.status;
  }
  // With false as the third argument, a body that is not an image passes.
  EXPECT_TRUE(checkImageResponse(200, dataFromString("text"), false));
}

class ImageDownloaderTest : public test::FakeNetTest {
 protected:
  // The memory test relies on this limit of 2: its third store has to push out the first image.
  std::unique_ptr<ImageDownloader> downloader =
      std::make_unique<ImageDownloader>(home.path() + "/images", 2);
};

TEST_F(ImageDownloaderTest, DownloadsOnceCachesAndEditsRequests) {
  FakeResponse answer;
  answer.body = png(5, 6);
  answer.delay = 0.01;
  fake->respond("GET", "http://img.example.com/a.png", answer);
  downloader->setRequestEditor([](HttpRequest& r) {
    r.addRequestHeader("Referer", "http://bbs.example.com/");
    r.setTimeOutSeconds(30);
  });
  int calls = 0;
  std::optional<UIImage> got;
  URL u = url("http://img.example.com/a.png");
  downloader->loadImage(u, [&](const std::optional<UIImage>& image, const std::optional<Error>&) {
    ++calls;
    got = image;
  });
  // Asked for while the first load is still in flight, so one request has to serve both
  // completions.
  downloader->loadImage(u,
                        [&](const std::optional<UIImage>&, const std::optional<Error>&) { ++calls; });
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(runUntil([&] { return calls == 2; }));
  EXPECT_EQ(fake->requestCount(), 1u);
  EXPECT_EQ(headerValue(fake->requests()[0].headers, "Referer"), "http://bbs.example.com/");
  EXPECT_EQ(fake->requests()[0].timeoutSeconds, 30);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width(), 5);
  EXPECT_TRUE(FileManager::defaultManager().fileExistsAtPath(downloader->diskPathForURL(u)));

  // A fresh downloader on the same folder finds it on disk without a request.
  ImageDownloader again(home.path() + "/images");
  bool hit = false;
  again.loadImage(u, [&](const std::optional<UIImage>& image, const std::optional<Error>&) {
    hit = image.has_value();
  });
  ASSERT_TRUE(runUntil([&] { return hit; }));
  EXPECT_EQ(fake->requestCount(), 1u);
}

TEST_F(ImageDownloaderTest, ABadDownloadIsAnErrorAndStoresNothing) {
  struct Case {
    const char* path;
    FakeResponse answer;
    long domainCode;
  } cases[] = {
      {"/404.png",
       [] {
         FakeResponse r = FakeResponse::text("", 404);
         // The body is a valid picture header, so only the 404 can cause the error.
         r.body = png(1, 1);
         return r;
       }(),
       kImageDownloadBadStatusError},
      {"/empty.png", FakeResponse::text(""), kImageDownloadEmptyBodyError},
      {"/html.png", FakeResponse::text("<html>login</html>"), kImageDownloadNotAnImageError},
  };
  for (const Case& c : cases) {
    std::string address = std::string("http://img.example.com") + c.path;
    fake->respond("GET", address, c.answer);
    std::optional<Error> error;
    // Kept apart from error, so that a completion bringing neither image nor error still ends the
    // wait and then fails the check on error.
    bool done = false;
    downloader->loadImage(url(address),
                          [&](const std::optional<UIImage>& image, const std::optional<Error>& e) {
                            EXPECT_FALSE(image);
                            error = e;
                            done = true;
                          });
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_TRUE(error) << c.path;
    EXPECT_EQ(error->domain, kImageDownloadErrorDomain);
    EXPECT_EQ(error->code, c.domainCode) << c.path;
    EXPECT_FALSE(downloader->cachedImage(url(address))) << c.path;
  }
}

TEST_F(ImageDownloaderTest, CancellingTheOnlyWaiterStopsTheDownload) {
  fake->respond("GET", "http://img.example.com/slow.png", FakeResponse::hang());
  bool called = false;
  uint64_t token = downloader->loadImage(
      url("http://img.example.com/slow.png"),
      [&](const std::optional<UIImage>&, const std::optional<Error>&) { called = true; });
  EXPECT_EQ(downloader->activeDownloadCount(), 1u);
  // No other completion waits for this URL, so the downloader and the fake network must both drop
  // the request at once, before the loop runs.
  downloader->cancel(token);
  EXPECT_EQ(downloader->activeDownloadCount(), 0u);
  EXPECT_EQ(fake->pendingCount(), 0u);
  // The cancelled request's end is queued on the main loop: once what is queued has run, a
  // completion still to come would have come.
  RunLoop::main().runPending();
  EXPECT_FALSE(called);
}

TEST_F(ImageDownloaderTest, MemoryKeepsTheMostRecentAndACorruptDiskFileIsDropped) {
  URL a = url("http://i.example.com/a"), b = url("http://i.example.com/b"),
      c = url("http://i.example.com/c");
  downloader->storeImage(*UIImage::fromData(png(1, 1)), a);
  downloader->storeImage(*UIImage::fromData(png(2, 2)), b);
  downloader->storeImage(*UIImage::fromData(png(3, 3)), c);
  // A copy on disk would hide what memory has dropped, so the files go before the lookups.
  downloader->clearDisk();
  EXPECT_FALSE(downloader->cachedImage(a));
  EXPECT_EQ(downloader->cachedImage(c)->width(), 3);

  ASSERT_TRUE(FileManager::defaultManager().createDirectoryAtPath(home.path() + "/images"));
  ASSERT_TRUE(writeFileAtomically(downloader->diskPathForURL(a), dataFromString("garbage")));
  LogCapture log;
  // Since a is no longer in memory, the lookup reads the garbage file, returns nothing and deletes
  // the file itself.
  EXPECT_FALSE(downloader->cachedImage(a));
  EXPECT_FALSE(FileManager::defaultManager().fileExistsAtPath(downloader->diskPathForURL(a)));
  downloader->setPlaceholder(UIImage::fromData(gif(4, 4)));
  EXPECT_EQ(downloader->placeholder()->format(), ImageFormat::GIF);
}

}  // namespace
}  // namespace qimu
