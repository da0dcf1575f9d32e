/*
 * Both directions derive the key through keyBytes, so one text always gives the same AES-256 key,
 * and a cipher failure reaches the caller as nullopt.
 */
#include "common/crypto/nsdata_kwcaes256.h"

#include <algorithm>
#include <array>

#include "platform/foundation/aes.h"

namespace qimu {
namespace {

// The key text's bytes, at most 32, in a zero-filled 32-byte key.
std::array<uint8_t, kAes256KeySize> keyBytes(std::string_view key) {
  std::array<uint8_t, kAes256KeySize> bytes{};
  // Key texts that agree in their first 32 bytes are the same key.
  const size_t length = std::min(key.size(), bytes.size());
  std::copy_n(reinterpret_cast<const uint8_t*>(key.data()), length, bytes.begin());
  return bytes;
}

}  // namespace

std::optional<Data> AES256EncryptWithKey(const Data& data, std::string_view key) {
  return aes256CbcEncrypt(data, keyBytes(key));
}

std::optional<Data> AES256DecryptWithKey(const Data& data, std::string_view key) {
  return aes256CbcDecrypt(data, keyBytes(key));
}

}  // namespace qimu
