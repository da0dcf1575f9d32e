#include "platform/foundation/secure_random.h"

#include <openssl/rand.h>
#include <sys/random.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/foundation/digest.h"
#include "platform/foundation/log.h"

namespace qimu {

void fillSecureRandom(std::span<uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = getrandom(bytes.data() + done, bytes.size() - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  if (done == bytes.size()) return;
  // The kernel call is missing or refused (old kernel, seccomp filter): libcrypto seeds itself
  // from the other sources it knows.
  const size_t rest = bytes.size() - done;
  if (rest <= static_cast<size_t>(INT_MAX) &&
      RAND_bytes(bytes.data() + done, static_cast<int>(rest)) == 1) {
    return;
  }
  // Handing out predictable bytes where unpredictable ones were asked for would be worse.
  qlog("secure random: no source of random bytes available (errno " + std::to_string(errno) + ")");
  std::abort();
}

void fillSecureRandom(Data& bytes) {
  fillSecureRandom(std::span<uint8_t>(bytes));
}

uint32_t secureRandom32() {
  uint8_t b[4];
  fillSecureRandom(std::span<uint8_t>(b));
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

std::string secureRandomHex(size_t byteCount) {
  Data bytes(byteCount);
  fillSecureRandom(bytes);
  return hexString(bytes);
}

}  // namespace qimu
