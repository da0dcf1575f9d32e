#include "engine/parse/page_decoder.h"

#include <unicode/ucnv.h>

#include <cstring>
#include <limits>
#include <memory>

namespace qimu {
namespace {

// The two converters and the output buffer of one thread. Both converters stop at the first
// invalid or unmappable sequence: nothing is ever substituted.
class PageDecoder {
 public:
  PageDecoder() {
    from_ = open("windows-936-2000");
    to_ = open("UTF-8");
  }
  ~PageDecoder() {
    if (from_) ucnv_close(from_);
    if (to_) ucnv_close(to_);
  }
  PageDecoder(const PageDecoder&) = delete;
  PageDecoder& operator=(const PageDecoder&) = delete;

  std::optional<std::string_view> decode(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return std::string_view();
    if (!from_ || !to_) return std::nullopt;
    if (std::memchr(bytes.data(), 0xFF, bytes.size())) return std::nullopt;
    // A byte gives at most three bytes of UTF-8 (0x80 is the euro sign).
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) / 3 - 16) {
      return std::nullopt;
    }
    const size_t needed = bytes.size() * 3 + 16;
    if (needed > capacity_) {
      buffer_ = std::make_unique<char[]>(needed);
      capacity_ = needed;
    }
    char* target = buffer_.get();
    const char* source = reinterpret_cast<const char*>(bytes.data());
    UErrorCode status = U_ZERO_ERROR;
    ucnv_convertEx(to_, from_, &target, buffer_.get() + capacity_, &source,
                   source + bytes.size(), nullptr, nullptr, nullptr, nullptr, true, true, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return std::string_view(buffer_.get(), static_cast<size_t>(target - buffer_.get()));
  }

 private:
  static UConverter* open(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status) || !converter) return nullptr;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    ucnv_setFallback(converter, false);
    if (U_FAILURE(status)) {
      ucnv_close(converter);
      return nullptr;
    }
    return converter;
  }

  UConverter* from_ = nullptr;
  UConverter* to_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
};

}  // namespace

std::optional<std::string_view> decodeCP936Page(std::span<const uint8_t> bytes) {
  thread_local PageDecoder decoder;
  return decoder.decode(bytes);
}

}  // namespace qimu
