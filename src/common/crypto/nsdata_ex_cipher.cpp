/*
 * Stores data enciphered in files and reads it back, and also URL-encodes and prints bytes. The
 * `system` flag chooses between AES-256 with the shared pass phrase and the block cipher; the file
 * does not record the choice, so reading needs the same flag as writing. Enciphering finishes
 * before the file is touched, so when it gives nothing an existing file stays as it was.
 */
#include "common/crypto/nsdata_ex_cipher.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/crypto/kw_aes_object.h"
#include "platform/foundation/file_manager.h"

namespace qimu {
namespace {

// The shared pass phrase (30 characters) of AES256Encrypt / AES256Decrypt. Compiled into the
// program, so it only obscures data; it protects nothing from a reader of the binary.
constexpr std::string_view kSharedPassPhrase = "tessard.org_widgets_key_phrase";
// At 30 bytes the phrase fits whole into the 32-byte AES key, and keyBytes leaves the last two
// bytes zero. Data already stored depends on every character of it.
static_assert(kSharedPassPhrase.size() == 30);

// Plain range tests do not depend on the C locale, as std::isalnum does.
bool isAsciiLetterOrDigit(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

template <typename Unit>
void printUnits(const Data& data) {
  // Seven bytes printed in 4-byte units give whole = 4: one unit, then three single bytes.
  const size_t whole = data.size() / sizeof(Unit) * sizeof(Unit);
  for (size_t i = 0; i < whole; i += sizeof(Unit)) {
    Unit unit;
    // Copying avoids a misaligned read, as the bytes need not be aligned for Unit.
    std::memcpy(&unit, data.data() + i, sizeof(Unit));
    std::printf("%#X ", static_cast<unsigned>(unit));
  }
  for (size_t i = whole; i < data.size(); ++i) std::printf("%#X ", static_cast<unsigned>(data[i]));
}

}  // namespace

std::optional<Data> AES256Encrypt(const Data& data) {
  return AES256EncryptWithKey(data, kSharedPassPhrase);
}

std::optional<Data> AES256Decrypt(const Data& data) {
  return AES256DecryptWithKey(data, kSharedPassPhrase);
}

std::optional<Data> KWAESEncodeData(const Data& data) {
  return KWAESObject::AESEncodeData(data);
}

std::optional<Data> KWAESDecodeData(const Data& data) {
  return KWAESObject::AESDecodeData(data);
}

bool writeAESEcodeToFile(const Data& data, const std::string& path, bool /*atomically*/,
                         bool system) {
  // Empty data differs by cipher: the block cipher gives nullopt and no file is written, while AES
  // padding turns it into a 16-byte block.
  const std::optional<Data> enciphered = system ? AES256Encrypt(data) : KWAESEncodeData(data);
  if (!enciphered) return false;
  return writeFileAtomically(path, *enciphered).has_value();
}

std::optional<Data> DataFromAESEcodeFile(const std::string& path, bool /*decodeFlag*/,
                                         bool system) {
  std::optional<Data> content = FileManager::defaultManager().contentsAtPath(path);
  if (!content) return std::nullopt;
  // Answered before the cipher is chosen, because KWAESDecodeData would turn empty content into
  // nullopt.
  if (content->empty()) return Data{};
  return system ? AES256Decrypt(*content) : KWAESDecodeData(*content);
}

int URLEncode(const Data& data, char* buffer, int size) {
  if (buffer == nullptr || size < 1) return 0;
  const auto capacity = static_cast<size_t>(size);
  // Stays at most capacity - 1, so the subtractions below cannot wrap and a place for the
  // terminator is always left.
  size_t count = 0;
  for (const uint8_t byte : data) {
    if (isAsciiLetterOrDigit(byte) || byte == ' ') {
      // One byte for the character, one for the terminator.
      if (capacity - count < 2) break;
      buffer[count++] = byte == ' ' ? '+' : static_cast<char>(byte);
    } else {
      // An escape needs three bytes plus the terminator: "a?" fits a buffer of 5 as "a%3F", but
      // with 4 the answer is 0 and the buffer holds "a".
      if (capacity - count < 4) {
        // The escape does not fit: terminate what was written so the caller never reads an
        // unterminated buffer, and answer 0.
        buffer[count] = '\0';
        return 0;
      }
      static constexpr char kHex[] = "0123456789ABCDEF";
      buffer[count++] = '%';
      buffer[count++] = kHex[byte >> 4];
      buffer[count++] = kHex[byte & 0x0F];
    }
  }
  buffer[count] = '\0';
  return static_cast<int>(count);
}

void print(const Data& data) {
  printUnits<uint8_t>(data);
}

void printWithUint(const Data& data, int unit) {
  switch (unit) {
    case 1:
      printUnits<uint8_t>(data);
      break;
    case 2:
      printUnits<uint16_t>(data);
      break;
    case 4:
      printUnits<uint32_t>(data);
      break;
    default:
      break;
  }
}

}  // namespace qimu
