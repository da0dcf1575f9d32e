/*
 * Checks the functions that append numbers and text to the end of a byte buffer, and the two
 * checksums computed over such a buffer. Numbers wider than their field lose their high bits, and
 * negative ones are written in two's complement.
 */
#include "common/crypto/nsmutabledata_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qimu {
namespace {

TEST(NSMutableDataBytesTest, Appenders) {
  struct Case {
    const char* name;
    // The appenders take different argument types, so each row wraps its call in a lambda with one
    // common signature. For example, append16BE keeps only 0x2345 of 0x12345 and writes 23 45.
    std::function<void(Data&)> append;
    Data bytes;
  } cases[] = {
      {"append8B -1", [](Data& d) { append8B(d, -1); }, {0xFF}},
      {"append8B 127", [](Data& d) { append8B(d, 127); }, {0x7F}},
      {"appendU8B", [](Data& d) { appendU8B(d, 0x80); }, {0x80}},
      {"appendByte low byte", [](Data& d) { appendByte(d, 0x1234); }, {0x34}},
      {"appendByte negative", [](Data& d) { appendByte(d, -2); }, {0xFE}},
      {"append16BE", [](Data& d) { append16BE(d, 0x12345); }, {0x23, 0x45}},
      {"append16BE negative", [](Data& d) { append16BE(d, -2); }, {0xFF, 0xFE}},
      {"append16LE", [](Data& d) { append16LE(d, 0x1234); }, {0x34, 0x12}},
      {"append32BE", [](Data& d) { append32BE(d, 0x01020304); }, {0x01, 0x02, 0x03, 0x04}},
      {"append32BE negative", [](Data& d) { append32BE(d, -2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
      {"appendUTF8String", [](Data& d) { appendUTF8String(d, "aé"); }, {'a', 0xC3, 0xA9}},
      {"appendUTF8String empty", [](Data& d) { appendUTF8String(d, ""); }, {}},
  };
  for (const auto& c : cases) {
    Data data = {0xAA};  // appenders keep what is there
    c.append(data);
    Data expected = {0xAA};
    expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(data, expected) << c.name;
  }
}

TEST(NSMutableDataBytesTest, Crc16Modbus) {
  struct Case {
    Data bytes;
    // Empty input returns the starting value 0xFFFF. The result is a number, not a byte order:
    // Modbus sends the low byte first, so 0xCDC5 travels as C5 CD.
    uint16_t crc;
  } cases[] = {
      {{}, 0xFFFF},
      {{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0x4B37},  // the standard check value
      {{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, 0xCDC5},           // a device request frame
      {{0x00}, 0x40BF},
  };
  for (const auto& c : cases) EXPECT_EQ(crc16(c.bytes), c.crc) << c.bytes.size();
}

TEST(NSMutableDataBytesTest, Crc8IsTheXorOfAllBytes) {
  EXPECT_EQ(crc8(Data{0x01, 0x02, 0x04}), 0x07);
  EXPECT_EQ(crc8(Data{0x5A}), 0x5A);
  // Equal bytes cancel out, so a result of zero says nothing about the data being empty or zero.
  EXPECT_EQ(crc8(Data{0x5A, 0x5A}), 0x00);
  // Empty data prints a message and returns 255. That value is no certain sign of an error,
  // because a single 0xFF byte has the same checksum.
  testing::internal::CaptureStdout();
  EXPECT_EQ(crc8(Data{}), 255);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "In  cor_ap_checksum the input pointer is null !!!! \n ");
}

}  // namespace
}  // namespace qimu
