#include "common/crypto/kw_aes_file.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "common/crypto/cipher64.h"

namespace qimu {
namespace {

// The module's key; data enciphered by these functions depends on it, so it never changes.
constexpr uint8_t kModuleKey[kCipher64KeySize] = {0x3A, 0x91, 0x5C, 0xE7, 0x08, 0xB4, 0x6F};

int bufferCipher(uint8_t* buffer, int length, bool encrypt) {
  if (length < 1) return 0;
  const auto size = static_cast<size_t>(length);
  if (encrypt) {
    cipher64_encrypt(kModuleKey, buffer, size);
  } else {
    cipher64_decrypt(kModuleKey, buffer, size);
  }
  return static_cast<int>(cipher64_padded_length(size));
}

int fileCipher(const char* srcPath, const char* tagPath, bool encrypt) {
  assert(srcPath != NULL);
  assert(tagPath != NULL);
  if (srcPath == nullptr || tagPath == nullptr) return -1;

  FILE* source = std::fopen(srcPath, "rb");
  if (source == nullptr) return -1;
  FILE* target = std::fopen(tagPath, "a+");
  if (target == nullptr) {
    std::fclose(source);
    return -1;
  }
  // Unbuffered, so that a write the target refuses (a full disk) shows as a short write at
  // once instead of vanishing in a buffer flushed at close.
  std::setvbuf(target, nullptr, _IONBF, 0);
  std::fseek(source, 0, SEEK_SET);

  uint8_t buffer[kKWAESBufferSize];
  for (;;) {
    std::memset(buffer, 0, sizeof buffer);
    const size_t read = std::fread(buffer, 1, kKWAESChunkSize, source);
    if (read == 0) {
      // End of the source, or a source that could not be read (a folder, an I/O error):
      // the latter is no success.
      const bool readFailed = std::ferror(source) != 0;
      std::fclose(source);
      const bool closeFailed = std::fclose(target) != 0;
      if (readFailed) return -1;
      if (closeFailed) {
        std::printf("write failed!");
        return 1;
      }
      return 0;
    }
    const auto padded = static_cast<size_t>(bufferCipher(buffer, static_cast<int>(read), encrypt));
    if (std::fwrite(buffer, 1, padded, target) < padded) {
      std::printf("write failed!");
      std::fclose(source);
      std::fclose(target);
      return 1;
    }
  }
}

}  // namespace

int KW_AESEBuffer(uint8_t* buffer, int length) {
  return bufferCipher(buffer, length, true);
}

int KW_AESDBuffer(uint8_t* buffer, int length) {
  return bufferCipher(buffer, length, false);
}

int KW_AESEFile(const char* srcPath, const char* tagPath) {
  return fileCipher(srcPath, tagPath, true);
}

int KW_AESDFile(const char* srcPath, const char* tagPath) {
  return fileCipher(srcPath, tagPath, false);
}

}  // namespace qimu
