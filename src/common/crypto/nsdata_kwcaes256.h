#pragma once
// AES-256 encipherment of data with a key string (the data category KWCAES256; the data
// category EX offers the same pair, see nsdata_ex_cipher.h).
//
// The key is the text's UTF-8 bytes, cut to 32 and padded with zero bytes to 32; the cipher
// runs in CBC mode with PKCS#7 padding and an all-zero initialisation vector. With a fixed key
// and no vector equal data enciphers equally: this obscures stored data and is not for secrets.
#include <optional>
#include <string_view>

#include "platform/foundation/data.h"

namespace qimu {

// The ciphertext (1 to 16 bytes longer than the data), or nullopt when the cipher fails.
std::optional<Data> AES256EncryptWithKey(const Data& data, std::string_view key);
// The plaintext, or nullopt when the cipher fails (a wrong key usually fails the padding).
std::optional<Data> AES256DecryptWithKey(const Data& data, std::string_view key);

}  // namespace qimu
