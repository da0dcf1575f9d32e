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
  std::optional<std::string_view> text = decodeCP936Page(bytes);
  return text ? std::optional<std::string>(*text) : std::nullopt;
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

}  // namespace
}  // namespace qimu
