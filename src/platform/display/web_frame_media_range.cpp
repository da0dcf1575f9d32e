/*
 * Turns a browser's Range header into a bounded request for the site and reads back the span the
 * site answers with. A header is first parsed into a range, then cut to one part, then written out
 * again as a header value. The cut relies on the parser having bounded the start, so ranges built
 * elsewhere must keep that bound. No state is kept between calls.
 */
#include "platform/display/web_frame_media_range.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/foundation/ascii_text.h"

namespace qimu {

namespace {

// The whole trimmed text must be digits: from_chars takes no sign for an unsigned type, stopping
// before the end rejects "12x", and a number beyond 64 bits comes back as an error.
std::optional<uint64_t> byteNumber(std::string_view text) {
  text = trimAscii(text, " \t");
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Where a range may start at most: a part from there still ends within a signed 64-bit
// offset, as every site's server counts them.
constexpr uint64_t kLastMediaStart = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - kWebFrameMediaPartBytes;

}  // namespace

std::optional<WebFrameMediaRange> parseWebFrameMediaRange(std::string_view header) {
  std::string_view spec = trimAscii(header, " \t");
  if (spec.empty()) return WebFrameMediaRange{};
  const size_t equals = spec.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // A unit we do not know is no range at all, as a server that takes only bytes reads it.
  if (!asciiEqualsIgnoringCase(trimAscii(spec.substr(0, equals), " \t"), "bytes")) return WebFrameMediaRange{};
  spec = spec.substr(equals + 1);
  spec = trimAscii(spec.substr(0, spec.find(',')), " \t");
  const size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view firstText = trimAscii(spec.substr(0, dash), " \t");
  const std::string_view lastText = trimAscii(spec.substr(dash + 1), " \t");
  WebFrameMediaRange range;
  // "bytes=-500" has its dash at index 0, so the first text is empty and 500 becomes the suffix;
  // "bytes=-" fails here because its number is empty.
  if (firstText.empty()) {
    range.suffix = byteNumber(lastText);
    if (!range.suffix || *range.suffix == 0) return std::nullopt;
    return range;
  }
  auto first = byteNumber(firstText);
  if (!first || *first > kLastMediaStart) return std::nullopt;
  range.first = *first;
  if (!lastText.empty()) {
    range.last = byteNumber(lastText);
    if (!range.last || *range.last < range.first) return std::nullopt;
  }
  return range;
}

WebFrameMediaRange webFrameMediaPart(const WebFrameMediaRange& range) {
  WebFrameMediaRange part = range;
  if (range.suffix) {
    part.suffix = std::min(*range.suffix, kWebFrameMediaPartBytes);
  } else {
    // An open "bytes=0-" becomes last = min(2^64-1, 0 + 1048576 - 1) = 1048575. Afterwards either
    // suffix or last is set, which webFrameMediaAnswer needs when it dereferences last. The sum
    // cannot wrap for a parsed start.
    part.last = std::min(range.last.value_or(std::numeric_limits<uint64_t>::max()),
                         range.first + kWebFrameMediaPartBytes - 1);
  }
  return part;
}

std::string webFrameMediaRangeHeader(const WebFrameMediaRange& range) {
  if (range.suffix) return "bytes=-" + std::to_string(*range.suffix);
  return "bytes=" + std::to_string(range.first) + "-" + (range.last ? std::to_string(*range.last) : std::string());
}

std::optional<std::pair<uint64_t, uint64_t>> webFrameContentRangeSpan(std::string_view header) {
  header = trimAscii(header, " \t");
  if (!header.starts_with("bytes ")) return std::nullopt;
  std::string_view span = header.substr(6);
  span = span.substr(0, span.find('/'));
  const size_t dash = span.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto first = byteNumber(span.substr(0, dash));
  auto last = byteNumber(span.substr(dash + 1));
  if (!first || !last || *last < *first) return std::nullopt;
  return std::make_pair(*first, *last);
}

}  // namespace qimu
