#pragma once
// Convenience calls over the block cipher (cipher64.h) with this class's own 7-byte key, with
// Base64 text forms, and over AES-256 with a caller's key string. The block-cipher forms
// encipher a whole buffer in one call (one chain of blocks) padded with zero bytes to a
// multiple of 8; deciphered data keeps that padding, deciphered text stops at the first zero.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/data.h"

namespace qimu {

class KWAES {
 public:
  // nullopt for absent data; the data itself for an absent key; otherwise
  // AES256EncryptWithKey / AES256DecryptWithKey (nullopt when the cipher fails).
  static std::optional<Data> KWAES256EncryptData(const std::optional<Data>& data,
                                                 const std::optional<std::string>& key);
  static std::optional<Data> KWAES256DecryptData(const std::optional<Data>& data,
                                                 const std::optional<std::string>& key);

  // The data enciphered (deciphered) with the class key, padded with zeros to a multiple of 8.
  static Data KWAES_JIAMIFromData(const Data& data);
  static Data KWAES_JIEMIToData(const Data& data);

  // KWAES_JIAMIFromData of the text's UTF-8 bytes.
  static Data KWAES_JIAMIFromString(std::string_view text);
  // KWAES_JIEMIToData, then its bytes up to the first zero byte read as UTF-8; nullopt when
  // they are not valid UTF-8.
  static std::optional<std::string> KWAES_JIEMIToString(const Data& data);

  // The Base64 text (standard alphabet, "=" padding, no line breaks) of KWAES_JIAMIFromString.
  static std::string KWAESBase64Encode(std::string_view text);
  // The text decoded from Base64, then KWAES_JIEMIToString; nullopt when the Base64 text is
  // not valid or the result is not UTF-8.
  static std::optional<std::string> KWAESBase64Decode(std::string_view text);

  // The Base64 text, as bytes, of KWAES_JIAMIFromData; nullopt for absent or empty data.
  static std::optional<Data> KWAESBase64EncodeFileData(const std::optional<Data>& data);
  // KWAES_JIEMIToData of the data's bytes read as Base64; nullopt for absent data or text
  // that is not valid Base64.
  static std::optional<Data> KWAESBase64DecodeFileData(const std::optional<Data>& data);

  // Self-test: encodes and decodes "www:dfdfdfdsfs:N" for N from 50 down to 1 and logs
  // "加密失败" or "解密失败" for each failure, then "failed coutL:N" with the count of decodings
  // that differ from their text.
  static void AESTest();
};

}  // namespace qimu
