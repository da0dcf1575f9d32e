/*
 * Offers two ciphers side by side: the calls that take a key string go to AES-256, the rest use
 * the 64-bit block cipher under kClassKey. The text, Base64 and file-data forms are layers over
 * KWAES_JIAMIFromData and KWAES_JIEMIToData, and each decoder undoes its encoder's steps in
 * reverse order. No state is kept between calls.
 */
#include "common/crypto/kw_aes.h"

#include <algorithm>
#include <cstdio>

#include "common/crypto/cipher64.h"
#include "common/crypto/nsdata_kwcaes256.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/log.h"
#include "platform/foundation/string_encoding.h"

namespace qimu {
namespace {

// The class's key; data enciphered with it depends on it, so it never changes.
constexpr uint8_t kClassKey[kCipher64KeySize] = {0xC4, 0x1E, 0x77, 0x2D, 0x93, 0x5A, 0xE0};

Data padded(const Data& data) {
  // The cipher works on whole blocks, so 13 bytes of data get a 16-byte buffer whose last three
  // bytes are zero.
  Data buffer(cipher64_padded_length(data.size()), 0);
  std::copy(data.begin(), data.end(), buffer.begin());
  return buffer;
}

}  // namespace

std::optional<Data> KWAES::KWAES256EncryptData(const std::optional<Data>& data,
                                               const std::optional<std::string>& key) {
  if (!data) return std::nullopt;
  if (!key) return data;
  return AES256EncryptWithKey(*data, *key);
}

std::optional<Data> KWAES::KWAES256DecryptData(const std::optional<Data>& data,
                                               const std::optional<std::string>& key) {
  if (!data) return std::nullopt;
  if (!key) return data;
  return AES256DecryptWithKey(*data, *key);
}

Data KWAES::KWAES_JIAMIFromData(const Data& data) {
  Data buffer = padded(data);
  // The unpadded size is enough here: the cipher carries on to the next multiple of 8, which is
  // exactly where the buffer ends.
  cipher64_encrypt(kClassKey, buffer.data(), data.size());
  return buffer;
}

Data KWAES::KWAES_JIEMIToData(const Data& data) {
  Data buffer = padded(data);
  cipher64_decrypt(kClassKey, buffer.data(), data.size());
  return buffer;
}

Data KWAES::KWAES_JIAMIFromString(std::string_view text) {
  return KWAES_JIAMIFromData(dataFromString(text));
}

std::optional<std::string> KWAES::KWAES_JIEMIToString(const Data& data) {
  Data plain = KWAES_JIEMIToData(data);
  // Cutting at the first zero drops the padding before the UTF-8 check; a text that itself holds a
  // zero byte also ends there.
  plain.erase(std::find(plain.begin(), plain.end(), uint8_t{0}), plain.end());
  return decodeString(plain, kCFStringEncodingUTF8);
}

std::string KWAES::KWAESBase64Encode(std::string_view text) {
  return base64Encode(KWAES_JIAMIFromString(text));
}

std::optional<std::string> KWAES::KWAESBase64Decode(std::string_view text) {
  const std::optional<Data> bytes = base64Decode(text);
  if (!bytes) return std::nullopt;
  return KWAES_JIEMIToString(*bytes);
}

std::optional<Data> KWAES::KWAESBase64EncodeFileData(const std::optional<Data>& data) {
  if (!data) return std::nullopt;
  const Data enciphered = KWAES_JIAMIFromData(*data);
  // Only empty data gives an empty result, since a single byte already pads to 8.
  if (enciphered.empty()) return std::nullopt;
  return dataFromString(base64Encode(enciphered));
}

std::optional<Data> KWAES::KWAESBase64DecodeFileData(const std::optional<Data>& data) {
  if (!data) return std::nullopt;
  const std::optional<Data> bytes = base64Decode(stringFromData(*data));
  if (!bytes) return std::nullopt;
  return KWAES_JIEMIToData(*bytes);
}

void KWAES::AESTest() {
  int failed = 0;
  // The fixed part has 15 characters, so 50 to 10 give 17 bytes (padded to 24) and 9 to 1 give 16
  // bytes (two full blocks, no padding).
  for (int n = 50; n >= 1; --n) {
    const std::string text = "www:dfdfdfdsfs:" + std::to_string(n);
    const std::string encoded = KWAESBase64Encode(text);
    if (encoded.empty()) {
      qlog("加密失败");
      continue;
    }
    const std::optional<std::string> decoded = KWAESBase64Decode(encoded);
    if (!decoded) {
      qlog("解密失败");
    } else if (*decoded != text) {
      qlog("解密失败");
      ++failed;
    }
  }
  qlog("failed coutL:" + std::to_string(failed));
}

}  // namespace qimu
