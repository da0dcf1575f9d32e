/*
 * Checks the KWAES functions for keyed AES, for the eight-byte block cipher on data and text, and
 * for the Base64 forms built on that cipher. Expected results mostly come from neighbouring
 * functions such as AES256EncryptWithKey, cipher64_padded_length and base64Encode, so these tests
 * show that the layers agree and do not pin the cipher bytes themselves.
 */
#include "common/crypto/kw_aes.h"

#include <gtest/gtest.h>

#include "common/crypto/cipher64.h"
#include "common/crypto/cipher_test_files.h"
#include "common/crypto/nsdata_kwcaes256.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/log.h"

namespace qimu {
namespace {

using namespace cipher_test;

TEST(KWAESTest, AesFormsHandleAbsentDataAndKey) {
  const Data plain = dataFromString("text");
  EXPECT_FALSE(KWAES::KWAES256EncryptData(std::nullopt, std::string("k")).has_value());
  EXPECT_FALSE(KWAES::KWAES256DecryptData(std::nullopt, std::string("k")).has_value());
  // Without a key the data passes through unchanged in both directions, whereas absent data gives
  // nothing.
  EXPECT_EQ(KWAES::KWAES256EncryptData(plain, std::nullopt), plain);
  EXPECT_EQ(KWAES::KWAES256DecryptData(plain, std::nullopt), plain);
  const std::optional<Data> cipher = KWAES::KWAES256EncryptData(plain, std::string("k"));
  EXPECT_EQ(cipher, AES256EncryptWithKey(plain, "k"));
  ASSERT_TRUE(cipher.has_value());
  EXPECT_EQ(KWAES::KWAES256DecryptData(*cipher, std::string("k")), plain);
  // Five bytes are not a whole 16-byte AES block, so deciphering must refuse them.
  EXPECT_FALSE(KWAES::KWAES256DecryptData(Data(5, 0), std::string("k")).has_value());
}

TEST(KWAESTest, BlockCipherDataIsOneChainPaddedWithZeros) {
  for (const size_t size : {0u, 1u, 8u, 9u, 1023u, 1024u, 1025u, 3000u}) {
    const Data plain = randomBytes(size, 300u + static_cast<uint32_t>(size));
    const Data cipher = KWAES::KWAES_JIAMIFromData(plain);
    // This has to be an ASSERT: were the cipher shorter than the input, the unsigned subtraction
    // below would wrap round to a huge number of zeros.
    ASSERT_EQ(cipher.size(), cipher64_padded_length(size)) << size;
    EXPECT_EQ(KWAES::KWAES_JIEMIToData(cipher), withZeros(plain, cipher.size() - size)) << size;
  }
  // One chain over the whole buffer: a block at 1024 deciphers only with what comes before.
  const Data plain = randomBytes(2048, 1);
  const Data cipher = KWAES::KWAES_JIAMIFromData(plain);
  // The cut at 1024 falls exactly between two eight-byte blocks, so the mismatch comes from the
  // missing earlier blocks and not from misalignment.
  EXPECT_NE(KWAES::KWAES_JIEMIToData(Data(cipher.begin() + 1024, cipher.end())),
            Data(plain.begin() + 1024, plain.end()));
}

TEST(KWAESTest, TextRoundTripsAndStopsAtTheFirstZero) {
  for (const std::string text :
       {"", "a", "www:dfdfdfdsfs:7", "八个字节以上的中文文本", "exactly8"}) {
    const Data cipher = KWAES::KWAES_JIAMIFromString(text);
    EXPECT_EQ(cipher.size(), cipher64_padded_length(text.size())) << text;
    // The padding does not show in the text because reading stops at the first zero byte: "a" is
    // enciphered as eight bytes and still comes back as one character.
    EXPECT_EQ(KWAES::KWAES_JIEMIToString(cipher), text) << text;
    const std::string base64 = KWAES::KWAESBase64Encode(text);
    EXPECT_EQ(base64, base64Encode(cipher));
    EXPECT_EQ(KWAES::KWAESBase64Decode(base64), text) << text;
  }
  // The zero and the letter after it are pushed as bytes, since a plain C string would end at the
  // zero and lose the "c".
  Data withZero = dataFromString("ab");
  withZero.push_back(0);
  withZero.push_back('c');
  EXPECT_EQ(KWAES::KWAES_JIEMIToString(KWAES::KWAES_JIAMIFromData(withZero)), "ab");
  // Bytes that are not UTF-8 give no text.
  EXPECT_FALSE(
      KWAES::KWAES_JIEMIToString(KWAES::KWAES_JIAMIFromData(Data{0xC3, 0x28})).has_value());
  // Text that is not Base64 gives no text.
  EXPECT_FALSE(KWAES::KWAESBase64Decode("not base64!").has_value());
}

TEST(KWAESTest, Base64FileDataForms) {
  const Data plain = randomBytes(100, 9);
  const std::optional<Data> encoded = KWAES::KWAESBase64EncodeFileData(plain);
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(stringFromData(*encoded), base64Encode(KWAES::KWAES_JIAMIFromData(plain)));
  // 100 bytes are padded to 104, so four zeros follow the plain data.
  EXPECT_EQ(KWAES::KWAESBase64DecodeFileData(encoded), withZeros(plain, 4));

  EXPECT_FALSE(KWAES::KWAESBase64EncodeFileData(std::nullopt).has_value());
  // Empty data gives nothing here, although KWAESBase64Encode accepts empty text.
  EXPECT_FALSE(KWAES::KWAESBase64EncodeFileData(Data{}).has_value());
  EXPECT_FALSE(KWAES::KWAESBase64DecodeFileData(std::nullopt).has_value());
  // The length of four is right for Base64, so it is the characters outside the alphabet that make
  // this fail.
  EXPECT_FALSE(KWAES::KWAESBase64DecodeFileData(dataFromString("@@@@")).has_value());
}

TEST(KWAESTest, SelfTestPasses) {
  // The capture must exist before the self test runs, because the outcome is read from the log.
  LogCapture log;
  KWAES::AESTest();
  EXPECT_TRUE(log.contains("failed coutL:0"));
  EXPECT_FALSE(log.contains("失败"));
}

}  // namespace
}  // namespace qimu
