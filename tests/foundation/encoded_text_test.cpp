// Searching text where its bytes lie gives what decoding it and searching the text gives: an
// ASCII byte that is the second byte of a double-byte character is no match.
#include "platform/foundation/encoded_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qimu {
namespace {

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

bool decodedContains(const std::vector<uint8_t>& bytes, CFStringEncoding encoding,
                     std::string_view needle) {
  std::optional<std::string> text = decodeStringReplacingInvalid(bytes, encoding);
  return text && !needle.empty() && text->find(needle) != std::string::npos;
}

TEST(EncodedTextTest, ASecondByteIsNoMatchInTheDoubleByteEncodings) {
  struct Case {
    const char* name;
    std::string bytes;
    CFStringEncoding encoding;
    std::string_view needle;
    bool expected;
  };
  const Case cases[] = {
      // GBK: 0xB0 0x4B is one character, so its 'K' starts nothing.
      {"gbk pair hides K", "<p>\xB0Kestry Cache Meditation: 1", kCFStringEncodingGBK_95,
       "Kestry Cache Meditation:", false},
      {"gbk after a whole pair", "<p>\xB0\xA1Kestry Cache Meditation: 1",
       kCFStringEncodingGBK_95, "Kestry Cache Meditation:", true},
      {"gbk pair hides E", "\xC4" "Error 503 Service Unavailable", kCFStringEncodingGBK_95,
       "Error 503 Service Unavailable", false},
      {"gbk hides only the first",
       "\xC4" "Error 503 Service Unavailable " "Error 503 Service Unavailable",
       kCFStringEncodingGBK_95, "Error 503 Service Unavailable", true},
      {"gbk at the start", "window.setInterval('window.status=location.href',1)",
       kCFStringEncodingDOSChineseSimplif, "window.setInterval('window.status=location.href'",
       true},
      {"gbk long run of pairs", std::string(2000, '\xB0') + "window.setInterval('w'",
       kCFStringEncodingDOSChineseSimplif, "window.setInterval('w'", true},
      {"gbk odd run of leads", std::string(2001, '\xB0') + "window.setInterval('w'",
       kCFStringEncodingDOSChineseSimplif, "window.setInterval('w'", false},
      // GB 18030: a digit can be the second byte of a four-byte character.
      {"gb18030 four-byte char", "\x81\x30\x81\x35" "03 x", kCFStringEncodingGB_18030_2000,
       "503 x", false},
      // Big5 and Shift_JIS share the rule; UTF-8 and Latin 1 never hide ASCII.
      {"big5 pair hides K", "\xA4Kestry Cache Meditation:", kCFStringEncodingBig5,
       "Kestry Cache Meditation:", false},
      {"shift_jis pair hides a", "\x82" "abc: 1", kCFStringEncodingShiftJIS, "abc:", false},
      {"utf-8 after a stray byte", "\xE4Kestry Cache Meditation:", kCFStringEncodingUTF8,
       "Kestry Cache Meditation:", true},
      {"latin 1", "\xB0Kestry Cache Meditation:", kCFStringEncodingISOLatin1,
       "Kestry Cache Meditation:", true},
      // Decoded whole: a needle that is not ASCII, an encoding with shift states.
      {"gbk chinese needle", "\xB0\xA1\xB0\xA1", kCFStringEncodingGBK_95, "啊啊", true},
      {"empty needle", "abc", kCFStringEncodingGBK_95, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = bytesOf(c.bytes);
    EXPECT_EQ(EncodedText(bytes, c.encoding).contains(c.needle), c.expected);
  }
}

TEST(EncodedTextTest, AgreesWithDecodingOnArbitraryBytes) {
  // Lead bytes, ASCII second bytes, digits of the four-byte form, anchors and the bytes the
  // code pages refuse, mixed at random around copies of the needle.
  const std::string needle = "Kestry Cache:";
  const std::vector<uint8_t> alphabet = {0x81, 0x82, 0xA4, 0xB0, 0xA1, 0x30, 0x35, 'K',
                                         'e',  ' ',  '<',  0x7F, 0x80, 0xFF, 0x40};
  const CFStringEncoding encodings[] = {kCFStringEncodingGBK_95, kCFStringEncodingGB_18030_2000,
                                        kCFStringEncodingBig5, kCFStringEncodingShiftJIS,
                                        kCFStringEncodingDOSKorean};
  std::mt19937 random(15);
  size_t found = 0, hidden = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes;
    const int pieces = static_cast<int>(random() % 6) + 1;
    for (int p = 0; p < pieces; ++p) {
      const int run = static_cast<int>(random() % 5);
      for (int i = 0; i < run; ++i) bytes.push_back(alphabet[random() % alphabet.size()]);
      if (random() % 2) bytes.insert(bytes.end(), needle.begin(), needle.end());
    }
    for (CFStringEncoding encoding : encodings) {
      const bool expected = decodedContains(bytes, encoding, needle);
      ASSERT_EQ(EncodedText(bytes, encoding).contains(needle), expected)
          << std::string(bytes.begin(), bytes.end()) << " in " << encoding;
      const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      expected ? ++found : (raw.find(needle) != std::string_view::npos ? ++hidden : 0u);
    }
  }
  // Both answers were met many times.
  EXPECT_GT(found, 1000u);
  EXPECT_GT(hidden, 100u);
}

}  // namespace
}  // namespace qimu
