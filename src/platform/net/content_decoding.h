#pragma once
// Undoing a response's Content-Encoding. The transport takes the body as the server sent it
// and decodes it here, so that a compressed stream that stops before its end (a server or a
// proxy that cut the answer short while its Content-Length still held) fails the exchange
// instead of passing for a whole page.
//
// Codings: gzip (and x-gzip), deflate (zlib-wrapped, or raw as some servers send it) and
// identity; a list of several is undone last first. Anything else is unreadable.
#include <cstdint>
#include <string_view>

#include "platform/foundation/data.h"
#include "platform/foundation/result.h"
#include "platform/net/http_cookie.h"

namespace qimu {

// The Content-Encoding value the transport asks for (the codings decodeContent reads).
inline constexpr char kDecodableContentEncodings[] = "gzip, deflate";

// The body decoded by the codings of `contentEncoding` (the header's value, empty for none).
// Fails with kHttpUnreadableResponseError for an unknown coding, data that is not of its
// coding or a stream that ends before its end, and with kHttpResponseTooLargeError when the
// decoded body would pass `limit` bytes (0: no limit). An empty body decodes to itself.
Result<Data> decodeContent(std::string_view contentEncoding, Data body, uint64_t limit);

// The Content-Encoding of a header list (the values of every such header, comma-joined).
std::string contentEncodingOf(const HeaderList& headers);

}  // namespace qimu
