// The one-pass decoding of a page from code page 936 gives exactly what the charset decoder
// of the parsers' fallback order gives, for every byte pair of the code page and for whole
// pages, and refuses what it refuses.
#include "engine/parse/page_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/charsets/kw_charset_convert.h"

namespace qimu {
namespace {

std::optional<std::string> reference(const std::vector<uint8_t>& bytes) {
  return KWCharsetConvert::UTF8FromSimplifGBKData(std::span<const uint8_t>(bytes));
}

std::optional<std::string> onePass(const std::vector<uint8_t>& bytes) {
  std::optional<CP936PageText> page = decodeCP936Page(bytes);
  return page ? std::optional<std::string>(page->text()) : std::nullopt;
}

TEST(PageDecoderTest, EveryByteAndBytePairAsTheCharsetDecoder) {
  size_t refused = 0;
  for (int lead = 0; lead < 256; ++lead) {
    const std::vector<uint8_t> single{static_cast<uint8_t>(lead)};
    ASSERT_EQ(onePass(single), reference(single)) << lead;
    if (lead < 0x81) continue;
    for (int trail = 0; trail < 256; ++trail) {
      // Inside ASCII text, so a refused pair refuses the whole text.
      const std::vector<uint8_t> bytes{'a', static_cast<uint8_t>(lead), static_cast<uint8_t>(trail), 'z'};
      std::optional<std::string> expected = reference(bytes);
      ASSERT_EQ(onePass(bytes), expected) << lead << " " << trail;
      if (!expected) ++refused;
    }
  }
  // Invalid pairs, 0xFF and unassigned codes are refused, not substituted.
  EXPECT_GT(refused, 1000u);
}

TEST(PageDecoderTest, WholePagesAndTheirEdges) {
  std::vector<std::vector<uint8_t>> inputs = {
      {},                                   // empty: empty text
      {'<', 'p', '>', 0x00, 'x'},           // a zero byte is text
      {0x80, 0x80, 0x80},                   // the euro sign, three bytes of UTF-8 each
      {'a', 0xB0},                          // truncated at the end
      {0xB0, 0xA1, 0xFF},                   // 0xFF anywhere
  };
  const std::filesystem::path pages =
      std::filesystem::path(QIMU_SOURCE_DIR) / "sample-site" / "pages" / "bbs.example.com";
  for (const auto& entry : std::filesystem::directory_iterator(pages)) {
    if (entry.path().extension() != ".html") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (const std::vector<uint8_t>& bytes : inputs) {
    EXPECT_EQ(onePass(bytes), reference(bytes)) << std::string(bytes.begin(), bytes.end());
  }
  // A refused page leaves the next one unharmed.
  EXPECT_FALSE(onePass({0xB0}));
  EXPECT_EQ(onePass({0xB0, 0xA1}), "啊");
}

TEST(PageDecoderTest, BufferIsSizedToThePageAndALargeOneIsNotKept) {
  auto pageOf = [](size_t pairs) {
    std::vector<uint8_t> bytes;
    bytes.reserve(pairs * 2 + 2);
    bytes.push_back('<');
    for (size_t i = 0; i < pairs; ++i) {
      bytes.push_back(0xB0);
      bytes.push_back(0xA1);
    }
    bytes.push_back('>');
    return bytes;
  };
  const std::vector<uint8_t> small = pageOf(50'000);
  {
    std::optional<CP936PageText> page = decodeCP936Page(small);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->text().size(), 150'002u);
    // One and a half times the bytes, not three.
    EXPECT_LE(page->capacity(), small.size() * 3 / 2 + 16);
    // A page read while this one is held gets its own buffer.
    std::optional<CP936PageText> other = decodeCP936Page(std::vector<uint8_t>{'o', 'k'});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->text(), "ok");
    EXPECT_EQ(page->text().substr(0, 4), "<啊");
  }
  const size_t kept = keptCP936PageBufferBytes();
  EXPECT_GE(kept, small.size());
  {
    // The kept buffer serves the next page of its size.
    std::optional<CP936PageText> page = decodeCP936Page(small);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->capacity(), kept);
    EXPECT_EQ(keptCP936PageBufferBytes(), 0u);
  }
  const std::vector<uint8_t> large = pageOf(kKeptPageBufferBytes / 2);
  {
    std::optional<CP936PageText> page = decodeCP936Page(large);
    ASSERT_TRUE(page);
    EXPECT_GT(page->capacity(), kKeptPageBufferBytes);
  }
  // The large page's buffer is freed with its text; the thread keeps what it had.
  EXPECT_EQ(keptCP936PageBufferBytes(), kept);
  // A refused page gives its buffer back.
  EXPECT_FALSE(decodeCP936Page(std::vector<uint8_t>{'a', 0xFF}));
  EXPECT_EQ(keptCP936PageBufferBytes(), kept);
}

}  // namespace
}  // namespace qimu
