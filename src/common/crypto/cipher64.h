#pragma once
// The kit's own 64-bit block cipher: a 7-byte (56-bit) key, ten Feistel rounds over two 32-bit
// halves and a 256-byte substitution table. It works in place on whole 8-byte blocks and chains
// the blocks of one call: the key of every block after the first is derived from the caller's
// key and the halves of the block before, so a buffer deciphers only from the start of the
// call that enciphered it. It is an obfuscation cipher of stored data, not one for secrets.
#include <cstddef>
#include <cstdint>

namespace qimu {

inline constexpr size_t kCipher64KeySize = 7;
inline constexpr size_t kCipher64BlockSize = 8;

// Enciphers the blocks at offsets 0, 8, 16 ... below `length`. A length that is not a multiple
// of 8 also covers the bytes up to the next multiple of 8, which the caller provides
// (zero-filled). A length of 0 does nothing. `key` points to 7 bytes.
void cipher64_encrypt(const uint8_t* key, uint8_t* buffer, size_t length);

// The inverse of cipher64_encrypt with the same key, length and buffer rules.
void cipher64_decrypt(const uint8_t* key, uint8_t* buffer, size_t length);

// The round function: a 32-bit half mixed with a 32-bit subkey.
uint32_t cipher64_round(uint32_t half, uint32_t subkey);

// `length` rounded up to the next multiple of 8 (unchanged when already one).
constexpr size_t cipher64_padded_length(size_t length) {
  return (length + 7) / 8 * 8;
}

}  // namespace qimu
