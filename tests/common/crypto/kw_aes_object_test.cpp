/*
 * Round-trips random data through the KWAESObject functions, in memory and through files, and
 * checks that the different routes agree on the bytes they produce. Enciphering fills the input
 * with zeros up to a multiple of eight, and deciphering leaves those zeros in place, so expected
 * values are built with withZeros where the size is uneven. Functions that return data report
 * failure as an empty optional, those that write a file as false. Tests that touch the disk work
 * in their own TempFolder, which matters because a writer appends to a file that is already there.
 */
#include "common/crypto/kw_aes_object.h"

#include <gtest/gtest.h>

#include "common/crypto/cipher_test_files.h"
#include "common/crypto/kw_aes_file.h"

namespace qimu {
namespace {

using namespace cipher_test;

TEST(KWAESObjectTest, DataRoundTripsInThePieceFormat) {
  struct Case {
    // The enciphered size is the size rounded up to a multiple of eight: 1001 needs 126 blocks, so
    // 126 * 8 = 1008, while 1000 is already even and does not grow.
    size_t size, enciphered;
  } cases[] = {{1, 8},       {8, 8},       {1000, 1000}, {1001, 1008},
               {1024, 1024}, {1025, 1032}, {3000, 3000}, {5000, 5000}};
  for (const auto& c : cases) {
    const Data input = randomBytes(c.size, 200u + static_cast<uint32_t>(c.size));
    const std::optional<Data> cipher = KWAESObject::AESEncodeData(input);
    ASSERT_TRUE(cipher.has_value()) << c.size;
    EXPECT_EQ(cipher->size(), c.enciphered) << c.size;
    // Only the first c.size bytes are compared, because a padded cipher is longer than the input
    // and would differ by its length alone.
    EXPECT_NE(Data(cipher->begin(), cipher->begin() + static_cast<std::ptrdiff_t>(c.size)), input);
    // Deciphering keeps the zero padding of the last piece.
    EXPECT_EQ(KWAESObject::AESDecodeData(*cipher), withZeros(input, c.enciphered - c.size))
        << c.size;
  }
}

TEST(KWAESObjectTest, EmptyDataAndEmptyPathsGiveNothing) {
  TempFolder folder;
  EXPECT_FALSE(KWAESObject::AESEncodeData(Data{}).has_value());
  EXPECT_FALSE(KWAESObject::AESDecodeData(Data{}).has_value());
  EXPECT_FALSE(KWAESObject::AESEncodeData(Data{}, folder.file("out")));
  EXPECT_FALSE(KWAESObject::AESDecodeData(Data{}, folder.file("out")));
  EXPECT_FALSE(fileExists(folder.file("out")));
  EXPECT_FALSE(KWAESObject::AESEncodeData(Data{1}, ""));
  EXPECT_FALSE(KWAESObject::AESEncodeDataFrom("").has_value());
  EXPECT_FALSE(KWAESObject::AESEncodeFile("", folder.file("out")));
  EXPECT_FALSE(KWAESObject::AESEncodeFile(folder.file("out"), ""));
  EXPECT_FALSE(KWAESObject::AESDecodeAESFile("", folder.file("out")));
}

TEST(KWAESObjectTest, DataAndFileFunctionsAreInterchangeable) {
  TempFolder folder;
  // 3000 is 375 whole blocks, so no zeros are added and each deciphered result can be compared
  // with the input directly. With 3001 bytes the results would carry seven extra zeros.
  const Data input = randomBytes(3000, 77);
  writeFile(folder.file("plain"), input);

  ASSERT_TRUE(KWAESObject::AESEncodeFile(folder.file("plain"), folder.file("by-file")));
  const std::optional<Data> byData = KWAESObject::AESEncodeData(input);
  ASSERT_TRUE(byData.has_value());
  EXPECT_EQ(readFile(folder.file("by-file")), *byData);
  EXPECT_EQ(KWAESObject::AESEncodeDataFrom(folder.file("plain")), byData);

  ASSERT_TRUE(KWAESObject::AESEncodeData(input, folder.file("by-writer")));
  EXPECT_EQ(readFile(folder.file("by-writer")), *byData);

  // And back, every way.
  EXPECT_EQ(KWAESObject::AESDecodeDataFrom(folder.file("by-file")), input);
  ASSERT_TRUE(KWAESObject::AESDecodeAESFile(folder.file("by-writer"), folder.file("back")));
  EXPECT_EQ(readFile(folder.file("back")), input);
  ASSERT_TRUE(KWAESObject::AESDecodeData(*byData, folder.file("back2")));
  EXPECT_EQ(readFile(folder.file("back2")), input);
}

TEST(KWAESObjectTest, FileReadersGiveNothingForMissingEmptyOrUnreadableFiles) {
  TempFolder folder;
  writeFile(folder.file("empty"), {});
  // The folder's own path stands for something that exists but cannot be read as a file.
  for (const std::string& path :
       {folder.file("missing"), folder.file("empty"), folder.path().string()}) {
    EXPECT_FALSE(KWAESObject::AESEncodeDataFrom(path).has_value()) << path;
    EXPECT_FALSE(KWAESObject::AESDecodeDataFrom(path).has_value()) << path;
  }
  EXPECT_FALSE(KWAESObject::AESEncodeFile(folder.file("missing"), folder.file("out")));
  EXPECT_FALSE(KWAESObject::AESDecodeAESFile(folder.file("missing"), folder.file("out")));
}

TEST(KWAESObjectTest, WritersAppendToAnExistingFile) {
  TempFolder folder;
  const Data first = randomBytes(10, 1);
  const Data second = randomBytes(20, 2);
  ASSERT_TRUE(KWAESObject::AESEncodeData(first, folder.file("out")));
  ASSERT_TRUE(KWAESObject::AESEncodeData(second, folder.file("out")));
  // Each write is padded on its own: 10 bytes become 16 and 20 become 24, so the file holds 40
  // bytes. Enciphering the joined 30 bytes would give 32 instead.
  Data expected = *KWAESObject::AESEncodeData(first);
  const Data more = *KWAESObject::AESEncodeData(second);
  expected.insert(expected.end(), more.begin(), more.end());
  EXPECT_EQ(readFile(folder.file("out")), expected);
}

TEST(KWAESObjectTest, WritersReportUnopenableAndRefusedTargets) {
  TempFolder folder;
  EXPECT_FALSE(KWAESObject::AESEncodeData(Data{1, 2}, folder.file("no/such/file")));
  EXPECT_FALSE(KWAESObject::AESEncodeData(Data{1, 2}, folder.path().string()));
  // The device exists on Linux and refuses every write for lack of space. The skip comes after the
  // two checks that need no such device, so those run everywhere.
  if (!haveDevFull()) GTEST_SKIP() << "no /dev/full";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(KWAESObject::AESEncodeData(randomBytes(2000, 3), "/dev/full"));
  // Sixteen bytes are two whole blocks, so the input length is no reason to fail and it is the
  // write that does. Both calls share one capture, hence the message appears twice.
  EXPECT_FALSE(KWAESObject::AESDecodeData(randomBytes(16, 3), "/dev/full"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "write failed!write failed!");
}

}  // namespace
}  // namespace qimu
