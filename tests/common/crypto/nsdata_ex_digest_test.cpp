/*
 * Compares the hexadecimal, digest and Base64 functions with tables of inputs and known results,
 * naming the failing row through SCOPED_TRACE. The Base64 decoder accepts bytes or a string view
 * and has no error result: malformed text simply yields the bytes that could be decoded before it
 * stopped.
 */
#include "common/crypto/nsdata_ex_digest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qimu {
namespace {

using std::string;

TEST(NSDataExDigestTest, HexTextsWithAndWithoutLeadingZeros) {
  struct Case {
    Data bytes;
    // The normal form drops the leading zero of each byte, so 10 01 ab becomes "10" + "1" + "ab".
    // It cannot be turned back into bytes: 0x11 and the pair 0x01, 0x01 both read "11".
    string hex, normal;
  } cases[] = {
      {{0x0A, 0xFF}, "0aff", "aff"}, {{}, "", ""},
      {{0x00}, "00", "0"},           {{0x10, 0x01, 0xAB}, "1001ab", "101ab"},
      {{0x0F, 0xF0}, "0ff0", "ff0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(hexStringValue(c.bytes), c.hex);
    EXPECT_EQ(normalStringValue(c.bytes), c.normal);
  }
}

TEST(NSDataExDigestTest, DigestsMatchTheStandardVectors) {
  struct Case {
    string input, md5, sha1;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
       "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Data bytes = dataFromString(c.input);
    const Data md5 = md5Digest(bytes);
    const Data sha1 = sha1Digest(bytes);
    // Checking the raw lengths first keeps a digest of the wrong size from showing up only as a
    // confusing text mismatch.
    ASSERT_EQ(md5.size(), 16u);
    ASSERT_EQ(sha1.size(), 20u);
    EXPECT_EQ(hexStringValue(md5), c.md5);
    EXPECT_EQ(md5DigestString(bytes), c.md5);
    EXPECT_EQ(hexStringValue(sha1), c.sha1);
  }
}

TEST(NSDataExDigestTest, Base64EncodesTheStandardVectors) {
  struct Case {
    // Lengths from zero to six cover each remainder of a division by three: one byte left over
    // gives "==", two give "=", none gives no padding.
    string input, encoded;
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
    SCOPED_TRACE(c.input);
    EXPECT_EQ(base64Encoded(dataFromString(c.input)), c.encoded);
    EXPECT_EQ(base64Decoded(dataFromString(c.encoded)), dataFromString(c.input));
  }
  // No line breaks however long the data.
  const string longText(1000, 'x');
  // A thousand bytes become 334 groups of four, 1336 characters, far beyond the 76 at which MIME
  // encoders break lines.
  EXPECT_EQ(base64Encoded(dataFromString(longText)).find('\n'), string::npos);
}

TEST(NSDataExDigestTest, Base64DecodingIsLenient) {
  struct Case {
    string text, decoded;
  } cases[] = {
      // Characters outside the alphabet are skipped, wherever they stand.
      {"Zm9v\r\nYmFy", "foobar"},
      {"  Zm 9v\tYm\nFy  ", "foobar"},
      {"Zm9v-_.YmFy", "foobar"},
      // A last group without "=" is dropped.
      {"Zm9vYg", "foo"},
      {"Zm9vYmE", "foo"},
      {"Zm9vY", "foo"},
      // The first "=" ends the decoding, with one or two bytes from a partial group.
      {"Zg==Zm9v", "f"},
      {"Zm8=Zm9v", "fo"},
      {"Zg=", "f"},
      {"Zm9v=Zm9v", "foo"},
      {"Z=", ""},
      {"====", ""},
      {"", ""},
      {"!!!", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A partial group counts only when "=" closes it: "Zg=" gives "f", but the "Yg" that ends
    // "Zm9vYg" is lost. "Z=" gives nothing because one character carries six bits, less than a
    // byte.
    EXPECT_EQ(base64Decoded(dataFromString(c.text)), dataFromString(c.decoded));
    EXPECT_EQ(base64Decoded(std::string_view(c.text)), dataFromString(c.decoded));
  }
}

TEST(NSDataExDigestTest, Base64RoundTripsEveryByteValue) {
  Data all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  // Lengths 1, 2 and 3 take the three padding forms. 255 is 85 whole groups, and 256 leaves one
  // byte over and is the only length that includes 0xFF.
  for (size_t length : {size_t{1}, size_t{2}, size_t{3}, size_t{255}, size_t{256}}) {
    SCOPED_TRACE(length);
    const Data bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(base64Decoded(dataFromString(base64Encoded(bytes))), bytes);
  }
}

}  // namespace
}  // namespace qimu
