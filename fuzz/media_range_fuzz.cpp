// A video's Range header and the site's answer to the part asked for in turn. The input is
// the browser's Range header, then a line of the site's answer (a status digit, then its
// Content-Range), then the answer's body. A range read from the header starts no later than
// it ends; the part the site is asked for is never more than one part, written as a Range the
// site reads back as that part; and what the browser hears of any answer is within the
// answer's bytes, no more than a part, and says the span its bytes are.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/display/web_frame_media_range.h"
#include "platform/display/web_frame_pictures.h"

namespace {

[[noreturn]] void mediaRangeFault(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// The next line of `rest` (without its newline), taken off it.
std::string_view takeMediaFuzzLine(std::string_view& rest) {
  const size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

void checkMediaPart(const qimu::WebFrameMediaRange& part) {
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
}

void checkMediaAnswer(const qimu::WebFrameMediaRange& part, std::string_view answer) {
  const std::string_view head = takeMediaFuzzLine(answer);
  static constexpr int kStatuses[] = {200, 206, 416, 404};
  const int status = head.empty() ? 200 : kStatuses[static_cast<uint8_t>(head[0]) % 4];
  const std::string contentRange(head.empty() ? std::string_view() : head.substr(1));
  const auto body = std::make_shared<const qimu::Data>(answer.begin(), answer.end());
  const auto heard = qimu::webFrameMediaAnswer(part, status, "video/mp4", contentRange, body);
  if (!heard) return;
  if (heard->status == 416) {
    if (!heard->bytes->empty()) mediaRangeFault("A 416 with bytes");
    return;
  }
  const qimu::Data& bytes = *heard->bytes;
  if (bytes.empty() || bytes.size() > qimu::kWebFrameMediaPartBytes || bytes.size() > body->size()) {
    mediaRangeFault("A part of no bytes, of more than a part, or larger than the answer");
  }
  if (heard->status == 200) {
    if (bytes != *body) mediaRangeFault("A whole that is not the answer");
    return;
  }
  const auto span = qimu::webFrameContentRangeSpan(heard->contentRange);
  if (heard->status != 206 || !span || span->second - span->first + 1 != bytes.size()) {
    mediaRangeFault("A part whose Content-Range does not say its bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view header = takeMediaFuzzLine(input);
  const std::optional<qimu::WebFrameMediaRange> range = qimu::parseWebFrameMediaRange(header);
  if (!range) return 0;
  if (range->last && *range->last < range->first) mediaRangeFault("A range that ends before it starts");
  const qimu::WebFrameMediaRange part = qimu::webFrameMediaPart(*range);
  checkMediaPart(part);
  checkMediaAnswer(part, input);
  return 0;
}
