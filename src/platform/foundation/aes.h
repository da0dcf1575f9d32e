#pragma once
// AES-256 in cipher block chaining mode with PKCS#7 padding, one call per message.
//
// The key is at most 32 bytes; a shorter key is padded with zero bytes to 32 (so the empty key
// is 32 zero bytes). The initialisation vector is 16 bytes, or empty for the all-zero vector.
// A zero vector with a fixed key enciphers equal messages equally: fine for obscuring stored
// data, not for secrets.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/foundation/data.h"

namespace qimu {

inline constexpr size_t kAes256KeySize = 32;
inline constexpr size_t kAesBlockSize = 16;

// The ciphertext (always 1 to 16 bytes longer than the input, a whole number of blocks), or
// nullopt for a key longer than 32 bytes or a vector that is neither empty nor 16 bytes.
std::optional<Data> aes256CbcEncrypt(std::span<const uint8_t> plain, std::span<const uint8_t> key,
                                     std::span<const uint8_t> iv = {});

// The plaintext, or nullopt for a bad key or vector, a ciphertext that is empty or not a whole
// number of blocks, or padding that does not check (the usual result of a wrong key).
std::optional<Data> aes256CbcDecrypt(std::span<const uint8_t> cipher, std::span<const uint8_t> key,
                                     std::span<const uint8_t> iv = {});

}  // namespace qimu
