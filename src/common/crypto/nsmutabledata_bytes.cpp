/*
 * Builds binary data by appending numbers and text at its end in a chosen byte order, and computes
 * two checksums over finished data. The checksums only read the data, so a caller appends the
 * result itself.
 */
#include "common/crypto/nsmutabledata_bytes.h"

#include <cstdio>

namespace qimu {

void append8B(Data& data, int8_t value) {
  data.push_back(static_cast<uint8_t>(value));
}

void appendU8B(Data& data, uint8_t value) {
  data.push_back(value);
}

void appendByte(Data& data, int value) {
  data.push_back(static_cast<uint8_t>(value));
}

void append16BE(Data& data, int value) {
  // Unsigned shifts work on the bit pattern, so -2 is appended as 0xFF 0xFE.
  const auto v = static_cast<uint32_t>(value);
  data.push_back(static_cast<uint8_t>(v >> 8));
  data.push_back(static_cast<uint8_t>(v));
}

void append16LE(Data& data, int value) {
  const auto v = static_cast<uint32_t>(value);
  data.push_back(static_cast<uint8_t>(v));
  data.push_back(static_cast<uint8_t>(v >> 8));
}

void append32BE(Data& data, int value) {
  const auto v = static_cast<uint32_t>(value);
  data.push_back(static_cast<uint8_t>(v >> 24));
  data.push_back(static_cast<uint8_t>(v >> 16));
  data.push_back(static_cast<uint8_t>(v >> 8));
  data.push_back(static_cast<uint8_t>(v));
}

void appendUTF8String(Data& data, std::string_view text) {
  data.insert(data.end(), text.begin(), text.end());
}

uint16_t crc16(const Data& data) {
  uint16_t crc = 0xFFFF;
  for (const uint8_t byte : data) {
    // The register shifts right, so the byte enters at the low end. A single 0xFF turns 0xFFFF
    // into 0xFF00, and eight shifts without a set low bit leave 0x00FF.
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1u) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001u)
                       : static_cast<uint16_t>(crc >> 1);
    }
  }
  return crc;
}

uint8_t crc8(const Data& data) {
  // The answer 255 is also a possible checksum, for example of the single byte 0xFF.
  if (data.empty()) {
    std::printf("In  cor_ap_checksum the input pointer is null !!!! \n ");
    return 255;
  }
  uint8_t sum = 0;
  for (const uint8_t byte : data) sum ^= byte;
  return sum;
}

}  // namespace qimu
