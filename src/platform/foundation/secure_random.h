#pragma once
// Cryptographic-quality random bytes from the operating system.
#include <cstdint>
#include <span>

#include "platform/foundation/data.h"

namespace qimu {

// A uniformly distributed 32-bit value.
uint32_t secureRandom32();

// Overwrites every byte of `bytes` (its size is kept).
void fillSecureRandom(std::span<uint8_t> bytes);
void fillSecureRandom(Data& bytes);

}  // namespace qimu
