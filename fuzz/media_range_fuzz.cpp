// Arbitrary text as a video's Range header: a range read from it starts no later than it ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/display/web_frame_pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view header(reinterpret_cast<const char*>(data), size);
  const std::optional<qimu::WebFrameMediaRange> range = qimu::parseWebFrameMediaRange(header);
  if (range && range->last && *range->last < range->first) {
    std::fprintf(stderr, "A range that ends before it starts\n");
    std::abort();
  }
  return 0;
}
