// What the browser hears of a video site's answer to the part the display asked for: every
// range form against answers of no bytes, one byte and a whole part.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/web_frame_media_range.h"
#include "platform/display/web_frame_pictures.h"

namespace qimu {
namespace {

constexpr uint64_t kPart = kWebFrameMediaPartBytes;

SharedData mediaBytes(uint64_t size) {
  auto bytes = std::make_shared<Data>(size);
  for (uint64_t i = 0; i < size; ++i) (*bytes)[i] = static_cast<uint8_t>(i % 251);
  return bytes;
}

WebFrameMediaRange askedPart(const std::string& header) {
  const std::optional<WebFrameMediaRange> range = parseWebFrameMediaRange(header);
  EXPECT_TRUE(range) << header;
  return webFrameMediaPart(range.value_or(WebFrameMediaRange{}));
}

// A site that takes no ranges sends the whole (200): the browser hears the part of it that it
// asked for, or 416 when there is none to hear.
TEST(WebFrameMediaAnswerTest, AWholeAnswerIsCutToThePartAsked) {
  const std::string p = std::to_string(kPart);
  struct Case {
    std::string range;
    uint64_t total;
    int status;  // 0: nothing heard
    std::string contentRange;
    uint64_t first;
    uint64_t size;
  } cases[] = {
      // An empty whole holds no part, whatever is asked (a suffix once read one byte of it).
      {"bytes=0-", 0, 416, "bytes */0", 0, 0},
      {"bytes=-96", 0, 416, "bytes */0", 0, 0},
      {"bytes=-1", 0, 416, "bytes */0", 0, 0},
      {"bytes=5-9", 0, 416, "bytes */0", 0, 0},
      {"", 0, 416, "bytes */0", 0, 0},
      // One byte: every range that holds it hears it whole.
      {"bytes=0-", 1, 200, "", 0, 1},
      {"bytes=0-0", 1, 200, "", 0, 1},
      {"bytes=-96", 1, 200, "", 0, 1},
      {"bytes=-1", 1, 200, "", 0, 1},
      {"bytes=1-", 1, 416, "bytes */1", 0, 0},
      {"bytes=10-19", 1, 416, "bytes */1", 0, 0},
      // A whole part.
      {"bytes=0-", kPart, 200, "", 0, kPart},
      {"", kPart, 200, "", 0, kPart},
      {"bytes=0-0", kPart, 206, "bytes 0-0/" + p, 0, 1},
      {"bytes=5-", kPart, 206, "bytes 5-" + std::to_string(kPart - 1) + "/" + p, 5, kPart - 5},
      {"bytes=10-19", kPart, 206, "bytes 10-19/" + p, 10, 10},
      {"bytes=-96", kPart, 206, "bytes " + std::to_string(kPart - 96) + "-" + std::to_string(kPart - 1) + "/" + p,
       kPart - 96, 96},
      {"bytes=-1", kPart, 206, "bytes " + std::to_string(kPart - 1) + "-" + std::to_string(kPart - 1) + "/" + p,
       kPart - 1, 1},
      {"bytes=" + p + "-", kPart, 416, "bytes */" + p, 0, 0},
      // More than a part is not held at all.
      {"bytes=0-", kPart + 1, 0, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range + " of " + std::to_string(c.total) + " bytes");
    const SharedData whole = mediaBytes(c.total);
    const auto heard = webFrameMediaAnswer(askedPart(c.range), 200, "video/mp4", "", whole);
    if (c.status == 0) {
      EXPECT_FALSE(heard);
      continue;
    }
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->status, c.status);
    EXPECT_EQ(heard->contentRange, c.contentRange);
    ASSERT_EQ(heard->bytes->size(), c.size);
    EXPECT_TRUE(std::equal(heard->bytes->begin(), heard->bytes->end(), whole->begin() + static_cast<ptrdiff_t>(c.first)));
    if (c.status == 200) {
      EXPECT_EQ(heard->bytes, whole) << "the whole is passed on, not copied";
    }
  }
}

// A part (206) is heard only when it is the part asked for and says what its bytes are; a 416
// passes on; any other answer is nothing.
TEST(WebFrameMediaAnswerTest, APartIsHeardOnlyWhenItIsThePartAsked) {
  struct Case {
    const char* range;
    int status;
    const char* contentRange;
    uint64_t size;
    int heard;  // 0: nothing
  } cases[] = {
      {"bytes=0-", 206, "bytes 0-9/100", 10, 206},
      {"bytes=0-", 206, "bytes 0-9/100", 0, 0},        // says ten bytes, holds none
      {"bytes=0-", 206, "bytes 0-9/100", 11, 0},       // holds more than it says
      {"bytes=0-", 206, "bytes 5-14/100", 10, 0},      // not where it was asked to start
      {"bytes=0-9", 206, "bytes 0-19/100", 20, 0},     // more than asked
      {"bytes=-96", 206, "bytes 4-99/100", 96, 206},
      {"bytes=-96", 206, "bytes 0-99/100", 100, 0},    // more than the suffix
      {"bytes=0-", 206, "", 10, 0},                    // no Content-Range
      {"bytes=0-", 206, "bytes 9-0/100", 10, 0},       // backwards
      {"bytes=500-", 416, "bytes */100", 0, 416},
      {"bytes=500-", 416, "", 0, 416},
      {"bytes=0-", 404, "", 10, 0},
      {"bytes=0-", 302, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.range) + " " + std::to_string(c.status) + " " + c.contentRange + " " +
                 std::to_string(c.size));
    const auto heard = webFrameMediaAnswer(askedPart(c.range), c.status, "video/mp4", c.contentRange, mediaBytes(c.size));
    if (c.heard == 0) {
      EXPECT_FALSE(heard);
      continue;
    }
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->status, c.heard);
    if (c.heard == 416) {
      EXPECT_TRUE(heard->bytes->empty());
      EXPECT_EQ(heard->contentRange, *c.contentRange ? c.contentRange : "bytes */*");
    } else {
      EXPECT_EQ(heard->contentRange, c.contentRange);
      EXPECT_EQ(heard->bytes->size(), c.size);
    }
  }
}

}  // namespace
}  // namespace qimu
