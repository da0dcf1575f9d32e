#include "common/crypto/nsdata_ex_cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/crypto/cipher_test_files.h"
#include "common/crypto/kw_aes_object.h"
#include "common/crypto/nsdata_ex_digest.h"

namespace qimu {
namespace {

using namespace cipher_test;

TEST(NSDataEXCipherTest, PassPhraseAesRoundTripsAndDiffersFromOtherKeys) {
  const Data plain = dataFromString("hello");
  const std::optional<Data> cipher = AES256Encrypt(plain);
  ASSERT_TRUE(cipher.has_value());
  EXPECT_EQ(cipher->size(), 16u);
  // The pass phrase padded with two zero bytes is the key (OpenSSL's reading of the same).
  EXPECT_EQ(hexStringValue(*cipher), "34d9b38bf5f7f22fb778d4098fa7c5f5");
  EXPECT_EQ(AES256Decrypt(*cipher), plain);
  EXPECT_NE(cipher, AES256EncryptWithKey(plain, ""));
  EXPECT_FALSE(AES256Decrypt(Data(15, 0)).has_value());
}

TEST(NSDataEXCipherTest, BlockCipherFormsAreTheObjectsPieceFormat) {
  const Data plain = randomBytes(1001, 8);
  EXPECT_EQ(KWAESEncodeData(plain), KWAESObject::AESEncodeData(plain));
  const Data cipher = *KWAESEncodeData(plain);
  EXPECT_EQ(KWAESDecodeData(cipher), withZeros(plain, 7));
  EXPECT_FALSE(KWAESEncodeData(Data{}).has_value());
}

TEST(NSDataEXCipherTest, FileRoundTripsWithEitherCipher) {
  TempFolder folder;
  const Data plain = randomBytes(3000, 12);
  for (const bool system : {true, false}) {
    for (const bool atomically : {true, false}) {
      const std::string path =
          folder.file(std::string("f") + (system ? "s" : "b") + (atomically ? "a" : "n"));
      ASSERT_TRUE(writeAESEcodeToFile(plain, path, atomically, system));
      const Data stored = readFile(path);
      EXPECT_NE(stored, plain);
      EXPECT_EQ(DataFromAESEcodeFile(path, false, system), plain) << path;
      // The other cipher does not read it back as the plain data.
      EXPECT_NE(DataFromAESEcodeFile(path, true, !system), plain) << path;
    }
  }
  // Writing again replaces the file (unlike the appending writers of KWAESObject).
  const std::string path = folder.file("replaced");
  ASSERT_TRUE(writeAESEcodeToFile(plain, path, true, true));
  ASSERT_TRUE(writeAESEcodeToFile(dataFromString("short"), path, true, true));
  EXPECT_EQ(DataFromAESEcodeFile(path, false, true), dataFromString("short"));
}

TEST(NSDataEXCipherTest, FileEdgeCases) {
  TempFolder folder;
  // The block cipher gives nothing for empty data: no file is written.
  EXPECT_FALSE(writeAESEcodeToFile(Data{}, folder.file("empty-b"), true, false));
  EXPECT_FALSE(fileExists(folder.file("empty-b")));
  // AES of empty data is one padding block, which reads back as empty data.
  ASSERT_TRUE(writeAESEcodeToFile(Data{}, folder.file("empty-s"), true, true));
  EXPECT_EQ(DataFromAESEcodeFile(folder.file("empty-s"), false, true), Data{});
  // A folder that does not exist.
  EXPECT_FALSE(writeAESEcodeToFile(Data{1}, folder.file("no/such/file"), true, true));

  EXPECT_FALSE(DataFromAESEcodeFile(folder.file("missing"), false, true).has_value());
  writeFile(folder.file("zero"), {});
  EXPECT_EQ(DataFromAESEcodeFile(folder.file("zero"), false, true), Data{});
  EXPECT_EQ(DataFromAESEcodeFile(folder.file("zero"), false, false), Data{});
  // Not whole AES blocks: nothing, not garbage.
  writeFile(folder.file("corrupt"), randomBytes(15, 1));
  EXPECT_FALSE(DataFromAESEcodeFile(folder.file("corrupt"), false, true).has_value());
}

struct EncodeCase {
  std::string text;
  int size;
  int result;
  std::string written;
};

TEST(NSDataEXCipherTest, URLEncodeIntoABuffer) {
  const EncodeCase cases[] = {
      {"a b/", 16, 6, "a+b%2F"},
      // The escape and its terminator do not fit: 0, with what was written terminated.
      {"a b/", 6, 0, "a+b"},
      {"a b/", 7, 6, "a+b%2F"},
      // Letters stop when only the terminator's byte is left.
      {"abcdef", 4, 3, "abc"},
      {"abc", 4, 3, "abc"},
      {"/", 4, 3, "%2F"},
      {"/", 3, 0, ""},
      {"x", 1, 0, ""},
      {"", 8, 0, ""},
      {"é~-_.", 32, 18, "%C3%A9%7E%2D%5F%2E"},
      {"Az09 ", 8, 5, "Az09+"},
  };
  for (const auto& c : cases) {
    char buffer[40];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(URLEncode(dataFromString(c.text), buffer, c.size), c.result)
        << c.text << " " << c.size;
    EXPECT_EQ(std::string(buffer), c.written) << c.text << " " << c.size;
    // Nothing beyond the terminator, nothing beyond the buffer.
    for (size_t i = c.written.size() + 1; i < sizeof buffer; ++i) {
      ASSERT_EQ(buffer[i], '#') << c.text << " " << c.size << " at " << i;
    }
  }
}

TEST(NSDataEXCipherTest, URLEncodeNeverWritesIntoNoBuffer) {
  char buffer[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(URLEncode(dataFromString("a"), buffer, 0), 0);
  EXPECT_EQ(URLEncode(dataFromString("a"), buffer, -5), 0);
  EXPECT_EQ(URLEncode(dataFromString("a"), nullptr, 10), 0);
  EXPECT_EQ(std::string(buffer, 4), "####");
}

std::string printed(const Data& data, int unit) {
  testing::internal::CaptureStdout();
  if (unit == 0) {
    print(data);
  } else {
    printWithUint(data, unit);
  }
  return testing::internal::GetCapturedStdout();
}

TEST(NSDataEXCipherTest, PrintsBytesAndUnits) {
  const Data six = {0x01, 0x02, 0x03, 0x04, 0x05, 0xA6};
  uint16_t u16[3];
  uint32_t u32;
  std::memcpy(u16, six.data(), 6);
  std::memcpy(&u32, six.data(), 4);
  char one[64], two[64], four[64];
  std::snprintf(one, sizeof one, "%#X %#X %#X ", u16[0], u16[1], u16[2]);
  std::snprintf(two, sizeof two, "%#X %#X ", u16[0], u16[1]);
  std::snprintf(four, sizeof four, "%#X 0X5 0XA6 ", u32);

  EXPECT_EQ(printed(Data{0x0A, 0xFF, 0x00}, 0), "0XA 0XFF 0 ");
  EXPECT_EQ(printed(Data{0x0A, 0xFF, 0x00}, 1), "0XA 0XFF 0 ");
  EXPECT_EQ(printed(six, 2), one);
  EXPECT_EQ(printed(Data(six.begin(), six.begin() + 5), 2), std::string(two) + "0X5 ");
  // One whole 32-bit unit, then the two remaining bytes.
  EXPECT_EQ(printed(six, 4), four);
  EXPECT_EQ(printed(Data{0x01, 0x02, 0x03}, 4), "0X1 0X2 0X3 ");
  EXPECT_EQ(printed(six, 3), "");
  EXPECT_EQ(printed(Data{}, 1), "");
}

}  // namespace
}  // namespace qimu
