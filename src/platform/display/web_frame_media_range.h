#pragma once
// The part of a video or sound a browser asks the display for with its Range header, and the
// part the display asks the site for in turn: never more than kWebFrameMediaPartBytes, so that
// no answer holds more than that, whatever the browser asks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qimu {

// The most of a video or sound one answer holds: a browser asking for more (as it does,
// "bytes=0-") gets this much and asks again for what follows.
inline constexpr uint64_t kWebFrameMediaPartBytes = 1024 * 1024;

// "bytes=FIRST-LAST", "bytes=FIRST-" (to the end), or "bytes=-SUFFIX" (the last SUFFIX bytes).
struct WebFrameMediaRange {
  uint64_t first = 0;
  std::optional<uint64_t> last;
  // When set, the range is the last this many bytes (first and last are not used).
  std::optional<uint64_t> suffix;
};

// What a browser's Range header asks for. No header, or one of a unit other than bytes: the
// whole from its start. Several ranges: the first of them. Nothing (answered 416) for a range
// that is malformed, backwards ("bytes=5-2"), an empty suffix ("bytes=-0"), or that starts
// where a part of it would end beyond 2^63 bytes.
std::optional<WebFrameMediaRange> parseWebFrameMediaRange(std::string_view header);

// The part of `range` the site is asked for: at most kWebFrameMediaPartBytes from its start
// (of a suffix, its last kWebFrameMediaPartBytes at most).
WebFrameMediaRange webFrameMediaPart(const WebFrameMediaRange& range);
// Its Range header's value ("bytes=0-1048575", "bytes=-500").
std::string webFrameMediaRangeHeader(const WebFrameMediaRange& range);

// The FIRST and LAST of a Content-Range "bytes FIRST-LAST/TOTAL" (TOTAL may be "*"); nothing
// for another form or a backwards span.
std::optional<std::pair<uint64_t, uint64_t>> webFrameContentRangeSpan(std::string_view header);

}  // namespace qimu
