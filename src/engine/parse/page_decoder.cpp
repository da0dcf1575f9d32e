#include "engine/parse/page_decoder.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace qimu {
namespace {

// ICU's strict reading of code page 936 ("windows-936-2000", no fallbacks, no substitution)
// of every character the page can hold, made once into tables: a byte below 0x81 is one
// character, a byte from 0x81 to 0xFE leads a pair. Each entry holds the character's UTF-8
// form, or nothing when ICU refuses the byte or the pair.
class CP936Table {
 public:
  struct Entry {
    uint8_t length = 0;  // 0: refused
    char bytes[3] = {};
  };

  CP936Table() {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-936-2000", &status);
    if (U_FAILURE(status) || !converter) return;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFallback(converter, false);
    if (U_FAILURE(status)) {
      ucnv_close(converter);
      return;
    }
    for (int byte = 0; byte < 0x81; ++byte) {
      const char one[] = {static_cast<char>(byte)};
      single_[static_cast<size_t>(byte)] = entryOf(converter, one, 1);
    }
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0; trail < 256; ++trail) {
        const char two[] = {static_cast<char>(lead), static_cast<char>(trail)};
        pairs_[static_cast<size_t>((lead - 0x81) * 256 + trail)] = entryOf(converter, two, 2);
      }
    }
    ucnv_close(converter);
    ready_ = true;
  }

  bool ready() const { return ready_; }
  const Entry& single(uint8_t byte) const { return single_[byte]; }
  const Entry& pair(uint8_t lead, uint8_t trail) const {
    return pairs_[static_cast<size_t>((lead - 0x81) * 256 + trail)];
  }

 private:
  // One character of the input as UTF-8; refused unless the bytes make exactly one character
  // of the Basic Multilingual Plane (all the code page holds).
  static Entry entryOf(UConverter* converter, const char* bytes, int32_t length) {
    UChar units[4];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    const int32_t produced = ucnv_toUChars(converter, units, 4, bytes, length, &status);
    Entry entry;
    if (U_FAILURE(status) || produced != 1 || (units[0] >= 0xD800 && units[0] <= 0xDFFF)) {
      return entry;
    }
    const char32_t c = units[0];
    if (c < 0x80) {
      entry.length = 1;
      entry.bytes[0] = static_cast<char>(c);
    } else if (c < 0x800) {
      entry.length = 2;
      entry.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
      entry.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      entry.length = 3;
      entry.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
      entry.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      entry.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    }
    return entry;
  }

  bool ready_ = false;
  std::array<Entry, 0x81> single_{};
  std::array<Entry, 126 * 256> pairs_{};
};

const CP936Table& cp936() {
  static const auto table = std::make_unique<CP936Table>();
  return *table;
}

// The output buffer of one thread, kept between pages (empty while a page's text holds it).
struct PageBuffer {
  std::unique_ptr<char[]> bytes;
  size_t capacity = 0;
};

PageBuffer& threadBuffer() {
  thread_local PageBuffer buffer;
  return buffer;
}

}  // namespace

CP936PageText::CP936PageText(CP936PageText&& other) noexcept
    : buffer_(std::move(other.buffer_)),
      capacity_(std::exchange(other.capacity_, 0)),
      text_(std::exchange(other.text_, {})) {}

CP936PageText::~CP936PageText() {
  if (!buffer_ || capacity_ > kKeptPageBufferBytes) return;
  // Back to the thread for its next page, unless it holds a larger one by now.
  PageBuffer& kept = threadBuffer();
  if (kept.capacity >= capacity_) return;
  kept.bytes = std::move(buffer_);
  kept.capacity = capacity_;
}

size_t keptCP936PageBufferBytes() { return threadBuffer().capacity; }

std::optional<CP936PageText> decodeCP936Page(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return CP936PageText(nullptr, 0, std::string_view());
  const CP936Table& table = cp936();
  if (!table.ready()) return std::nullopt;
  // A byte below 0x80 gives one byte of UTF-8, a pair three and the byte 0x80 (the euro sign)
  // three: at most one and a half per byte, plus two per byte 0x80.
  if (bytes.size() > std::numeric_limits<size_t>::max() / 4 - 16) return std::nullopt;
  const size_t euros = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), uint8_t{0x80}));
  const size_t needed = bytes.size() + bytes.size() / 2 + 2 * euros + 16;
  PageBuffer& kept = threadBuffer();
  std::unique_ptr<char[]> buffer;
  size_t capacity = 0;
  if (kept.capacity >= needed) {
    buffer = std::move(kept.bytes);
    capacity = std::exchange(kept.capacity, 0);
  } else {
    buffer = std::make_unique_for_overwrite<char[]>(needed);
    capacity = needed;
  }
  char* out = buffer.get();
  const uint8_t* in = bytes.data();
  const uint8_t* const end = in + bytes.size();
  bool refused = false;
  while (in < end) {
    // Eight ASCII bytes at a time: most of a page is markup.
    if (end - in >= 8) {
      uint64_t eight;
      std::memcpy(&eight, in, sizeof eight);
      if ((eight & 0x8080808080808080ull) == 0) {
        std::memcpy(out, &eight, sizeof eight);
        out += 8;
        in += 8;
        continue;
      }
    }
    const uint8_t byte = *in;
    if (byte < 0x80) {
      *out++ = static_cast<char>(byte);
      ++in;
      continue;
    }
    const CP936Table::Entry* entry;
    if (byte == 0x80) {
      entry = &table.single(byte);
      ++in;
    } else if (byte == 0xFF || in + 1 >= end) {
      // 0xFF maps to a private character no text holds; a lead byte cannot end the page.
      refused = true;
      break;
    } else {
      entry = &table.pair(byte, in[1]);
      in += 2;
    }
    if (entry->length == 0) {
      refused = true;
      break;
    }
    // All three bytes, whatever the length: the buffer's slack holds the ones past the
    // character, which the next character overwrites.
    std::memcpy(out, entry->bytes, sizeof entry->bytes);
    out += entry->length;
  }
  const std::string_view text(buffer.get(), static_cast<size_t>(out - buffer.get()));
  CP936PageText page(std::move(buffer), capacity, text);
  if (refused) return std::nullopt;  // the buffer goes back to the thread
  return page;
}

}  // namespace qimu
