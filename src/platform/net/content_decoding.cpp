#include "platform/net/content_decoding.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ascii_text.h"
#include "platform/net/http_transport.h"

namespace qimu {

namespace {

constexpr size_t kInflateStep = 64 * 1024;

Error unreadable(std::string_view coding, std::string_view why) {
  return httpError(kHttpUnreadableResponseError,
                   "The response's content encoding cannot be decoded: the " + std::string(coding) +
                       " data " + std::string(why));
}

Error tooLarge(uint64_t limit) {
  return httpError(kHttpResponseTooLargeError,
                   "The response is larger than the allowed " + std::to_string(limit) + " bytes");
}

bool startsGzipMember(const uint8_t* at, size_t left) {
  return left >= 2 && at[0] == 0x1f && at[1] == 0x8b;
}

// One inflate of the whole input: `windowBits` as zlib takes them (gzip members follow one
// another in one body). A failure; when the data is not of the format at all, `headerError`
// says so too, to let deflate try its raw form.
Result<Data> inflateBody(const Data& in, int windowBits, std::string_view coding, uint64_t limit,
                         bool* headerError) {
  z_stream z{};
  if (inflateInit2(&z, windowBits) != Z_OK) {
    return httpError(kHttpInternalError, "The decoder for the response cannot be made");
  }
  Data out;
  out.resize(std::min<size_t>(std::max<size_t>(in.size() * 4, kInflateStep),
                              limit > 0 ? static_cast<size_t>(limit) + 1 : SIZE_MAX));
  const uint8_t* next = in.data();
  size_t left = in.size();
  size_t produced = 0;
  std::optional<Error> failure;
  bool ended = false;
  while (!failure && !ended) {
    if (produced == out.size()) {
      if (limit > 0 && produced > limit) {
        failure = tooLarge(limit);
        break;
      }
      out.resize(out.size() + std::max(kInflateStep, out.size() / 2));
    }
    const uInt chunkIn = static_cast<uInt>(std::min<size_t>(left, UINT32_MAX));
    const uInt chunkOut = static_cast<uInt>(std::min<size_t>(out.size() - produced, UINT32_MAX));
    z.next_in = const_cast<Bytef*>(next);
    z.avail_in = chunkIn;
    z.next_out = out.data() + produced;
    z.avail_out = chunkOut;
    const int status = inflate(&z, Z_NO_FLUSH);
    next += chunkIn - z.avail_in;
    left -= chunkIn - z.avail_in;
    produced += chunkOut - z.avail_out;
    if (limit > 0 && produced > limit) {
      failure = tooLarge(limit);
    } else if (status == Z_STREAM_END) {
      // Another gzip member may follow; anything else after the end is left unread.
      if (windowBits > 15 && startsGzipMember(next, left)) {
        inflateReset(&z);
      } else {
        ended = true;
      }
    } else if (status == Z_OK || status == Z_BUF_ERROR) {
      // No progress with all the input taken and room to write: the stream stops short.
      if (left == 0 && z.avail_out > 0) failure = unreadable(coding, "ends before its end");
    } else {
      // Nothing read yet: not the format at all (zlib takes in the header's bytes before it
      // refuses them).
      if (headerError) *headerError = produced == 0;
      failure = unreadable(
          coding, z.msg ? std::string("is damaged (") + z.msg + ")" : std::string("is damaged"));
    }
  }
  inflateEnd(&z);
  if (failure) return *failure;
  out.resize(produced);
  return out;
}

Result<Data> decodeOne(std::string_view coding, Data body, uint64_t limit) {
  if (coding.empty() || coding == "identity") return body;
  if (coding == "gzip" || coding == "x-gzip") {
    // 32: the gzip wrapper, or the zlib one a server may send under this name.
    return inflateBody(body, 15 + 32, coding, limit, nullptr);
  }
  if (coding == "deflate") {
    bool headerError = false;
    Result<Data> wrapped = inflateBody(body, 15, coding, limit, &headerError);
    if (wrapped || !headerError) return wrapped;
    return inflateBody(body, -15, coding, limit, nullptr);
  }
  return httpError(kHttpUnreadableResponseError,
                   "The response's content encoding cannot be decoded: " + std::string(coding) +
                       " is not one this client reads");
}

}  // namespace

Result<Data> decodeContent(std::string_view contentEncoding, Data body, uint64_t limit) {
  std::vector<std::string> codings;
  for (size_t start = 0; start <= contentEncoding.size();) {
    size_t comma = contentEncoding.find(',', start);
    if (comma == std::string_view::npos) comma = contentEncoding.size();
    std::string coding = asciiLowercase(trimAscii(contentEncoding.substr(start, comma - start)));
    if (!coding.empty()) codings.push_back(std::move(coding));
    start = comma + 1;
  }
  if (body.empty()) return body;
  for (auto coding = codings.rbegin(); coding != codings.rend(); ++coding) {
    Result<Data> decoded = decodeOne(*coding, std::move(body), limit);
    if (!decoded) return decoded.error();
    body = std::move(*decoded);
  }
  return body;
}

std::string contentEncodingOf(const HeaderList& headers) {
  std::string joined;
  for (const auto& [name, value] : headers) {
    if (!asciiEqualsIgnoringCase(name, "Content-Encoding")) continue;
    if (!joined.empty()) joined += ", ";
    joined += value;
  }
  return joined;
}

}  // namespace qimu
