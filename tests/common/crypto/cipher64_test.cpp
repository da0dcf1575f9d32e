#include "common/crypto/cipher64.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/crypto/cipher_test_files.h"
#include "platform/foundation/digest.h"

namespace qimu {
namespace {

using cipher_test::randomBytes;

using Key = std::array<uint8_t, kCipher64KeySize>;

constexpr Key kZeroKey{};
constexpr Key kCountingKey{1, 2, 3, 4, 5, 6, 7};

Data counting(size_t n) {
  Data d(n);
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(i);
  return d;
}

Data enciphered(const Key& key, Data buffer, size_t length) {
  cipher64_encrypt(key.data(), buffer.data(), length);
  return buffer;
}

Data deciphered(const Key& key, Data buffer, size_t length) {
  cipher64_decrypt(key.data(), buffer.data(), length);
  return buffer;
}

Key keyFrom(const Data& bytes) {
  Key key{};
  std::copy_n(bytes.begin(), key.size(), key.begin());
  return key;
}

TEST(Cipher64Test, RoundFunctionKnownAnswers) {
  struct Case {
    uint32_t half, subkey, expected;
  } cases[] = {
      {0x00000000u, 0x00000000u, 0x7743a6a4u},
      {0x12345678u, 0x9abcdef0u, 0xae4b4160u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cipher64_round(c.half, c.subkey), c.expected)
        << std::hex << c.half << " " << c.subkey;
  }
}

TEST(Cipher64Test, BlockKnownAnswers) {
  // Values from an independent implementation of the cipher; they fix the S-table, the key
  // schedule (ten subkeys for the first block, two after), the round order and the chaining.
  struct Case {
    Key key;
    Data plain;
    const char* cipher;
  } cases[] = {
      {kZeroKey, Data(8, 0), "55365b8fe6aad103"},
      {kZeroKey, Data(16, 0), "55365b8fe6aad103b75dae3c420791a4"},
      {kZeroKey, counting(16), "8e10071f77b7e6fc96b9247aedda4c68"},
      {kCountingKey, Data(8, 0), "b8fd977c0d24685d"},
      {kCountingKey, Data(16, 0), "b8fd977c0d24685d3460d281572cc865"},
      {kCountingKey, counting(16), "e0020af2a21ffcd5272c9930a9a8c1b1"},
  };
  for (const auto& c : cases) {
    const Data cipher = enciphered(c.key, c.plain, c.plain.size());
    EXPECT_EQ(hexString(cipher), c.cipher);
    EXPECT_EQ(deciphered(c.key, cipher, cipher.size()), c.plain) << c.cipher;
  }
}

TEST(Cipher64Test, PaddedLength) {
  struct Case {
    size_t length, padded;
  } cases[] = {{0, 0},     {1, 8},       {7, 8},       {8, 8},      {9, 16},
               {952, 952}, {1000, 1000}, {1001, 1008}, {1024, 1024}};
  for (const auto& c : cases) EXPECT_EQ(cipher64_padded_length(c.length), c.padded) << c.length;
}

TEST(Cipher64Test, RoundTripsEveryLengthAroundBlocksAndChunks) {
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 40; ++n) lengths.push_back(n);
  for (size_t n = 1012; n <= 1036; ++n) lengths.push_back(n);
  for (size_t n = 2040; n <= 2056; ++n) lengths.push_back(n);
  for (const size_t length : lengths) {
    const auto seed = static_cast<uint32_t>(length);
    const Key key = keyFrom(randomBytes(kCipher64KeySize, seed + 100000));
    Data plain = randomBytes(length, seed);
    plain.resize(cipher64_padded_length(length), 0);  // the caller's zero padding
    const Data cipher = enciphered(key, plain, length);
    if (length > 0) {
      EXPECT_NE(cipher, plain) << length;
    }
    EXPECT_EQ(deciphered(key, cipher, length), plain) << length;
    EXPECT_EQ(deciphered(key, cipher, cipher.size()), plain) << length;
  }
}

TEST(Cipher64Test, ZeroLengthLeavesTheBufferAlone) {
  const Data original = randomBytes(16, 7);
  EXPECT_EQ(enciphered(kCountingKey, original, 0), original);
  EXPECT_EQ(deciphered(kCountingKey, original, 0), original);
}

TEST(Cipher64Test, LengthNotAMultipleOfEightCoversTheWholeLastBlockOnly) {
  // 9 bytes encipher 16: the second block holds the ninth byte and seven zeros. The bytes
  // after that block stay as they are.
  Data buffer = randomBytes(9, 3);
  buffer.resize(16, 0);
  const Data sentinel(8, 0xAB);
  buffer.insert(buffer.end(), sentinel.begin(), sentinel.end());

  const Data cipher = enciphered(kCountingKey, buffer, 9);
  EXPECT_EQ(Data(cipher.begin(), cipher.begin() + 16),
            enciphered(kCountingKey, Data(buffer.begin(), buffer.begin() + 16), 16));
  EXPECT_EQ(Data(cipher.begin() + 16, cipher.end()), sentinel);
  EXPECT_NE(Data(cipher.begin() + 8, cipher.begin() + 16),
            Data(buffer.begin() + 8, buffer.begin() + 16));
  EXPECT_EQ(deciphered(kCountingKey, cipher, 9), buffer);
}

TEST(Cipher64Test, BlocksAreChainedWithinOneCall) {
  const Data block = randomBytes(8, 11);
  Data twice = block;
  twice.insert(twice.end(), block.begin(), block.end());

  const Data one = enciphered(kCountingKey, block, 8);
  const Data two = enciphered(kCountingKey, twice, 16);
  // The first block of every call uses the caller's key...
  EXPECT_EQ(Data(two.begin(), two.begin() + 8), one);
  // ...a later block a key derived from the block before it.
  EXPECT_NE(Data(two.begin() + 8, two.end()), one);

  // A buffer deciphers only from the start of the call that enciphered it.
  EXPECT_NE(deciphered(kCountingKey, Data(two.begin() + 8, two.end()), 8), block);
  // A prefix of a call deciphers, since the chain runs forward only.
  EXPECT_EQ(deciphered(kCountingKey, Data(two.begin(), two.begin() + 8), 8), block);

  // A changed block spoils the block after it, not the one before.
  Data tampered = two;
  tampered[3] ^= 0x01;
  const Data plain = deciphered(kCountingKey, tampered, 16);
  EXPECT_NE(Data(plain.begin(), plain.begin() + 8), block);
  EXPECT_NE(Data(plain.begin() + 8, plain.end()), block);
}

TEST(Cipher64Test, DifferentKeysGiveDifferentCiphers) {
  const Data plain = randomBytes(64, 5);
  Key other = kCountingKey;
  other[6] ^= 0x80;
  const Data a = enciphered(kCountingKey, plain, plain.size());
  const Data b = enciphered(other, plain, plain.size());
  EXPECT_NE(a, b);
  EXPECT_NE(deciphered(other, a, a.size()), plain);
}

}  // namespace
}  // namespace qimu
