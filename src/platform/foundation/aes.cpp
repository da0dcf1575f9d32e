/*
 * Enciphers and deciphers whole messages with OpenSSL's EVP interface. Both public functions go
 * through one routine that differs only by a direction flag: it checks the sizes, pads the key and
 * vector into fixed buffers, then runs init, update and final in that order. Each call has its own
 * context, so nothing carries over between messages.
 */
#include "platform/foundation/aes.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace qimu {
namespace {

// Lets unique_ptr release the context on every early return.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Runs one whole message through AES-256-CBC with PKCS#7 padding; nullopt on any failure,
// never a partial result.
std::optional<Data> run(bool encrypt, std::span<const uint8_t> input, std::span<const uint8_t> key,
                        std::span<const uint8_t> iv) {
  if (key.size() > kAes256KeySize) return std::nullopt;
  if (!iv.empty() && iv.size() != kAesBlockSize) return std::nullopt;
  // EVP counts lengths in int, so the input plus one block of padding must still fit in one.
  if (input.size() > static_cast<size_t>(INT_MAX) - kAesBlockSize) return std::nullopt;
  if (!encrypt && (input.empty() || input.size() % kAesBlockSize != 0)) return std::nullopt;

  // OpenSSL reads a full 32 bytes of key whatever the caller gave, so a shorter key must be copied
  // into a full-size buffer.
  std::array<uint8_t, kAes256KeySize> fullKey{};  // zero-padded
  std::copy(key.begin(), key.end(), fullKey.begin());
  std::array<uint8_t, kAesBlockSize> fullIv{};  // all zero unless given
  std::copy(iv.begin(), iv.end(), fullIv.begin());

  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, fullKey.data(), fullIv.data(),
                        encrypt ? 1 : 0) != 1) {
    return std::nullopt;
  }
  // Padding is on by default; set it anyway, the format depends on it.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);

  // Padding adds up to one block: 5 bytes encrypt to 16, and 16 bytes to 32.
  Data out(input.size() + kAesBlockSize);
  int len = 0;
  int total = 0;
  if (!input.empty()) {
    if (EVP_CipherUpdate(ctx.get(), out.data(), &len, input.data(),
                         static_cast<int>(input.size())) != 1) {
      return std::nullopt;
    }
    total = len;
  }
  // Encrypting, this writes the padded last block, even for an empty message; decrypting, it
  // checks and strips the padding, and a failure discards what update already wrote.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + total, &len) != 1) return std::nullopt;
  total += len;
  out.resize(static_cast<size_t>(total));
  return out;
}

}  // namespace

std::optional<Data> aes256CbcEncrypt(std::span<const uint8_t> plain, std::span<const uint8_t> key,
                                     std::span<const uint8_t> iv) {
  return run(true, plain, key, iv);
}

std::optional<Data> aes256CbcDecrypt(std::span<const uint8_t> cipher, std::span<const uint8_t> key,
                                     std::span<const uint8_t> iv) {
  return run(false, cipher, key, iv);
}

}  // namespace qimu
