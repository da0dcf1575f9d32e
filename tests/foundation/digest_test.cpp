#include "platform/foundation/digest.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/base64.h"

namespace qimu {
namespace {

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(DigestTest, Md5KnownAnswers) {
  // The test suite of RFC 1321.
  struct Case {
    std::string input;
    const char* md5;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {repeat("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(md5Hex(c.input), c.md5) << '"' << c.input << '"';
    EXPECT_EQ(md5Hex(dataFromString(c.input)), c.md5) << '"' << c.input << '"';
  }
}

TEST(DigestTest, Sha1KnownAnswers) {
  // The tests of RFC 3174, the million "a" included.
  struct Case {
    std::string input;
    const char* sha1;
  } cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {repeat("0123456701234567012345670123456701234567012345670123456701234567", 10),
       "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sha1Hex(c.input), c.sha1) << c.input.size() << " bytes";
    EXPECT_EQ(sha1Hex(dataFromString(c.input)), c.sha1) << c.input.size() << " bytes";
  }
}

TEST(DigestTest, DigestsCoverEveryByteIncludingZeroAndHighBytes) {
  // Text and byte forms agree, and nothing stops at an embedded NUL or sign-extends 0x80..0xFF.
  const std::string text("a\0b\xff\x80", 5);
  const Data bytes = {'a', 0, 'b', 0xff, 0x80};
  EXPECT_EQ(md5(text), md5(bytes));
  EXPECT_EQ(sha1(text), sha1(bytes));
  EXPECT_NE(md5(text), md5(std::string_view("a")));
  EXPECT_NE(md5(bytes), md5(Data{'a', 0, 'b', 0xff}));
}

TEST(DigestTest, HexStringIsTwoLowerCaseDigitsPerByte) {
  EXPECT_EQ(hexString(Data{0x0A, 0xFF}), "0aff");
  EXPECT_EQ(hexString(Data{0x00, 0x01, 0x10, 0xAB}), "000110ab");
  EXPECT_EQ(hexString(Data{}), "");
}

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
  // RFC 4648 section 10.
  struct Case {
    const char* plain;
    const char* encoded;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64Encode(std::string_view(c.plain)), c.encoded);
    auto decoded = base64Decode(c.encoded);
    ASSERT_TRUE(decoded.has_value()) << c.encoded;
    EXPECT_EQ(stringFromData(*decoded), c.plain);
  }
}

TEST(Base64Test, EveryByteValueRoundTripsAndUsesBothHighCharacters) {
  Data all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  for (size_t cut = 0; cut <= 3; ++cut) {  // every length of the last group
    Data bytes(all.begin(), all.end() - static_cast<long>(cut));
    std::string text = base64Encode(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(base64Decode(text), bytes) << cut;
  }
  EXPECT_EQ(base64Encode(Data{0xFB, 0xFF}), "+/8=");
  EXPECT_EQ(base64Decode("+/8="), (Data{0xFB, 0xFF}));
}

TEST(Base64Test, StrictDecodingRejectsMalformedText) {
  const char* bad[] = {
      "Zg",          // missing padding
      "Zg=",         // length not a multiple of 4
      "Z===",        // three pads
      "====",        // padding only
      "Zg==Zm9v",    // data after the padding
      "Zm=v",        // padding in the middle of a group
      "Zm9vY m8",    // white space
      "Zm9vYmF\n",   // line end
      "Zm9-",        // URL-safe alphabet
      "Zh==",        // unused bits before the padding not zero
      "Zm9=",        // likewise for a two-byte group
      "Zm\xc3\xa9",  // non-ASCII
  };
  for (const char* text : bad) EXPECT_EQ(base64Decode(text), std::nullopt) << text;
}

}  // namespace
}  // namespace qimu
