#pragma once
// The first decoding a page's bytes meet on their way to the parser: code page 936 (the
// simplified-Chinese Windows code page, a superset of GBK) to UTF-8 in one pass, into a
// buffer the calling thread keeps and reuses, so a page is not copied whole on the way (no
// UTF-16 form in between, no copy of the bytes). The characters are ICU's: its strict reading
// of every byte and byte pair of the code page is made into a table once. Strict as the
// charset decoders are: nothing when the bytes hold an invalid, unmapped or truncated
// sequence, or the byte 0xFF (which the code page's table maps to a private character no text
// holds).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qimu {

// The UTF-8 text of the bytes; valid until the next call on the same thread.
std::optional<std::string_view> decodeCP936Page(std::span<const uint8_t> bytes);

}  // namespace qimu
