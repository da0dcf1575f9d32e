// The sample site's list, form, account and search pages are the exact GBK (or UTF-8) form of
// their originals, so the parser tests and the pages the site serves never drift apart.
#include <optional>
#include <string>

#include "common/charsets/kw_charset_convert.h"
#include "list_page_support.h"

namespace qimu::testing {
namespace {

TEST(ListFixturesTest, ServedPagesAreTheirOriginalsInTheSitesCharset) {
  for (const ListPage& page : kAllListPages) {
    SCOPED_TRACE(page.served);
    Data bytes = servedBytes(page);
    ASSERT_FALSE(bytes.empty());
    std::string original = originalText(page);
    ASSERT_FALSE(original.empty());
    if (!page.gbk) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), original);
      continue;
    }
    // Chinese text is stored as GBK, never as UTF-8.
    EXPECT_NE(std::string(bytes.begin(), bytes.end()), original);
    std::optional<std::string> text =
        KWCharsetConvert::UTF8FromGBKData(std::span<const uint8_t>(bytes.data(), bytes.size()));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, original);
  }
}

}  // namespace
}  // namespace qimu::testing
