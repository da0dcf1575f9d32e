/*
 * Enciphers and deciphers a buffer in place, in 64-bit blocks under a 56-bit key, with ten rounds
 * that each change one half of the block from the other. Both directions share one loop, which
 * expands the working key into subkeys, runs the rounds and takes the next block's key from the
 * middle of the current block. Blocks therefore depend on those before them and must be processed
 * in order from the first. Each call starts again from the caller's key, so splitting a buffer
 * over two calls gives a different result from a single call.
 */
#include "common/crypto/cipher64.h"

#include <array>
#include <utility>

namespace qimu {
namespace {

// The substitution table, a permutation of 0 ... 255, by rows of 16.
// clang-format off
constexpr std::array<uint8_t, 256> kSubstitution = {
    182, 170, 235, 179, 53,  93,  238, 177, 114, 51,  5,   19,  109, 199, 108, 39,
    37,  84,  233, 76,  222, 195, 33,  57,  169, 171, 214, 223, 232, 113, 148, 174,
    22,  68,  118, 205, 183, 120, 32,  240, 193, 159, 207, 175, 15,  203, 89,  131,
    58,  94,  184, 181, 243, 71,  128, 194, 246, 20,  230, 105, 252, 23,  224, 229,
    121, 249, 18,  191, 60,  180, 102, 173, 247, 101, 149, 244, 78,  2,   160, 7,
    77,  47,  13,  126, 228, 239, 161, 140, 110, 210, 253, 25,  28,  130, 66,  187,
    154, 67,  198, 226, 31,  242, 117, 26,  99,  69,  209, 48,  129, 127, 142, 98,
    59,  164, 251, 30,  95,  188, 176, 64,  139, 116, 56,  138, 196, 115, 156, 9,
    212, 237, 211, 90,  96,  72,  197, 158, 1,   204, 52,  27,  88,  54,  35,  136,
    122, 144, 155, 143, 189, 63,  185, 87,  162, 62,  4,   178, 73,  55,  92,  125,
    97,  74,  166, 103, 236, 124, 14,  150, 221, 227, 44,  86,  8,   12,  141, 43,
    106, 254, 234, 163, 202, 61,  145, 231, 201, 172, 3,   213, 137, 134, 220, 16,
    85,  119, 200, 215, 151, 36,  70,  157, 10,  29,  34,  217, 255, 91,  82,  216,
    0,   250, 83,  38,  41,  46,  42,  17,  192, 111, 79,  123, 40,  153, 65,  146,
    219, 248, 80,  168, 81,  165, 75,  147, 135, 218, 6,   133, 45,  186, 11,  152,
    112, 107, 190, 241, 24,  208, 49,  104, 21,  132, 100, 225, 206, 167, 245, 50,
};
// clang-format on

constexpr int kRounds = 10;
constexpr int kFirstBlockSubkeys = 10;
constexpr int kLaterBlockSubkeys = 2;

using Key = std::array<uint8_t, kCipher64KeySize>;

// The cast drops the bits shifted past the byte: 0x81 rotated by 1 is 0x102 | 0x01, cut to 0x03.
constexpr uint8_t rotl8(uint8_t v, int n) {
  return static_cast<uint8_t>((v << n) | (v >> (8 - n)));
}
constexpr uint8_t rotr8(uint8_t v, int n) {
  return static_cast<uint8_t>((v >> n) | (v << (8 - n)));
}
constexpr uint32_t rotl32(uint32_t v, int n) {
  return (v << n) | (v >> (32 - n));
}

uint32_t readBigEndian(const uint8_t* p) {
  // Widening each byte first keeps the shift by 24 out of signed arithmetic. Bytes 01 02 03 04
  // give 0x01020304.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void writeBigEndian(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Fills `count` subkeys from the working key: the key is a 56-bit value H:L (24 high bits,
// 32 low bits) rotated left by 17 bits after each subkey.
void schedule(const Key& working, uint32_t* subkeys, int count) {
  uint32_t high = (uint32_t{working[0]} << 16) | (uint32_t{working[1]} << 8) | working[2];
  uint32_t low = readBigEndian(working.data() + 3);
  for (int i = 0; i < count; ++i) {
    // Both operands of the XOR fit in a byte, so the index stays within the table's 256 entries.
    // The sum wraps modulo 2^32.
    subkeys[i] = low + 16u * kSubstitution[static_cast<uint8_t>(i) ^ (high & 0xFFu)];
    // The top 17 bits of `low` move into `high` and the top 17 bits of `high` wrap round into
    // `low`. The mask holds `high` to 24 bits; both new halves are computed before either is
    // replaced.
    const uint32_t newHigh = ((high << 17) + (low >> 15)) & 0xFFFFFFu;
    const uint32_t newLow = (low << 17) + (high >> 7);
    high = newHigh;
    low = newLow;
  }
}

// The key of the next block: the caller's key XOR the low 24 bits of `a` and all 32 of `b`.
void chain(const uint8_t* key, Key& working, uint32_t a, uint32_t b) {
  // The top byte of `a` is not used: a = 0x11223344 and b = 0x55667788 give the bytes 22 33 44 55
  // 66 77 88.
  const uint8_t mix[kCipher64KeySize] = {
      static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 8),  static_cast<uint8_t>(a),
      static_cast<uint8_t>(b >> 24), static_cast<uint8_t>(b >> 16), static_cast<uint8_t>(b >> 8),
      static_cast<uint8_t>(b)};
  // Mixes into the caller's key, not into the previous working key, so `key` must stay unchanged
  // during the run.
  for (size_t i = 0; i < kCipher64KeySize; ++i) working[i] = static_cast<uint8_t>(key[i] ^ mix[i]);
}

template <bool Encrypt>
void run(const uint8_t* key, uint8_t* buffer, size_t length) {
  Key working;
  for (size_t i = 0; i < kCipher64KeySize; ++i) working[i] = key[i];
  uint32_t subkeys[kRounds];
  int count = kFirstBlockSubkeys;
  // Each pass reads and writes eight bytes, so the buffer must consist of whole blocks. A length
  // of 0 does nothing.
  for (size_t offset = 0; offset < length; offset += kCipher64BlockSize) {
    uint8_t* block = buffer + offset;
    schedule(working, subkeys, count);
    uint32_t x = readBigEndian(block);
    uint32_t y = readBigEndian(block + 4);
    if constexpr (Encrypt) {
      for (int r = 0; r < kRounds; ++r) {
        // The first block has ten subkeys, one per round; later blocks have two, used in turn by
        // even and odd rounds.
        x += cipher64_round(y, subkeys[r % count]);
        // The middle of the block feeds the next block's key; the unchanged half gives its
        // high bytes, the half just changed its low ones.
        if (r == 4) chain(key, working, y, x);
        // There is no swap after the last round, so deciphering finds the half changed last in `x`
        // and can undo it at once.
        if (r < kRounds - 1) std::swap(x, y);
      }
    } else {
      for (int r = kRounds - 1; r >= 0; --r) {
        // `y` is the same as when this round was enciphered, so the same round value is subtracted
        // again. The round function itself need not be invertible.
        x -= cipher64_round(y, subkeys[r % count]);
        // After undoing round 5 the halves are those enciphering chained from after round 4.
        if (r == 5) chain(key, working, x, y);
        if (r > 0) std::swap(x, y);
      }
    }
    writeBigEndian(block, x);
    writeBigEndian(block + 4, y);
    // From here on only the first two subkeys are refilled; `r % count` keeps the older ones out
    // of use.
    count = kLaterBlockSubkeys;
  }
}

}  // namespace

uint32_t cipher64_round(uint32_t half, uint32_t subkey) {
  const uint32_t a = half + subkey;
  const auto a0 = static_cast<uint8_t>(a);
  const auto a1 = static_cast<uint8_t>(a >> 8);
  const auto a2 = static_cast<uint8_t>(a >> 16);
  const auto a3 = static_cast<uint8_t>(a >> 24);
  // Only the lowest byte goes through the table. Its result replaces that byte and, rotated and
  // XORed with constants, alters the other three.
  const uint8_t c = kSubstitution[a0];
  const uint8_t y0 = c;
  const auto y1 = static_cast<uint8_t>(a1 ^ rotl8(c, 1) ^ 0xCA);
  const auto y2 = static_cast<uint8_t>(a2 ^ rotr8(static_cast<uint8_t>(c ^ 0x2B), 3));
  const auto y3 = static_cast<uint8_t>(a3 ^ rotl8(static_cast<uint8_t>(c ^ 0xC9), 2));
  const uint32_t y = (uint32_t{y3} << 24) | (uint32_t{y2} << 16) | (uint32_t{y1} << 8) | y0;
  // Spreads each bit to three places: y = 1 gives 0x00400201.
  return y ^ rotl32(y, 22) ^ rotl32(y, 9);
}

void cipher64_encrypt(const uint8_t* key, uint8_t* buffer, size_t length) {
  run<true>(key, buffer, length);
}

void cipher64_decrypt(const uint8_t* key, uint8_t* buffer, size_t length) {
  run<false>(key, buffer, length);
}

}  // namespace qimu
