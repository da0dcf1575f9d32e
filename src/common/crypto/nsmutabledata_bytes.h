#pragma once
// Appenders of bytes and numbers for building binary data, and two checksums (the data
// category BYTES of mutable data).
#include <cstdint>
#include <string_view>

#include "platform/foundation/data.h"

namespace qimu {

// One byte.
void append8B(Data& data, int8_t value);
void appendU8B(Data& data, uint8_t value);
void appendByte(Data& data, int value);  // its low byte
// The low 16 bits, most (BE) or least (LE) significant byte first.
void append16BE(Data& data, int value);
void append16LE(Data& data, int value);
// All 32 bits, most significant byte first.
void append32BE(Data& data, int value);
// The text's UTF-8 bytes, without a terminator.
void appendUTF8String(Data& data, std::string_view text);

// CRC-16/MODBUS of all bytes: initial value 0xFFFF, reflected polynomial 0xA001, least
// significant bit first, no final XOR. Empty data gives 0xFFFF.
uint16_t crc16(const Data& data);
// The XOR of all bytes. Empty data prints a notice to standard output and gives 255.
uint8_t crc8(const Data& data);

}  // namespace qimu
