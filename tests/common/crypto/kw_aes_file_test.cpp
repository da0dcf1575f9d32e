/*
 * Enciphers and deciphers buffers and whole files and compares the two ways with each other. The
 * buffer functions work in place and answer the padded length; piecewise builds from them the
 * bytes that a file should hold, 1024 input bytes at a time. The file tests write random input to
 * a temporary folder, run the file functions and read the result back. File functions answer 0 for
 * success, -1 when a file cannot be opened or read, and 1 when a write is refused. They append to
 * their target, so a test needs a fresh one to see only new output.
 */
#include "common/crypto/kw_aes_file.h"

#include <gtest/gtest.h>

#include "common/crypto/cipher64.h"
#include "common/crypto/cipher_test_files.h"

namespace qimu {
namespace {

using namespace cipher_test;

// The module's format built from the buffer functions: 1024-byte pieces, each enciphered by
// its own call and padded with zeros to a multiple of 8.
Data piecewise(const Data& input, bool encrypt) {
  Data out;
  for (size_t offset = 0; offset < input.size(); offset += kKWAESChunkSize) {
    // The last piece takes what is left: 3000 bytes split into 1024, 1024 and 952.
    const size_t length = std::min(kKWAESChunkSize, input.size() - offset);
    Data piece(input.begin() + static_cast<std::ptrdiff_t>(offset),
               input.begin() + static_cast<std::ptrdiff_t>(offset + length));
    // The padding must be in place before the call, because whole blocks are changed: a piece of 9
    // bytes is worked on as 16, past the end of an unpadded buffer.
    piece.resize(cipher64_padded_length(length), 0);
    const int padded = encrypt ? KW_AESEBuffer(piece.data(), static_cast<int>(length))
                               : KW_AESDBuffer(piece.data(), static_cast<int>(length));
    EXPECT_EQ(static_cast<size_t>(padded), piece.size());
    out.insert(out.end(), piece.begin(), piece.end());
  }
  return out;
}

TEST(KWAESFileTest, BufferFunctionsRoundTripAndAnswerThePaddedLength) {
  for (const int length : {1, 7, 8, 9, 100, 1023, 1024}) {
    // The zeros are part of the expected result, since deciphering brings them back: 100 bytes
    // become 104 and 1023 become 1024.
    const Data plain = withZeros(
        randomBytes(static_cast<size_t>(length), 40u + static_cast<uint32_t>(length)),
        cipher64_padded_length(static_cast<size_t>(length)) - static_cast<size_t>(length));
    Data buffer = plain;
    EXPECT_EQ(KW_AESEBuffer(buffer.data(), length), static_cast<int>(plain.size())) << length;
    EXPECT_NE(buffer, plain) << length;
    EXPECT_EQ(KW_AESDBuffer(buffer.data(), length), static_cast<int>(plain.size())) << length;
    EXPECT_EQ(buffer, plain) << length;
  }
}

TEST(KWAESFileTest, BufferLengthBelowOneDoesNothing) {
  // Eight bytes are enough only because nothing is touched; a negative length taken as unsigned
  // would run far past them.
  const Data original = randomBytes(8, 1);
  for (const int length : {0, -1, -1024}) {
    Data buffer = original;
    EXPECT_EQ(KW_AESEBuffer(buffer.data(), length), 0);
    EXPECT_EQ(KW_AESDBuffer(buffer.data(), length), 0);
    EXPECT_EQ(buffer, original);
  }
}

TEST(KWAESFileTest, FilesEncipherInIndependentPaddedChunks) {
  struct Case {
    // Only the last chunk is padded: 1025 is a full chunk of 1024 plus one byte that grows to 8,
    // together 1032.
    size_t size, enciphered;
  } cases[] = {
      {1, 8}, {1000, 1000}, {1001, 1008}, {1024, 1024}, {1025, 1032}, {2048, 2048}, {3000, 3000},
  };
  for (const auto& c : cases) {
    // A new folder for each size, since the target is appended to and the output of the size
    // before would stay in front.
    TempFolder folder;
    const Data input = randomBytes(c.size, static_cast<uint32_t>(c.size));
    writeFile(folder.file("plain"), input);

    ASSERT_EQ(KW_AESEFile(folder.file("plain").c_str(), folder.file("cipher").c_str()), 0)
        << c.size;
    const Data cipher = readFile(folder.file("cipher"));
    EXPECT_EQ(cipher.size(), c.enciphered) << c.size;
    EXPECT_EQ(cipher, piecewise(input, true)) << c.size;

    ASSERT_EQ(KW_AESDFile(folder.file("cipher").c_str(), folder.file("back").c_str()), 0) << c.size;
    // The zero padding of the last chunk stays in the deciphered file.
    EXPECT_EQ(readFile(folder.file("back")), withZeros(input, c.enciphered - c.size)) << c.size;
  }
}

TEST(KWAESFileTest, ThreeThousandBytesAreThreeChunks) {
  TempFolder folder;
  const Data input = randomBytes(3000, 9);
  writeFile(folder.file("plain"), input);
  ASSERT_EQ(KW_AESEFile(folder.file("plain").c_str(), folder.file("cipher").c_str()), 0);
  const Data cipher = readFile(folder.file("cipher"));
  ASSERT_EQ(cipher.size(), 3000u);
  // Chaining restarts at each chunk: every chunk deciphers on its own.
  const size_t starts[] = {0, 1024, 2048};
  const size_t lengths[] = {1024, 1024, 952};
  for (int i = 0; i < 3; ++i) {
    Data chunk(cipher.begin() + static_cast<std::ptrdiff_t>(starts[i]),
               cipher.begin() + static_cast<std::ptrdiff_t>(starts[i] + lengths[i]));
    // The middle and last chunks would come out wrong here if the chain ran on from the chunk
    // before. 952 is a multiple of 8, so no padding is involved.
    KW_AESDBuffer(chunk.data(), static_cast<int>(chunk.size()));
    EXPECT_EQ(chunk, Data(input.begin() + static_cast<std::ptrdiff_t>(starts[i]),
                          input.begin() + static_cast<std::ptrdiff_t>(starts[i] + lengths[i])))
        << i;
  }
}

TEST(KWAESFileTest, EmptySourceGivesAnEmptyTarget) {
  TempFolder folder;
  writeFile(folder.file("plain"), {});
  EXPECT_EQ(KW_AESEFile(folder.file("plain").c_str(), folder.file("cipher").c_str()), 0);
  // readFile also gives no bytes for a file that does not exist, so the target's existence is
  // checked separately.
  EXPECT_TRUE(fileExists(folder.file("cipher")));
  EXPECT_TRUE(readFile(folder.file("cipher")).empty());
}

TEST(KWAESFileTest, ExistingTargetGrowsByTheOutput) {
  TempFolder folder;
  const Data input = randomBytes(100, 2);
  const Data existing = {'o', 'l', 'd'};
  writeFile(folder.file("plain"), input);
  writeFile(folder.file("cipher"), existing);
  ASSERT_EQ(KW_AESEFile(folder.file("plain").c_str(), folder.file("cipher").c_str()), 0);
  // The old three bytes stay in front and the 104 enciphered ones follow, 107 in all.
  Data expected = existing;
  const Data cipher = piecewise(input, true);
  expected.insert(expected.end(), cipher.begin(), cipher.end());
  EXPECT_EQ(readFile(folder.file("cipher")), expected);
}

TEST(KWAESFileTest, UnopenableOrUnreadableFilesAnswerMinusOne) {
  TempFolder folder;
  writeFile(folder.file("plain"), randomBytes(10, 4));
  const std::string missing = folder.file("missing");
  const std::string inMissingFolder = folder.file("no/such/target");
  const std::string folderPath = folder.path().string();

  // Missing source: nothing written, the target is not even created.
  EXPECT_EQ(KW_AESEFile(missing.c_str(), folder.file("t1").c_str()), -1);
  EXPECT_EQ(KW_AESDFile(missing.c_str(), folder.file("t1").c_str()), -1);
  // This holds because the source is opened first; opening the target creates it.
  EXPECT_FALSE(fileExists(folder.file("t1")));
  // Target that cannot be opened.
  EXPECT_EQ(KW_AESEFile(folder.file("plain").c_str(), inMissingFolder.c_str()), -1);
  EXPECT_EQ(KW_AESEFile(folder.file("plain").c_str(), folderPath.c_str()), -1);
  // A folder opens for reading but gives no bytes: a failure, not an empty success.
  EXPECT_EQ(KW_AESEFile(folderPath.c_str(), folder.file("t2").c_str()), -1);
}

TEST(KWAESFileTest, RefusedWriteAnswersOneAndSaysSo) {
  if (!haveDevFull()) GTEST_SKIP() << "no /dev/full";
  TempFolder folder;
  writeFile(folder.file("plain"), randomBytes(3000, 6));
  // Stdout is captured across both calls and has to be fetched afterwards to end the capture.
  testing::internal::CaptureStdout();
  // /dev/full opens normally and fails only when written to, hence 1 and not -1.
  EXPECT_EQ(KW_AESEFile(folder.file("plain").c_str(), "/dev/full"), 1);
  EXPECT_EQ(KW_AESDFile(folder.file("plain").c_str(), "/dev/full"), 1);
  // One message for each call, although the source has three chunks, and no line break after it.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "write failed!write failed!");
}

}  // namespace
}  // namespace qimu
