#include "platform/net/http_transport.h"

#include <mutex>

#include "platform/foundation/app_context.h"
#include "platform/foundation/ascii_text.h"
#include "platform/net/curl_transport.h"

namespace qimu {

namespace {

// The context's transport: the one a test installed, else a libcurl one made on first use.
// Its worker thread ends with the context, even while requests in flight still hold it: their
// answers would otherwise come to whichever context is current by then (or to this one, freed).
struct ContextTransport {
  ContextTransport() = default;
  ContextTransport(const ContextTransport&) = delete;
  ContextTransport& operator=(const ContextTransport&) = delete;
  ~ContextTransport() {
    if (curl) curl->stop();
  }
  std::mutex mutex;
  std::shared_ptr<HttpTransport> installed;
  std::shared_ptr<CurlTransport> curl;
};

}  // namespace

std::optional<std::string> headerValue(const HeaderList& headers, std::string_view name) {
  for (const auto& [k, v] : headers) {
    if (asciiEqualsIgnoringCase(k, name)) return v;
  }
  return std::nullopt;
}

std::shared_ptr<HttpTransport> HttpTransport::current() {
  ContextTransport& context = AppContext::current().state<ContextTransport>();
  std::lock_guard lock(context.mutex);
  if (context.installed) return context.installed;
  if (!context.curl) context.curl = std::make_shared<CurlTransport>();
  return context.curl;
}

void HttpTransport::setCurrent(std::shared_ptr<HttpTransport> transport) {
  ContextTransport& context = AppContext::current().state<ContextTransport>();
  std::lock_guard lock(context.mutex);
  context.installed = std::move(transport);
}

}  // namespace qimu
