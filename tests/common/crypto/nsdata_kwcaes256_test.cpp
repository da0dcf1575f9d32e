#include "common/crypto/nsdata_kwcaes256.h"

#include <gtest/gtest.h>

#include "common/crypto/cipher_test_files.h"
#include "platform/foundation/digest.h"

namespace qimu {
namespace {

using cipher_test::randomBytes;

TEST(NSDataKWCAES256Test, KnownAnswers) {
  // Checked against the openssl command line (aes-256-cbc, zero vector, key zero-padded).
  struct Case {
    Data plain;
    std::string key;
    const char* cipher;
  } cases[] = {
      // The empty key is 32 zero bytes; a whole block of input gains a whole padding block.
      {Data(16, 0), "", "dc95c078a2408989ad48a21492842087f3c003ddc4a7b8a94baedffc3d214c38"},
      {dataFromString("The quick brown fox"), "abc",
       "05dfca9577de6ec6d19f7176b80cb5f0f6dcc864679c86a17ae6154c11a627cd"},
      {dataFromString("0123456789abcdef"), "0123456789abcdef0123456789abcdef",
       "f83c9a60dc0cdb98219f79d6d5db16351856725cf4114ab4cc113d01a31db94b"},
      // Only the first 32 bytes of a longer key count.
      {dataFromString("0123456789abcdef"), "0123456789abcdef0123456789abcdefEXTRA-KEY-TEXT",
       "f83c9a60dc0cdb98219f79d6d5db16351856725cf4114ab4cc113d01a31db94b"},
  };
  for (const auto& c : cases) {
    const std::optional<Data> cipher = AES256EncryptWithKey(c.plain, c.key);
    ASSERT_TRUE(cipher.has_value()) << c.key;
    EXPECT_EQ(hexString(*cipher), c.cipher) << c.key;
    EXPECT_EQ(AES256DecryptWithKey(*cipher, c.key), c.plain) << c.key;
  }
}

TEST(NSDataKWCAES256Test, RoundTripsAndFailures) {
  for (const size_t size : {0u, 1u, 15u, 16u, 17u, 1000u}) {
    const Data plain = randomBytes(size, static_cast<uint32_t>(size));
    const std::optional<Data> cipher = AES256EncryptWithKey(plain, "密钥 key");
    ASSERT_TRUE(cipher.has_value()) << size;
    EXPECT_EQ(cipher->size(), (size / 16 + 1) * 16) << size;
    EXPECT_EQ(AES256DecryptWithKey(*cipher, "密钥 key"), plain) << size;
  }
  // Not a whole number of blocks, or nothing at all: no partial data.
  EXPECT_FALSE(AES256DecryptWithKey(Data(15, 1), "k").has_value());
  EXPECT_FALSE(AES256DecryptWithKey(Data{}, "k").has_value());
  // A wrong key fails the padding check of this ciphertext.
  const Data cipher = *AES256EncryptWithKey(dataFromString("hello"), "right");
  EXPECT_FALSE(AES256DecryptWithKey(cipher, "wrong").has_value());
}

}  // namespace
}  // namespace qimu
