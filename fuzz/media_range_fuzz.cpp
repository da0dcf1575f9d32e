// Arbitrary text as a video's Range header: a range read from it starts no later than it ends,
// and the part the site is asked for in turn is never more than one part, written as a Range
// the site reads back as that part.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/display/web_frame_media_range.h"

namespace {

[[noreturn]] void mediaRangeFault(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view header(reinterpret_cast<const char*>(data), size);
  const std::optional<qimu::WebFrameMediaRange> range = qimu::parseWebFrameMediaRange(header);
  if (!range) return 0;
  if (range->last && *range->last < range->first) mediaRangeFault("A range that ends before it starts");
  const qimu::WebFrameMediaRange part = qimu::webFrameMediaPart(*range);
  if (part.suffix) {
    if (*part.suffix == 0 || *part.suffix > qimu::kWebFrameMediaPartBytes) {
      mediaRangeFault("A suffix part of no bytes or of more than a part");
    }
  } else if (!part.last || *part.last < part.first ||
             *part.last - part.first >= qimu::kWebFrameMediaPartBytes) {
    mediaRangeFault("A part that is open, backwards or more than a part");
  }
  const std::optional<qimu::WebFrameMediaRange> asked =
      qimu::parseWebFrameMediaRange(qimu::webFrameMediaRangeHeader(part));
  if (!asked || asked->first != part.first || asked->last != part.last ||
      asked->suffix != part.suffix) {
    mediaRangeFault("The part's Range header does not read back as the part");
  }
  return 0;
}
