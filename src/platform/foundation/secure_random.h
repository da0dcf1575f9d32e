#pragma once
// Cryptographic-quality random bytes from the operating system.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/foundation/data.h"

namespace qimu {

// A uniformly distributed 32-bit value.
uint32_t secureRandom32();

// Overwrites every byte of `bytes` (its size is kept).
void fillSecureRandom(std::span<uint8_t> bytes);
void fillSecureRandom(Data& bytes);

// `byteCount` random bytes as lower-case hex (a token, a key, a nonce, a file name).
std::string secureRandomHex(size_t byteCount);

}  // namespace qimu
