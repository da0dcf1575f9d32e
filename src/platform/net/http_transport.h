#pragma once
// What carries one HTTP exchange: a request goes out exactly as given (no redirect is followed
// and no cookie is added here; HttpRequest does both), the answer comes back through an
// observer, on any thread. The real transport is libcurl; FakeTransport answers unit tests.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "platform/net/http_cookie.h"
#include "platform/net/url.h"

namespace qimu {

// Errors of the HTTP client: domain and codes.
inline constexpr const char* kHTTPRequestErrorDomain = "HTTPRequestErrorDomain";
enum HttpErrorCode : long {
  kHttpConnectionFailureError = 1,
  kHttpRequestTimedOutError = 2,
  kHttpAuthenticationError = 3,
  kHttpRequestCancelledError = 4,
  kHttpUnableToCreateRequestError = 5,
  kHttpInternalError = 6,
  kHttpTooMuchRedirectionError = 7,
  kHttpFileManagementError = 8,
  kHttpResponseTooLargeError = 9,
  // The body is in a content encoding that cannot be decoded, or is not what was asked for
  // (a request's response check refused it).
  kHttpUnreadableResponseError = 10,
};

// Limits of one exchange, unless the request sets its own: the whole exchange must end within
// the deadline (the time-out covers only connecting and a stalled transfer), and a body may
// not be larger than the maximum (pictures get a more generous one).
inline constexpr double kDefaultRequestDeadlineSeconds = 180;
inline constexpr uint64_t kDefaultMaximumBodyBytes = 16ull << 20;
inline constexpr uint64_t kDefaultMaximumImageBodyBytes = 64ull << 20;
// A picture is compressed already: an answer's content coding makes it hardly any smaller, so
// a picture whose coded body decodes to more than this many times its size is no picture (a
// few kilobytes of gzip that unpack to megabytes of nothing).
inline constexpr uint64_t kMaximumPictureExpansion = 20;
// Whatever the bound on expansion, a coded body may always decode to this much.
inline constexpr uint64_t kExpansionFloorBytes = 64ull << 10;
Error httpError(HttpErrorCode code, std::string description);

// Value of the first header of that name (case-insensitive) in a list; nothing when absent.
std::optional<std::string> headerValue(const HeaderList& headers, std::string_view name);

struct TransportRequest {
  std::string method = "GET";
  URL url;
  // Sent as they stand, in order (the Cookie header included).
  HeaderList headers;
  Data body;
  // Connecting, and every stretch without data, must take less than this.
  double timeoutSeconds = 10;
  // The whole exchange must end within this many seconds (0: no deadline); a time-out error.
  double deadlineSeconds = kDefaultRequestDeadlineSeconds;
  // A larger body (after decompression) fails the exchange (0: no limit).
  uint64_t maximumBodyBytes = kDefaultMaximumBodyBytes;
  // A body in a content coding that decodes to more than this many times its coded size (and
  // more than kExpansionFloorBytes) fails the exchange as too large (0: no such bound).
  uint64_t maximumExpansion = 0;
  // Ask for compressed answers; off: no Accept-Encoding is added. Either way a body in a
  // content encoding the transport knows (gzip, deflate ...) is decoded, within the body
  // limit, and one in an encoding it does not know fails the exchange.
  bool acceptCompressed = true;
  // The exchange fetches what a post or a page named (a picture, a video, a page's part): it
  // connects only to a public address (isPublicAddress), whatever the host's name resolves to
  // and however it was written, and fails naming the address it refused. A host the connect-to
  // map sends elsewhere (the site's) is reached all the same.
  bool publicAddressesOnly = false;
};

struct TransportResponse {
  int status = 0;
  HeaderList headers;
  Data body;
  // Set when the exchange failed (no status then).
  std::optional<Error> error;
};

class TransportObserver {
 public:
  virtual ~TransportObserver() = default;
  // Bytes received and expected (0 when unknown), bytes sent and to send.
  virtual void transportProgress(uint64_t received, uint64_t expected, uint64_t sent,
                                 uint64_t toSend) = 0;
  // The end of the exchange; called once, unless the exchange was cancelled first.
  virtual void transportDone(TransportResponse response) = 0;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Starts an exchange and answers its id. May report to the observer before returning.
  virtual uint64_t start(TransportRequest request, std::shared_ptr<TransportObserver> observer) = 0;
  // Stops an exchange; afterwards its observer hears nothing more (a report already being
  // made may still arrive). Never calls the observer synchronously. Unknown ids are ignored.
  virtual void cancel(uint64_t id) = 0;

  // The transport new requests of the current context use: the libcurl one unless a test
  // installed another.
  static std::shared_ptr<HttpTransport> current();
  // Installs a transport; nullptr restores the libcurl one.
  static void setCurrent(std::shared_ptr<HttpTransport> transport);
};

}  // namespace qimu
