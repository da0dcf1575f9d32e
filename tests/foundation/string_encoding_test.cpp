/*
 * Checks the conversion between UTF-8 text and encoded bytes, and the lookups that turn encoding
 * values into charset names, display names and string class values and back. The tests are mostly
 * tables: each row carries a label for SCOPED_TRACE, and one loop runs the same expectations over
 * the rows. Byte strings are written as hex and built by hexData. Conversions are strict in both
 * directions: input that cannot be converted whole gives std::nullopt, while empty input gives an
 * empty result. Decoding and encoding share converters kept per thread, so some tests run
 * conversions after a failure and on several threads at once.
 */
#include "platform/foundation/string_encoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qimu {
namespace {

// Reads two digits at a time, so "d6d0" gives the bytes 0xD6 and 0xD0. The bound i + 1 < size()
// also holds for an empty string, and a single digit left at the end is dropped. Spaces must be
// removed first: in "20 6f6b" the second pair would be " 6", which std::stoi reads as 6, and the
// later digits would be paired wrongly.
Data hexData(std::string_view hex) {
  Data out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// Text and the bytes it has in an encoding (computed with an independent converter).
struct Sample {
  const char* label;
  CFStringEncoding encoding;
  const char* text;
  const char* hex;
};

// Each row must hold in both directions, so the bytes have to be the very ones the encoder writes.
// The last row therefore starts with the mark fffe and goes on in little-endian order: the encoder
// writes the mark, and the decoder takes it away again.
const Sample kSamples[] = {
    // "镕" is outside GB 2312; "€" is CP936's single byte 0x80.
    {"GBK", kCFStringEncodingGBK_95, "中文镕 ok", "d6d0cec4e94620 6f6b"},
    {"CP936", kCFStringEncodingDOSChineseSimplif, "中文€", "d6d0cec480"},
    // GB 18030 writes characters outside the BMP in four bytes.
    {"GB18030", kCFStringEncodingGB_18030_2000, "中文镕😀", "d6d0cec4e9469439fc36"},
    {"EUC-CN", kCFStringEncodingEUC_CN, "中文。", "d6d0cec4a1a3"},
    {"Big5", kCFStringEncodingBig5, "中文", "a4a4a4e5"},
    {"Big5-E", kCFStringEncodingBig5_E, "中文€碁", "a4a4a4e5a3e1f9d6"},
    {"Big5-HKSCS", kCFStringEncodingBig5_HKSCS_1999, "中文嘅", "a4a4a4e59def"},
    {"UTF-8", kCFStringEncodingUTF8, "中文😀", "e4b8ade69687f09f9880"},
    {"Latin-1", kCFStringEncodingISOLatin1, "café", "636166e9"},
    {"ASCII", kCFStringEncodingASCII, "plain ~", "706c61696e207e"},
    {"UTF-16LE", kCFStringEncodingUTF16LE, "中😀", "2d4e3dd800de"},
    {"UTF-16BE", kCFStringEncodingUTF16BE, "中😀", "4e2dd83dde00"},
    {"UTF-16 with mark", kCFStringEncodingUnicode, "中a", "fffe2d4e6100"},
};

std::string withoutSpaces(std::string s) {
  std::erase(s, ' ');
  return s;
}

TEST(StringEncodingTest, EncodesAndDecodesEachEncodingExactly) {
  for (const auto& s : kSamples) {
    SCOPED_TRACE(s.label);
    const Data bytes = hexData(withoutSpaces(s.hex));
    EXPECT_EQ(encodeString(s.text, s.encoding), bytes);
    EXPECT_EQ(decodeString(bytes, s.encoding), s.text);
  }
}

// Long texts, whose characters are carried to UTF-8 a piece at a time: pairs of UTF-16 units
// that fall across two pieces, and texts longer in UTF-8 than the room first made for them
// (characters of three bytes written with one byte, an escape-based encoding), come out whole.
TEST(StringEncodingTest, LongTextsComeOutWhole) {
  struct Case {
    const char* label;
    CFStringEncoding encoding;
    std::string unit;  // repeated to make the text
    // False where the last character is one byte: taking that byte away leaves a shorter but valid
    // text, which rightly decodes. In the ISO-2022-JP row the unit ends in "a", a single byte
    // after the escape back to ASCII.
    bool lastCharacterIsSeveralBytes;  // so a text cut by a byte fails
  };
  const Case cases[] = {
      {"GB18030, characters beyond the BMP", kCFStringEncodingGB_18030_2000, "a😀中", true},
      {"UTF-16LE, pairs of units", kCFStringEncodingUTF16LE, "😀x", true},
      {"UTF-32BE", kCFStringEncodingUTF32BE, "😀中", true},
      {"Windows Latin 1, the euro in one byte", kCFStringEncodingWindowsLatin1, "€‰", false},
      {"Shift JIS, half-width katakana in one byte", kCFStringEncodingShiftJIS, "ｱｲｳ", false},
      {"ISO-2022-JP, escapes", kCFStringEncodingISO_2022_JP, "日本a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string text;
    // The repeats make the decoded text much larger than its bytes in some rows: "ｱｲｳ" takes 3
    // bytes in Shift JIS and 9 in UTF-8, so 9003 bytes decode to 27009.
    for (int i = 0; i < 3001; ++i) text += c.unit;
    const std::optional<Data> bytes = encodeString(text, c.encoding);
    // Must be an ASSERT, since the lines after it dereference the optional.
    ASSERT_TRUE(bytes);
    EXPECT_EQ(decodeString(*bytes, c.encoding), text);
    // One byte missing at the end: a character cut short fails the whole text.
    if (c.lastCharacterIsSeveralBytes) {
      const Data cut(bytes->begin(), bytes->end() - 1);
      EXPECT_FALSE(decodeString(cut, c.encoding));
    }
  }
}

// An empty result has to stay distinct from std::nullopt, which means failure. The table includes
// the UTF-16 row with a mark, so this also fixes that empty text is encoded to no bytes at all,
// without a lone mark.
TEST(StringEncodingTest, EmptyInputGivesEmptyOutput) {
  for (const auto& s : kSamples) {
    SCOPED_TRACE(s.label);
    EXPECT_EQ(decodeString(Data(), s.encoding), "");
    EXPECT_EQ(encodeString("", s.encoding), Data());
  }
}

// One bad byte anywhere gives std::nullopt: neither the valid part before it nor a replacement
// character comes back.
TEST(StringEncodingTest, InvalidBytesFailTheWholeText) {
  struct Case {
    const char* label;
    CFStringEncoding encoding;
    const char* hex;
  };
  // Several rows begin with a valid character, so that a decoder returning what it had read so far
  // would be caught: "a4a4ff" is 中 followed by a stray byte. Others are valid in a wider encoding:
  // "8140" is a GBK pair, but its lead byte lies below the EUC-CN range. "f4908080" works out to
  // U+110000, one past the last code point, and "3dd86100" is the high surrogate D83D followed by
  // "a" instead of a low one.
  const Case cases[] = {
      {"GBK lead byte at the end", kCFStringEncodingGBK_95, "d6d0cec4d6"},
      {"GBK 0xFF in the middle of a page", kCFStringEncodingGBK_95, "d6d0ffcec4"},
      {"GBK lead byte before a space", kCFStringEncodingGBK_95, "d620"},
      {"CP936 0xFF", kCFStringEncodingDOSChineseSimplif, "ff"},
      {"GB 18030 four-byte form cut short", kCFStringEncodingGB_18030_2000, "9439fc"},
      {"GB 18030 0x80", kCFStringEncodingGB_18030_2000, "80"},
      {"EUC-CN given a GBK-only character", kCFStringEncodingEUC_CN, "d6d0e946"},
      {"EUC-CN lead byte before an ASCII byte", kCFStringEncodingEUC_CN, "a140"},
      {"EUC-CN given a GBK pair with a low lead byte", kCFStringEncodingEUC_CN, "8140"},
      {"EUC-CN stray 0x80", kCFStringEncodingEUC_CN, "80"},
      {"Big5 stray 0xFF", kCFStringEncodingBig5, "a4a4ff"},
      {"Big5 lead byte before a space", kCFStringEncodingBig5, "a420"},
      {"Big5-E stray 0x80", kCFStringEncodingBig5_E, "80"},
      {"UTF-8 overlong NUL", kCFStringEncodingUTF8, "c080"},
      {"UTF-8 encoded surrogate", kCFStringEncodingUTF8, "eda080"},
      {"UTF-8 sequence cut short", kCFStringEncodingUTF8, "61e4b8"},
      {"UTF-8 past U+10FFFF", kCFStringEncodingUTF8, "f4908080"},
      {"UTF-8 0xFF", kCFStringEncodingUTF8, "ff"},
      {"ASCII high byte", kCFStringEncodingASCII, "6180"},
      {"UTF-16LE odd byte count", kCFStringEncodingUTF16LE, "2d4e61"},
      {"UTF-16LE lone surrogate", kCFStringEncodingUTF16LE, "3dd86100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decodeString(hexData(c.hex), c.encoding), std::nullopt);
  }
}

TEST(StringEncodingTest, LatinOneAcceptsEveryByte) {
  Data all;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  // The bytes include 0x00, so the decoded text has to carry its length and not stop at the first
  // NUL.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  const auto text = decodeString(all, kCFStringEncodingISOLatin1);
  ASSERT_TRUE(text.has_value());
  // The way back proves that the 256 bytes became different characters, without a table of the
  // expected text.
  EXPECT_EQ(encodeString(*text, kCFStringEncodingISOLatin1), all);
}

TEST(StringEncodingTest, TextWithoutAFormInTheEncodingFails) {
  struct Case {
    const char* label;
    CFStringEncoding encoding;
    const char* text;
  };
  // The first three rows and the one with "a\xff" begin with characters that do have a form, so
  // returning the converted beginning would be caught. The last row is the first two bytes of 中
  // (e4b8ad): encoding UTF-8 as UTF-8 still checks the text and is not a plain copy.
  const Case cases[] = {
      {"Chinese to Latin-1", kCFStringEncodingISOLatin1, "abc中"},
      {"accented letter to ASCII", kCFStringEncodingASCII, "café"},
      {"emoji to GBK", kCFStringEncodingGBK_95, "中😀"},
      {"GBK-only character to EUC-CN", kCFStringEncodingEUC_CN, "镕"},
      {"Cantonese character to Big5", kCFStringEncodingBig5, "嘅"},
      {"invalid UTF-8 to GBK", kCFStringEncodingGBK_95, "a\xff"},
      {"invalid UTF-8 to UTF-8", kCFStringEncodingUTF8, "\xe4\xb8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(encodeString(c.text, c.encoding), std::nullopt);
  }
}

TEST(StringEncodingTest, AFailedConversionDoesNotSpoilTheNextOne) {
  // Each thread reuses one converter per encoding; a stop on bad input must not leave it
  // half-way through a character.
  EXPECT_EQ(decodeString(hexData("d6"), kCFStringEncodingGBK_95), std::nullopt);
  // If the converter still held the lead byte d6 from the call before, it would pair it with ce
  // and leave c4 over, and 文 would not come out.
  EXPECT_EQ(decodeString(hexData("cec4"), kCFStringEncodingGBK_95), "文");
  EXPECT_EQ(encodeString("中😀", kCFStringEncodingGBK_95), std::nullopt);
  // The same rule for the encoding direction, after a text whose second character has no GBK form.
  EXPECT_EQ(encodeString("文", kCFStringEncodingGBK_95), hexData("cec4"));
}

TEST(StringEncodingTest, ThreadsConvertAtTheSameTime) {
  const Data gbk = hexData("d6d0cec4e946");
  // The threads count mismatches in an atomic and the test checks the total once, after the joins;
  // it stays 0 over 4 threads with 300 rounds of two conversions each.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        if (decodeString(gbk, kCFStringEncodingGBK_95) != "中文镕") ++wrong;
        // These three characters have the same two-byte forms in GB 18030 as in GBK, so one byte
        // string serves both the decoding and the encoding check.
        if (encodeString("中文镕", kCFStringEncodingGB_18030_2000) != gbk) ++wrong;
      }
    });
  }
  // The threads hold references to gbk and wrong, so they must be joined before these locals go
  // away and before the total is read.
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(StringEncodingTest, ByteOrderMarks) {
  struct Case {
    const char* label;
    CFStringEncoding encoding;
    // Passed as the third argument of decodeString. It matters for a UTF-8 mark, which is dropped
    // only when true, and for UTF-16 without a mark, read as big-endian when true and
    // little-endian when false.
    bool external;
    const char* hex;
    std::string text;
  };
  // Where a mark is kept it appears in the text as U+FEFF, the bytes ef bb bf in UTF-8. Those
  // literals are split before "a" because a hex escape takes in every hex digit that follows, and
  // "\xbfa" would be read as one escape.
  const Case cases[] = {
      {"UTF-8 mark dropped as external representation", kCFStringEncodingUTF8, true, "efbbbf61",
       "a"},
      {"UTF-8 mark kept otherwise", kCFStringEncodingUTF8, false, "efbbbf61",
       "\xef\xbb\xbf"
       "a"},
      {"UTF-16 big-endian mark", kCFStringEncodingUnicode, false, "feff4e2d", "中"},
      {"UTF-16 little-endian mark", kCFStringEncodingUnicode, true, "fffe2d4e", "中"},
      {"UTF-16 external without a mark is big-endian", kCFStringEncodingUnicode, true, "4e2d",
       "中"},
      {"UTF-16 without a mark is little-endian", kCFStringEncodingUnicode, false, "2d4e", "中"},
      {"UTF-32 big-endian mark", kCFStringEncodingUTF32, false, "0000feff0001f600", "😀"},
      {"UTF-16BE never looks for a mark", kCFStringEncodingUTF16BE, true, "feff0061",
       "\xef\xbb\xbf"
       "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decodeString(hexData(c.hex), c.encoding, c.external), c.text);
  }
}

TEST(StringEncodingTest, UnavailableEncodingsFailQuietly) {
  EXPECT_TRUE(CFStringIsEncodingAvailable(kCFStringEncodingGB_18030_2000));
  EXPECT_TRUE(CFStringIsEncodingAvailable(kCFStringEncodingUnicode));
  EXPECT_FALSE(CFStringIsEncodingAvailable(kCFStringEncodingNonLossyASCII));
  EXPECT_FALSE(CFStringIsEncodingAvailable(kCFStringEncodingInvalidId));
  // 0x61 is a plain ASCII "a", so the failure comes from the encoding and not from the bytes.
  EXPECT_EQ(decodeString(hexData("61"), kCFStringEncodingNonLossyASCII), std::nullopt);
  EXPECT_EQ(decodeString(hexData("61"), kCFStringEncodingInvalidId), std::nullopt);
  EXPECT_EQ(encodeString("a", 0x7777), std::nullopt);
}

TEST(StringEncodingTest, CharsetNamesGiveEncodings) {
  struct Case {
    const char* name;
    CFStringEncoding encoding;
  };
  // Case is ignored and aliases are accepted, but nothing is trimmed or guessed: "utf-8 " with a
  // space at its end and "gb 2312" with one inside are unknown. Related names stay apart: gb2312
  // means EUC-CN, gbk means GBK and cp936 means the DOS encoding, even though these overlap for
  // common characters.
  const Case cases[] = {
      {"gb2312", kCFStringEncodingEUC_CN},
      {"GB2312", kCFStringEncodingEUC_CN},
      {"euc-cn", kCFStringEncodingEUC_CN},
      {"gbk", kCFStringEncodingGBK_95},
      {"x-gbk", kCFStringEncodingGBK_95},
      {"GB18030", kCFStringEncodingGB_18030_2000},
      {"cp936", kCFStringEncodingDOSChineseSimplif},
      {"Windows-936", kCFStringEncodingDOSChineseSimplif},
      {"big5", kCFStringEncodingBig5},
      {"BIG5-HKSCS", kCFStringEncodingBig5_HKSCS_1999},
      {"utf-8", kCFStringEncodingUTF8},
      {"UTF8", kCFStringEncodingUTF8},
      {"iso-8859-1", kCFStringEncodingISOLatin1},
      {"Latin1", kCFStringEncodingISOLatin1},
      {"us-ascii", kCFStringEncodingASCII},
      {"windows-1252", kCFStringEncodingWindowsLatin1},
      {"utf-16", kCFStringEncodingUnicode},
      {"shift_jis", kCFStringEncodingShiftJIS},
      {"x-unknown", kCFStringEncodingInvalidId},
      {"", kCFStringEncodingInvalidId},
      {"gb 2312", kCFStringEncodingInvalidId},
      {"utf-8 ", kCFStringEncodingInvalidId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CFStringConvertIANACharSetNameToEncoding(c.name), c.encoding);
  }
}

TEST(StringEncodingTest, EncodingsGiveTheirNames) {
  struct Case {
    CFStringEncoding encoding;
    // Empty where the encoding has no charset name. Big5-E is such a case and still has a display
    // name; an unknown value has neither, and its display name is the empty string.
    std::optional<std::string> iana;
    std::string display;
  };
  const Case cases[] = {
      {kCFStringEncodingUTF8, "UTF-8", "Unicode (UTF-8)"},
      {kCFStringEncodingISOLatin1, "ISO-8859-1", "Western (ISO Latin 1)"},
      {kCFStringEncodingASCII, "US-ASCII", "Western (ASCII)"},
      {kCFStringEncodingGB_18030_2000, "GB18030", "Chinese (GB 18030)"},
      {kCFStringEncodingGBK_95, "GBK", "Chinese (GBK)"},
      {kCFStringEncodingDOSChineseSimplif, "cp936", "Simplified Chinese (Windows, DOS)"},
      {kCFStringEncodingEUC_CN, "GB2312", "Simplified Chinese (GB 2312)"},
      {kCFStringEncodingBig5, "Big5", "Traditional Chinese (Big 5)"},
      {kCFStringEncodingBig5_HKSCS_1999, "Big5-HKSCS", "Traditional Chinese (Big 5 HKSCS)"},
      {kCFStringEncodingBig5_E, std::nullopt, "Traditional Chinese (Big 5-E)"},
      {0x7777, std::nullopt, ""},
      {kCFStringEncodingInvalidId, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    EXPECT_EQ(CFStringConvertEncodingToIANACharSetName(c.encoding), c.iana);
    EXPECT_EQ(CFStringGetNameOfEncoding(c.encoding), c.display);
    // A name always leads back to its own encoding.
    if (c.iana) {
      EXPECT_EQ(CFStringConvertIANACharSetNameToEncoding(*c.iana), c.encoding);
    }
  }
  // This function takes a string class value, not a Core Foundation one, so the same encoding is
  // passed here in its other numbering.
  EXPECT_EQ(localizedNameOfStringEncoding(0x80000632), "Chinese (GB 18030)");
  EXPECT_EQ(localizedNameOfStringEncoding(NSUTF8StringEncoding), "Unicode (UTF-8)");
}

TEST(StringEncodingTest, CoreFoundationAndStringClassValuesConvert) {
  struct Case {
    CFStringEncoding cf;
    NSStringEncoding ns;
  };
  // The first rows have named constants on both sides, with unrelated numbers, so they need a
  // table. The rows with hex values follow Foundation's rule for the others: the Core Foundation
  // value with the top bit set.
  const Case cases[] = {
      {kCFStringEncodingASCII, NSASCIIStringEncoding},
      {kCFStringEncodingUTF8, NSUTF8StringEncoding},
      {kCFStringEncodingISOLatin1, NSISOLatin1StringEncoding},
      {kCFStringEncodingUnicode, NSUnicodeStringEncoding},
      {kCFStringEncodingWindowsLatin1, NSWindowsCP1252StringEncoding},
      {kCFStringEncodingMacRoman, NSMacOSRomanStringEncoding},
      {kCFStringEncodingEUC_JP, NSJapaneseEUCStringEncoding},
      {kCFStringEncodingUTF16BE, NSUTF16BigEndianStringEncoding},
      {kCFStringEncodingUTF32LE, NSUTF32LittleEndianStringEncoding},
      {kCFStringEncodingGB_18030_2000, 0x80000632},
      {kCFStringEncodingGBK_95, 0x80000631},
      {kCFStringEncodingDOSChineseSimplif, 0x80000421},
      {kCFStringEncodingBig5_E, 0x80000A09},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cf);
    EXPECT_EQ(CFStringConvertEncodingToNSStringEncoding(c.cf), c.ns);
    EXPECT_EQ(CFStringConvertNSStringEncodingToEncoding(c.ns), c.cf);
  }
  EXPECT_EQ(CFStringConvertEncodingToNSStringEncoding(kCFStringEncodingInvalidId),
            kCFStringEncodingInvalidId);
  // The last value does not fit in 32 bits. Cut down to its low 32 bits it would be 0x80000632,
  // which is GB 18030, so it is refused only if the upper bits are looked at.
  for (NSStringEncoding ns : {NSStringEncoding{0}, NSStringEncoding{99},
                              NSStringEncoding{0xffffffff}, NSStringEncoding{0x180000632}}) {
    SCOPED_TRACE(ns);
    EXPECT_EQ(CFStringConvertNSStringEncodingToEncoding(ns), kCFStringEncodingInvalidId);
  }
}

}  // namespace
}  // namespace qimu
