// Undoing a response's Content-Encoding: whole streams decode, and a stream that stops short,
// damaged data, an unknown coding or a body past the limit fail with a clear error.
#include "platform/net/content_decoding.h"

#include <gtest/gtest.h>

#include <string>

#include "net_test_support.h"
#include "platform/net/http_transport.h"

namespace qimu {
namespace {

using test::zlibCompressed;

TEST(ContentDecodingTest, WholeStreamsDecodeAndAnythingElseFailsClearly) {
  // The page grows past 200000 bytes, so the row with a limit of 100000 fails on its decoded size;
  // the repeated text keeps the gzip form far smaller.
  std::string page = "<html><body>";
  while (page.size() < 200000) page += "<p>第" + std::to_string(page.size()) + "楼 回复</p>\n";
  page += "</body></html>";
  // zlib's window bits choose the wrapper: 15 + 16 writes gzip, 15 writes zlib and -15 writes raw
  // deflate with no wrapper.
  const std::string gzip = zlibCompressed(page, 15 + 16);
  std::string damaged = gzip;
  // Bytes 40 to 59 lie past the ten-byte gzip header, so the compressed data is hit and the stream
  // still looks like gzip at its start. XOR with a nonzero value changes every byte it touches.
  for (size_t at = 40; at < 60; ++at) damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
  const struct {
    const char* name;
    std::string coding;
    std::string body;
    // 0 means no limit: the rows that use it still decode the whole page.
    uint64_t limit;
    std::optional<std::string> decoded;  // nothing: fails with `code`
    // Read only when the row expects a failure; in the rows that decode it is a filler.
    HttpErrorCode code;
  } cases[] = {
      {"gzip", "gzip", gzip, 0, page, kHttpUnreadableResponseError},
      {"x-gzip, in capitals", "X-GZIP", gzip, 0, page, kHttpUnreadableResponseError},
      {"two gzip members", "gzip", zlibCompressed("ab", 15 + 16) + zlibCompressed("cd", 15 + 16), 0,
       std::string("abcd"), kHttpUnreadableResponseError},
      {"deflate (zlib)", "deflate", zlibCompressed(page, 15), 0, page,
       kHttpUnreadableResponseError},
      {"deflate (raw)", "deflate", zlibCompressed(page, -15), 0, page,
       kHttpUnreadableResponseError},
      {"identity", "identity", "plain", 0, std::string("plain"), kHttpUnreadableResponseError},
      {"no coding", "", "plain", 0, std::string("plain"), kHttpUnreadableResponseError},
      {"an empty body", "gzip", "", 0, std::string(), kHttpUnreadableResponseError},
      {"gzip, then deflate", "gzip, deflate", zlibCompressed(gzip, 15), 0, page,
       kHttpUnreadableResponseError},
      {"gzip cut to half", "gzip", gzip.substr(0, gzip.size() / 2), 0, std::nullopt,
       kHttpUnreadableResponseError},
      {"gzip without its trailer", "gzip", gzip.substr(0, gzip.size() - 8), 0, std::nullopt,
       kHttpUnreadableResponseError},
      {"deflate cut short", "deflate", zlibCompressed(page, 15).substr(0, 100), 0, std::nullopt,
       kHttpUnreadableResponseError},
      {"damaged gzip", "gzip", damaged, 0, std::nullopt, kHttpUnreadableResponseError},
      {"plain text said to be gzip", "gzip", page, 0, std::nullopt, kHttpUnreadableResponseError},
      {"an unknown coding", "x-odd", gzip, 0, std::nullopt, kHttpUnreadableResponseError},
      {"more than the limit", "gzip", gzip, 100000, std::nullopt, kHttpResponseTooLargeError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Codings are undone from the last listed to the first. For "gzip, deflate" the deflate layer
    // comes off first and leaves the gzip stream for the second step.
    Result<Data> decoded = decodeContent(c.coding, dataFromString(c.body), c.limit);
    if (c.decoded) {
      ASSERT_TRUE(decoded) << decoded.error().localizedDescription();
      EXPECT_EQ(stringFromData(*decoded), *c.decoded);
    } else {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error().code, c.code) << decoded.error().localizedDescription();
    }
  }
}

TEST(ContentDecodingTest, TheCodingsOfEveryContentEncodingHeaderAreJoined) {
  EXPECT_EQ(contentEncodingOf({{"Content-Type", "text/html"}}), "");
  // Header names match in either case and the values keep their header order, which decodeContent
  // needs to undo them in reverse.
  EXPECT_EQ(contentEncodingOf({{"content-encoding", "gzip"}, {"Content-Encoding", "br"}}),
            "gzip, br");
}

}  // namespace
}  // namespace qimu
