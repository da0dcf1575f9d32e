#pragma once
// The first decoding a page's bytes meet on their way to the parser: code page 936 (the
// simplified-Chinese Windows code page, a superset of GBK) to UTF-8 in one pass, into a
// buffer the calling thread keeps and reuses, so a page is not copied whole on the way (no
// UTF-16 form in between, no copy of the bytes). The buffer is sized to what the page can
// need (one and a half times its bytes, plus two per byte 0x80), and a thread keeps it only up
// to kKeptPageBufferBytes: the buffer of a larger page is freed with the page's text. The
// characters are ICU's: its strict reading of every byte and byte pair of the code page is
// made into a table once. Strict as the charset decoders are: nothing when the bytes hold an
// invalid, unmapped or truncated sequence, or the byte 0xFF (which the code page's table maps
// to a private character no text holds).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace qimu {

// The largest buffer a thread keeps between pages (a long thread page fits).
inline constexpr size_t kKeptPageBufferBytes = size_t{4} << 20;

// The UTF-8 text of one page, in a buffer it holds while it lives; the buffer goes back to the
// thread when the text is released (unless it is larger than kKeptPageBufferBytes). A page
// decoded while another page's text is held gets a buffer of its own.
class CP936PageText {
 public:
  CP936PageText(CP936PageText&& other) noexcept;
  CP936PageText& operator=(CP936PageText&&) = delete;
  CP936PageText(const CP936PageText&) = delete;
  CP936PageText& operator=(const CP936PageText&) = delete;
  ~CP936PageText();

  std::string_view text() const { return text_; }
  // Bytes of the buffer that holds the text.
  size_t capacity() const { return capacity_; }

 private:
  friend std::optional<CP936PageText> decodeCP936Page(std::span<const uint8_t> bytes);
  CP936PageText(std::unique_ptr<char[]> buffer, size_t capacity, std::string_view text)
      : buffer_(std::move(buffer)), capacity_(capacity), text_(text) {}

  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  std::string_view text_;
};

// The UTF-8 text of the bytes.
std::optional<CP936PageText> decodeCP936Page(std::span<const uint8_t> bytes);
// Bytes of the buffer the calling thread keeps for its next page (0: none).
size_t keptCP936PageBufferBytes();

}  // namespace qimu
