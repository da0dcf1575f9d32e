#include "platform/foundation/digest.h"

#include <openssl/evp.h>

#include <cstdlib>

#include "platform/foundation/log.h"

namespace qimu {
namespace {

template <size_t N>
std::array<uint8_t, N> digestOf(const EVP_MD* md, const void* bytes, size_t size,
                                const char* name) {
  std::array<uint8_t, N> out{};
  unsigned int len = 0;
  // An empty span may carry a null pointer; libcrypto wants a valid one even for no bytes.
  static const uint8_t kNone = 0;
  if (EVP_Digest(bytes ? bytes : &kNone, size, out.data(), &len, md, nullptr) != 1 || len != N) {
    // Only a broken libcrypto installation gets here; a made-up digest would silently key
    // caches and comparisons wrongly.
    qlog(std::string("digest: libcrypto cannot compute ") + name);
    std::abort();
  }
  return out;
}

}  // namespace

Md5Digest md5(std::span<const uint8_t> bytes) {
  return digestOf<16>(EVP_md5(), bytes.data(), bytes.size(), "MD5");
}

Md5Digest md5(std::string_view text) {
  return digestOf<16>(EVP_md5(), text.data(), text.size(), "MD5");
}

Sha1Digest sha1(std::span<const uint8_t> bytes) {
  return digestOf<20>(EVP_sha1(), bytes.data(), bytes.size(), "SHA-1");
}

Sha1Digest sha1(std::string_view text) {
  return digestOf<20>(EVP_sha1(), text.data(), text.size(), "SHA-1");
}

std::string hexString(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

}  // namespace qimu
