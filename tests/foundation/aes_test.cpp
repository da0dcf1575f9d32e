/*
 * Checks AES-256 in CBC mode with known answers, round trips and inputs that must be refused.
 * Encryption pads the text to whole 16-byte blocks, and decryption checks and removes that
 * padding, so ciphertext is always longer than its text. Both functions return an optional, and a
 * refused input gives std::nullopt. The known answers pin the exact bytes, which round trips alone
 * cannot do, since two matching mistakes would cancel out.
 */
#include "platform/foundation/aes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/digest.h"

namespace qimu {
namespace {

Data fromHex(std::string_view hex) {
  Data out;
  // Reads two digits per byte, so "0f10" gives 15 and 16, and an odd last digit is dropped.
  // Writing i + 1 on the left avoids size() - 1, which would wrap around for an empty text.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

TEST(AesTest, CbcKnownAnswerWithGivenVector) {
  // NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt); our output carries one more block of padding.
  const Data key = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const Data iv = fromHex("000102030405060708090a0b0c0d0e0f");
  const Data plain = fromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const std::string expected =
      "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
      "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
  auto cipher = aes256CbcEncrypt(plain, key, iv);
  ASSERT_TRUE(cipher.has_value());
  // Four blocks of text plus one of padding: 64 + 16 = 80. The span below reads 64 bytes, so a
  // shorter result has to stop the test here.
  ASSERT_EQ(cipher->size(), 80u);
  EXPECT_EQ(hexString(std::span<const uint8_t>(cipher->data(), 64)), expected);
  // Decryption gets all 80 bytes, because without the padding block there would be nothing valid
  // to check and remove.
  EXPECT_EQ(aes256CbcDecrypt(*cipher, key, iv), plain);
}

TEST(AesTest, ZeroVectorAndZeroPaddedKeyKnownAnswers) {
  // Without a vector the all-zero one is used; a short key is padded with zero bytes.
  const std::string phrase = "tessard.org_widgets_key_phrase";  // 30 bytes
  Data phraseKey = dataFromString(phrase);
  Data phraseKey32 = phraseKey;
  // Adds the two zero bytes by hand. The short and the padded form must then give the same
  // ciphertext.
  phraseKey32.resize(32, 0);
  struct Case {
    Data plain;
    Data key;
    Data iv;
    const char* cipher;
  } cases[] = {
      {Data(16, 0), Data{}, Data{},
       "dc95c078a2408989ad48a21492842087f3c003ddc4a7b8a94baedffc3d214c38"},
      {Data(16, 0), Data(32, 0), Data(16, 0),
       "dc95c078a2408989ad48a21492842087f3c003ddc4a7b8a94baedffc3d214c38"},
      {dataFromString("hello"), phraseKey, Data{}, "34d9b38bf5f7f22fb778d4098fa7c5f5"},
      {dataFromString("hello"), phraseKey32, Data{}, "34d9b38bf5f7f22fb778d4098fa7c5f5"},
  };
  for (const auto& c : cases) {
    auto cipher = aes256CbcEncrypt(c.plain, c.key, c.iv);
    ASSERT_TRUE(cipher.has_value()) << c.cipher;
    EXPECT_EQ(hexString(*cipher), c.cipher);
    EXPECT_EQ(aes256CbcDecrypt(*cipher, c.key, c.iv), c.plain) << c.cipher;
  }
}

TEST(AesTest, RoundTripPadsEveryLengthToTheNextWholeBlock) {
  const Data key = dataFromString("a key of some length");
  const Data iv = fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
  // The lengths cover both sides of the block borders at 16 and 32.
  for (size_t n = 0; n <= 33; ++n) {
    Data plain(n);
    for (size_t i = 0; i < n; ++i) plain[i] = static_cast<uint8_t>(i * 37 + 1);
    auto cipher = aes256CbcEncrypt(plain, key, iv);
    ASSERT_TRUE(cipher.has_value()) << n;
    // A text that already fills its blocks still gets a whole block of padding: 15 bytes give 16,
    // 16 give 32 and 33 give 48.
    EXPECT_EQ(cipher->size(), (n / 16 + 1) * 16) << n;
    EXPECT_EQ(aes256CbcDecrypt(*cipher, key, iv), plain) << n;
  }
}

TEST(AesTest, DecryptFailsOnBadPaddingWrongKeyOrShape) {
  const Data key(32, 0x5A);
  const Data plain(32, 0x42);
  auto cipher = aes256CbcEncrypt(plain, key);
  ASSERT_TRUE(cipher.has_value());
  ASSERT_EQ(cipher->size(), 48u);

  // The last block is all padding (16 x 0x10); flipping a bit of the block before it flips the
  // same bit of the padding, which then no longer checks.
  Data badPadding = *cipher;
  // Byte 31 ends the second ciphertext block, which CBC combines with the decrypted third one. The
  // last padding byte turns from 0x10 into 0x11, or 17, more than a block can hold.
  badPadding[31] ^= 0x01;
  Data otherKey = key;
  // One changed key bit scrambles the decrypted padding. Another key could produce valid-looking
  // padding by chance, so this case depends on its fixed bytes.
  otherKey[0] ^= 0x01;

  struct Case {
    const char* what;
    Data cipher;
    Data key;
    Data iv;
  } cases[] = {
      {"padding", badPadding, key, {}},
      {"wrong key", *cipher, otherKey, {}},
      {"empty", Data{}, key, {}},
      {"not whole blocks", Data(cipher->begin(), cipher->end() - 1), key, {}},
      {"33-byte key", *cipher, Data(33, 0x5A), {}},
      {"15-byte vector", *cipher, key, Data(15, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(aes256CbcDecrypt(c.cipher, c.key, c.iv), std::nullopt) << c.what;
  }
  // Decrypts with the vector left out, as it was in the encryption above.
  EXPECT_EQ(aes256CbcDecrypt(*cipher, key), plain);  // the untouched ciphertext still works
}

TEST(AesTest, EncryptRejectsOversizedKeyAndBadVector) {
  EXPECT_EQ(aes256CbcEncrypt(Data{1, 2, 3}, Data(33, 0)), std::nullopt);
  EXPECT_EQ(aes256CbcEncrypt(Data{1, 2, 3}, Data(32, 0), Data(17, 0)), std::nullopt);
  // The same call with a key of exactly 32 bytes succeeds, so the refusals above come from the
  // sizes.
  EXPECT_TRUE(aes256CbcEncrypt(Data{1, 2, 3}, Data(32, 0)).has_value());
}

}  // namespace
}  // namespace qimu
